#include "app/command_table.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>

#include "app/application.h"
#include "app/main_form.h"

namespace {

constexpr TCommand kCommands[] = {
    {"FileNew", &TMainForm::FileNew},
    {"FileOpen", &TMainForm::FileOpen},
    {"FileSave", &TMainForm::FileSave},
    {"FileSaveAs", &TMainForm::FileSaveAs},
    {"FilePrint", &TMainForm::FilePrint},
    {"FilePrintSetup", &TMainForm::FilePrintSetup},
    {"FileExit", &TMainForm::FileExit},
    {"EditUndo", &TMainForm::EditUndo},
    {"EditCut", &TMainForm::EditCut},
    {"EditCopy", &TMainForm::EditCopy},
    {"EditPaste", &TMainForm::EditPaste},
    {"N6Click", &TMainForm::N6Click},
    {"SpeedButton8Click", &TMainForm::SpeedButton8Click},
    {"SpeedButton9Click", &TMainForm::SpeedButton9Click},
    {"ComboBox1Change", &TMainForm::ComboBox1Change},
    {"ComboBox2Change", &TMainForm::ComboBox2Change},
    {"About1Click", &TMainForm::About1Click},
};

}  // namespace

std::span<const TCommand> CommandTable() {
  return kCommands;
}

const TCommand* FindCommand(std::string_view name) {
  for (const TCommand& command : kCommands)
    if (command.Name == name) return &command;
  return nullptr;
}

void TMainForm::BindCommands() {
  auto bind = [this](auto* sender, auto signal, void (TMainForm::*handler)()) {
    QObject::connect(sender, signal, this,
                     [this, handler] { RunHandler([&] { (this->*handler)(); }); });
  };
  bind(FileNewItem, &QAction::triggered, &TMainForm::FileNew);
  bind(FileOpenItem, &QAction::triggered, &TMainForm::FileOpen);
  bind(FileSaveItem, &QAction::triggered, &TMainForm::FileSave);
  bind(FileSaveAsItem, &QAction::triggered, &TMainForm::FileSaveAs);
  bind(FilePrintSetupItem, &QAction::triggered, &TMainForm::FilePrintSetup);
  bind(FilePrintItem, &QAction::triggered, &TMainForm::FilePrint);
  bind(FileExitItem, &QAction::triggered, &TMainForm::FileExit);
  bind(EditUndoItem, &QAction::triggered, &TMainForm::EditUndo);
  bind(EditCutItem, &QAction::triggered, &TMainForm::EditCut);
  bind(EditCopyItem, &QAction::triggered, &TMainForm::EditCopy);
  bind(EditPasteItem, &QAction::triggered, &TMainForm::EditPaste);
  bind(N6, &QAction::triggered, &TMainForm::N6Click);
  bind(N5, &QAction::triggered, &TMainForm::SpeedButton8Click);
  bind(About1, &QAction::triggered, &TMainForm::About1Click);

  bind(SpeedButton1, &QToolButton::clicked, &TMainForm::FileNew);
  bind(SpeedButton2, &QToolButton::clicked, &TMainForm::FileOpen);
  bind(SpeedButton3, &QToolButton::clicked, &TMainForm::FileSave);
  bind(SpeedButton4, &QToolButton::clicked, &TMainForm::FilePrint);
  bind(SpeedButton8, &QToolButton::clicked, &TMainForm::SpeedButton8Click);
  bind(SpeedButton5, &QToolButton::clicked, &TMainForm::EditCopy);
  bind(SpeedButton6, &QToolButton::clicked, &TMainForm::EditCut);
  bind(SpeedButton7, &QToolButton::clicked, &TMainForm::EditPaste);
  bind(SpeedButton9, &QToolButton::clicked, &TMainForm::SpeedButton9Click);

  // The brush-size box reports a pick from its list and an edit of its text.
  bind(ComboBox1, &QComboBox::activated, &TMainForm::ComboBox1Change);
  bind(ComboBox1->lineEdit(), &QLineEdit::textEdited, &TMainForm::ComboBox1Change);
  bind(ComboBox2, &QComboBox::activated, &TMainForm::ComboBox2Change);
  bind(ComboBox2->lineEdit(), &QLineEdit::textEdited, &TMainForm::ComboBox2Change);

  Hanshi->OnMouseDown = [this](TMouseButton b, int x, int y) { HanshiMouseDown(b, x, y); };
  Hanshi->OnMouseMove = [this](int x, int y) { HanshiMouseMove(x, y); };
  Hanshi->OnMouseUp = [this](TMouseButton b, int x, int y) { HanshiMouseUp(b, x, y); };
}
