/*
 * Ties each command's handler to the controls that start it and gives them all one way to run. A
 * constant table holds one row per command; BindCommands walks it once, connects the controls each
 * row names, and hands the paper's pointer callbacks to the form. A control's signal reaches
 * RunCommand, which ends any held stroke, runs the handler with exceptions caught and reports
 * whether it completed; the undo items and the paper are brought up to date afterwards. The
 * connections keep references to the table's rows, so the rows must outlive the form.
 */
#include "app/command_table.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

#include "app/application.h"
#include "app/event_record.h"
#include "app/main_form.h"
#include "practice/tehon.h"

namespace {

using F = TMainForm;

// Name, handler, menu item, tool button, drop-down box.
constexpr TCommand kCommands[] = {
    {"FileNew", &F::FileNew, &F::FileNewItem, &F::SpeedButton1},
    {"FileOpen", &F::FileOpen, &F::FileOpenItem, &F::SpeedButton2},
    {"FileSave", &F::FileSave, &F::FileSaveItem, &F::SpeedButton3},
    {"FileSaveAs", &F::FileSaveAs, &F::FileSaveAsItem},
    {"FilePrint", &F::FilePrint, &F::FilePrintItem, &F::SpeedButton4},
    {"FilePrintSetup", &F::FilePrintSetup, &F::FilePrintSetupItem},
    {"FileExit", &F::FileExit, &F::FileExitItem},
    {"EditUndo", &F::EditUndo, &F::EditUndoItem},
    {"EditRedo", &F::EditRedo, &F::EditRedoItem},
    {"EditCut", &F::EditCut, &F::EditCutItem, &F::SpeedButton6},
    {"EditCopy", &F::EditCopy, &F::EditCopyItem, &F::SpeedButton5},
    {"EditPaste", &F::EditPaste, &F::EditPasteItem, &F::SpeedButton7},
    {"N6Click", &F::N6Click, &F::N6},
    {"SpeedButton8Click", &F::SpeedButton8Click, &F::N5, &F::SpeedButton8},
    {"SpeedButton9Click", &F::SpeedButton9Click, nullptr, &F::SpeedButton9},
    {"ComboBox1Change", &F::ComboBox1Change, nullptr, nullptr, &F::ComboBox1},
    {"ComboBox2Change", &F::ComboBox2Change, nullptr, nullptr, &F::ComboBox2},
    {"About1Click", &F::About1Click, &F::About1},
    {"BrushClassicClick", &F::BrushClassicClick, &F::BrushClassicItem},
    {"BrushSumiClick", &F::BrushSumiClick, &F::BrushSumiItem},
    {"DensityDarkClick", &F::DensityDarkClick, &F::DensityDarkItem},
    {"DensityMidClick", &F::DensityMidClick, &F::DensityMidItem},
    {"DensityPaleClick", &F::DensityPaleClick, &F::DensityPaleItem},
    {"GuideNoneClick", &F::GuideNoneClick, &F::GuideNoneItem},
    {"GuideCrossClick", &F::GuideCrossClick, &F::GuideCrossItem},
    {"GuideNineClick", &F::GuideNineClick, &F::GuideNineItem},
    {"GuideStarClick", &F::GuideStarClick, &F::GuideStarItem},
    {"GuideNext", &F::GuideNext, &F::GuideNextItem},
    {"ModelOpen", &F::ModelOpen, &F::ModelOpenItem},
    {"ModelFromSheet", &F::ModelFromSheet, &F::ModelSheetItem},
    {"ModelClear", &F::ModelClear, &F::ModelClearItem},
    {"FileSaveStrokes", &F::FileSaveStrokes, &F::FileSaveStrokesItem},
    {"FileOpenStrokes", &F::FileOpenStrokes, &F::FileOpenStrokesItem},
    {"ViewPlayStrokes", &F::ViewPlayStrokes, &F::ViewPlayStrokesItem},
    {"PaperWindowClick", &F::PaperWindowClick, &F::PaperWindowItem},
    {"PaperHanshiClick", &F::PaperHanshiClick, &F::PaperHanshiItem},
    {"ViewZoomIn", &F::ViewZoomIn, &F::ViewZoomInItem},
    {"ViewZoomOut", &F::ViewZoomOut, &F::ViewZoomOutItem},
    {"ViewZoomFit", &F::ViewZoomFit, &F::ViewZoomFitItem},
    {"ViewZoomActual", &F::ViewZoomActual, &F::ViewZoomActualItem},
    {"Cells1Click", &F::Cells1Click, &F::Cells1Item},
    {"Cells2Click", &F::Cells2Click, &F::Cells2Item},
    {"Cells4Click", &F::Cells4Click, &F::Cells4Item},
    {"Cells6Click", &F::Cells6Click, &F::Cells6Item},
    {"TehonWrite", &F::TehonWrite, &F::TehonWriteItem},
    {"ViewKakijun", &F::ViewKakijun, &F::KakijunItem},
    {"ViewTensaku", &F::ViewTensaku, &F::TensakuItem},
    {"StrictEasyClick", &F::StrictEasyClick, &F::StrictEasyItem},
    {"StrictNormalClick", &F::StrictNormalClick, &F::StrictNormalItem},
    {"StrictStrictClick", &F::StrictStrictClick, &F::StrictStrictItem},
};

// Menu shortcuts work whenever the main window is active. The brush-size
// box's text field would otherwise take Ctrl+Z, Ctrl+X, Ctrl+C, Ctrl+V and
// Ctrl+A for its own editing once the user has clicked into it.
class TMenuShortcutsFirst : public QObject {
 public:
  // The field is also the parent, so Qt deletes the filter together with it. The actions are only
  // pointed to, not owned.
  TMenuShortcutsFirst(QWidget* field, QList<QAction*> items) : QObject(field), items_(items) {
    field->installEventFilter(this);
  }

