// The main window's life: creation, resizing, closing.
#include "app/main_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLayout>
#include <QMenuBar>
#include <utility>

#include "app/application.h"
#include "app/event_record.h"
#include "app/program_dir.h"
#include "practice/stroke_playback.h"
#include "resources/program_resources.h"

TMainForm* MainForm = nullptr;

TMainForm::TMainForm() {
  CreateComponents();
  BindCommands();
}

// The file and colour dialogs are no widgets, so no parent takes them: they
// go with the window (the playback makes and drops a hidden one each time).
TMainForm::~TMainForm() {
  for (TFileDialog* dialog :
       {OpenDialog, SaveDialog, ModelDialog, StrokesOpenDialog, StrokesSaveDialog})
    delete dialog;
  delete ColorDialog1;
}

void TMainForm::FormCreate() {
  SelectMode = false;
  ComboBox2->setEditText(QStringLiteral("100%(黒)"));
  ComboBox1->setEditText(QStringLiteral("中筆"));
  Hanshi->Canvas().Pen.SetWidth(30);  // first use: creates the paper
  Hanshi->Canvas().Pen.Color = clBlack;
  InkColor = clBlack;
  BrushSize = 30;
  CurrentFileName.clear();
  UndoBitmap = std::make_unique<TBitmap>();
  SaveDialog->Options = ofOverwritePrompt;
  AppDir = ProgramDir();
  ReadWindowPlacement();
  ReadBrushSettings();
  ReadPracticeSettings();
  ReadPaperSettings();
  ClearSelectionRect();
  InstallBrushCursor();
  Hanshi->SetCursorNumber(crBrush);
  StartKeptStrokes(*this);
  PrepareSnapshotStoresSoon();
}

void TMainForm::FormDestroy() {
  UndoBitmap.reset();
  WriteWindowPlacement();
}

void TMainForm::FormResize() {
  // The 半紙 keeps its size whatever the window does: its view follows the
  // window.
  if (!Hanshi->HasPicture() || OnHanshi()) return;
  // The paper keeps what falls beyond a smaller size and gives it back when
  // it grows again; the area it never covered comes white.
  WipeSelectionFramesBeyond(ClientWidth(), ClientHeight());
  Hanshi->Canvas().Resize(ClientWidth(), ClientHeight());
}

void TMainForm::FileExit() {
  close();
}

void TMainForm::InstallBrushCursor() {
  if (auto cursor = BrushCursor()) TScreenCursors::Set(crBrush, *cursor);
}

// --- client area and outer placement ---------------------------------------

int TMainForm::ClientWidth() const {
  return client_->width();
}
int TMainForm::ClientHeight() const {
  return client_->height();
}

void TMainForm::ClientAreaResized() {
  LayoutClientArea();
  FormResize();
  RecordSize(*this);
}

void TMainForm::SetClientSize(int width, int height) {
  const QSize around = size() - client_->size();
  resize(width + around.width(), height + around.height());
  LayOutWhileHidden();
}

// A hidden window gets no resize events until it is shown: lay it out now so
// that the paper follows the new size at once.
void TMainForm::LayOutWhileHidden() {
  if (isVisible()) return;
  layout()->setGeometry(rect());
  ClientAreaResized();
}

// The window manager's frame around the window, if any.
QSize TMainForm::FrameExtra() const {
  return frameGeometry().size() - geometry().size();
}

int TMainForm::Left() const {
  return frameGeometry().x();
}
int TMainForm::Top() const {
  return frameGeometry().y();
}
int TMainForm::Width() const {
  return frameGeometry().width();
}
int TMainForm::Height() const {
  return frameGeometry().height();
}

void TMainForm::SetLeft(int left) {
  move(left, Top());
}
void TMainForm::SetTop(int top) {
  move(Left(), top);
}
