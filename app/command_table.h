// Every command of the main window by its handler's name: the one list the
// menus, the tool bar and the replay tool are bound from.
#pragma once

#include <span>
#include <string_view>

class TMainForm;

struct TCommand {
  std::string_view Name;
  void (TMainForm::*Handler)();
};

std::span<const TCommand> CommandTable();
const TCommand* FindCommand(std::string_view name);