 protected:
  // RunHandler returns nothing, so the answer comes back through the captured flag. If the check
  // throws, it stays false and the event goes on to the field.
  bool eventFilter(QObject*, QEvent* event) override {
    bool taken = false;
    RunHandler([&] { taken = TakesShortcut(event); });
    return taken;
  }

 private:
  // Qt sends ShortcutOverride to the focused widget before it tries shortcuts, and a widget that
  // accepts it gets the key as ordinary typing. Stopping the event here, still ignored, keeps the
  // field from claiming the key. Other events pass untouched.
  bool TakesShortcut(QEvent* event) const {
    if (event->type() != QEvent::ShortcutOverride) return false;
    const QKeySequence pressed(static_cast<QKeyEvent*>(event)->keyCombination());
    for (const QAction* item : items_) {
      if (item->shortcuts().contains(pressed)) {
        event->ignore();  // not the field's: the menu item's shortcut runs
        return true;
      }
    }
    return false;
  }

  QList<QAction*> items_;
};

}  // namespace

std::span<const TCommand> CommandTable() {
  return kCommands;
}

// Each step has its own RunHandler, so an error while ending the stroke order does not stop the
// command itself. If the paper is in the middle of a dispatch, LetGo only notes the request and
// the stroke ends once that dispatch is over.
void RunCommand(TMainForm& form, const TCommand& command) {
  // A command (a shortcut pressed with the button held) takes the input:
  // the stroke ends first, recorded before the command.
  form.Hanshi->LetGo();
  // A command is input: the stroke order ends and 添削's marks go.
  RunHandler([&] { form.Tehon->Input(); });
  BeginCommand();
  bool completed = false;
  RunHandler([&] {
    (form.*(command.Handler))();
    // Reached only when the handler returns normally. RunHandler swallows exceptions, so this flag
    // is the only sign of failure here.
    completed = true;
  });
  RunHandler([&] { EndCommand(form, command, completed); });
}

// Matches the exact, case-sensitive name. An unknown name gives null, which the caller has to
// check.
const TCommand* FindCommand(std::string_view name) {
  for (const TCommand& command : kCommands)
    if (command.Name == name) return &command;
  return nullptr;
}

// Call once, after the controls and the paper exist: a second call would connect everything again,
// and one click would run its command twice.
void TMainForm::BindCommands() {
  auto bind = [this](auto* sender, auto signal, const TCommand& command) {
    // The form is the connection's context, so the connection ends with it. The signal's own
    // arguments are dropped; a handler reads what it needs from the controls.
    QObject::connect(sender, signal, this, [this, &command] {
      RunHandler([&] { RunCommand(*this, command); });
      // Separate from the command, so the undo items are refreshed even after it failed.
      RunHandler([&] { UpdateUndoItems(); });
      Hanshi->RepaintChanged();
    });
  };
  QList<QAction*> itemsWithShortcuts;
  for (const TCommand& command : CommandTable()) {
    if (command.MenuItem) {
      QAction* item = this->*command.MenuItem;
      bind(item, &QAction::triggered, command);
      if (!item->shortcut().isEmpty()) itemsWithShortcuts.append(item);
    }
    // The button's nextCheckState runs before clicked is emitted, so the handler already sees the
    // new down state.
    if (command.ToolButton) bind(this->*command.ToolButton, &QToolButton::clicked, command);
    if (command.Box) {
      QComboBox* box = this->*command.Box;
      // Both signals come from the user only, so a handler may set the box without starting itself
      // again. textEdited comes with each edit: typing "12" runs the command for "1" and then for
      // "12". The box must be editable, or lineEdit() is null.
      bind(box, &QComboBox::activated, command);
      bind(box->lineEdit(), &QLineEdit::textEdited, command);
    }
  }
  // The drop-down boxes hold the focus for their fields and hand them their
  // keys; the menu shortcuts go first.
  new TMenuShortcutsFirst(ComboBox1, itemsWithShortcuts);
  new TMenuShortcutsFirst(ComboBox2, itemsWithShortcuts);

  // The paper calls the mouse callbacks inside its own Dispatch, which catches exceptions and
  // repaints, so they need no RunHandler here.
  Hanshi->OnMouseDown = [this](TMouseButton b, int x, int y, TPointerInfo p) {
    HanshiMouseDown(b, x, y, p);
  };
  Hanshi->OnMouseMove = [this](int x, int y, TPointerInfo p) { HanshiMouseMove(x, y, p); };
  Hanshi->OnMouseUp = [this](TMouseButton b, int x, int y, TPointerInfo p) {
    HanshiMouseUp(b, x, y, p);
  };
  Hanshi->OnMouseLeave = [this] { HanshiMouseLeave(); };
  Hanshi->OnViewChange = [this] { UpdateZoomItems(); };
  // The tail box as the user ticks it (a script sets it and says so itself).
  QObject::connect(CheckBox1, &QCheckBox::clicked, this, [](bool on) {
    // Only recorded, not run as a command: a tick neither ends a held stroke nor refreshes the
    // undo items.
    RunHandler([on] { RecordLine(on ? QStringLiteral("hane on") : QStringLiteral("hane off")); });
  });
}
