#include "app/command_table.h"

#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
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

// Menu shortcuts work whenever the main window is active. The brush-size
// box's text field would otherwise take Ctrl+Z, Ctrl+X, Ctrl+C, Ctrl+V and
// Ctrl+A for its own editing once the user has clicked into it.
class TMenuShortcutsFirst : public QObject {
 public:
  TMenuShortcutsFirst(QWidget* field, QList<QAction*> items) : QObject(field), items_(items) {
    field->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::ShortcutOverride) return false;
    const QKeySequence pressed(static_cast<QKeyEvent*>(event)->keyCombination());
    for (const QAction* item : items_) {
      if (item->shortcut() == pressed) {
        event->ignore();  // not the field's: the menu item's shortcut runs
        return true;
      }
    }
    return false;
  }

 private:
  QList<QAction*> items_;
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
    QObject::connect(sender, signal, this, [this, handler] {
      RunHandler([&] { (this->*handler)(); });
      Hanshi->RepaintChanged();
    });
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

  const QList<QAction*> items = {FileNewItem,   FileOpenItem,  FileSaveItem,
                                 FilePrintItem, EditUndoItem,  EditCutItem,
                                 EditCopyItem,  EditPasteItem, N6};
  // The box holds the focus for its field and hands the field its keys.
  new TMenuShortcutsFirst(ComboBox1, items);
  new TMenuShortcutsFirst(ComboBox2, items);

  Hanshi->OnMouseDown = [this](TMouseButton b, int x, int y) { HanshiMouseDown(b, x, y); };
  Hanshi->OnMouseMove = [this](int x, int y) { HanshiMouseMove(x, y); };
  Hanshi->OnMouseUp = [this](TMouseButton b, int x, int y) { HanshiMouseUp(b, x, y); };
}
