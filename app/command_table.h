// Every command of the main window by its handler's name: the one list the
// menus, the tool buttons, the menu shortcuts and the replay tool are bound
// from.
#pragma once

#include <span>
#include <string_view>

class QAction;
class QComboBox;
class TMainForm;
class TSpeedButton;

struct TCommand {
  std::string_view Name;
  void (TMainForm::*Handler)();
  // The controls that run it; null where the command has none. A menu item's
  // shortcut is part of the window's definition and runs the item.
  QAction* TMainForm::*MenuItem = nullptr;
  TSpeedButton* TMainForm::*ToolButton = nullptr;
  // An editable drop-down box runs it on a pick from its list and on an edit
  // of its text.
  QComboBox* TMainForm::*Box = nullptr;
};

std::span<const TCommand> CommandTable();
// Runs the command's handler as its controls run it, through the dispatch
// point, and records it (app/event_record.h).
void RunCommand(TMainForm& form, const TCommand& command);
const TCommand* FindCommand(std::string_view name);
