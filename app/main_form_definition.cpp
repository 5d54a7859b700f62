// The main window's definition: its components with their fixed pixel
// geometry, captions, shortcuts and hints. Nothing here runs a handler.
#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>

#include "app/application.h"
#include "app/main_form.h"
#include "app/ui_font.h"
#include "practice/practice_aids.h"
#include "practice/tehon.h"
#include "resources/program_resources.h"

namespace {

// Builds the main window's widget tree once, then keeps its three bands fitted to the client area.
// CreateComponents is the entry point: it makes the client widget first, since the paper, status
// bar and tool bar are its children, then runs CreateToolBar and CreateMenus, and creates the
// dialogs and practice objects last. Components are left in the form's members, with their
// starting checked and enabled states set but no signal connected. After that, control arrives
// through the client widget's resize event, which calls back into the form and then has the paper
// repaint. LayoutClientArea repeats the starting arrangement for any size.
constexpr int kToolBarHeight = 33;
// CreateComponents also writes sums of these heights as plain numbers: 33 + 312 of paper = 345,
// the status bar's top, and 345 + 21 = 366, the client height. Changing either constant means
// changing those numbers too.
constexpr int kStatusBarHeight = 21;

// The menu owns the returned action, so callers keep a plain pointer and never delete it. Passing
// {} as the shortcut gives an empty key sequence, which leaves the item without one.
QAction* AddItem(QMenu* menu, const QString& caption, const QKeySequence& shortcut,
                 const QString& hint) {
  QAction* item = menu->addAction(caption);
  item->setShortcut(shortcut);
  // The key works wherever the focus is within the window, not only while the menu is open.
  item->setShortcutContext(Qt::WindowShortcut);
  // Hints are stored with the item; nothing in the program shows them.
  item->setProperty("hint", hint);
  return item;
}

// The number selects the picture, not the position; x and width place the button, while the top
// edge of 6 and height of 20 are the same for each button. The bar is the parent and owns it.
TSpeedButton* AddSpeedButton(QWidget* bar, int number, int x, int width, const QString& hint) {
  auto* button = new TSpeedButton(bar);
  QIcon glyph;
  glyph.addPixmap(ToolGlyph(number), QIcon::Normal);
  // A separate picture is registered for the disabled state, so Qt does not derive a greyed one
  // from the normal glyph.
  glyph.addPixmap(ToolGlyph(number, true), QIcon::Disabled);
  button->setIcon(glyph);
  button->setGeometry(x, 6, width, 20);
  button->setIconSize(QSize(20, 20));
  // A default for the whole bar; a caller that wants otherwise has to set it after this function
  // returns.
  button->AllowAllUp = true;
  if (!hint.isEmpty()) button->SetHint(hint);
  return button;
}

// An editable drop-down box with no item selected, showing its design text;
// no tab stop.
QComboBox* AddComboBox(QWidget* bar, int x, int width, const QStringList& items,
                       const QString& text) {
  auto* box = new QComboBox(bar);
  // Has to come before setEditText, which has no effect on a box that is not editable.
  box->setEditable(true);
  box->setGeometry(x, 6, width, 20);
  box->setFocusPolicy(Qt::ClickFocus);
  box->addItems(items);
  // Text typed and confirmed with Enter is not added to the list, so the items stay exactly those
  // passed in.
  box->setInsertPolicy(QComboBox::NoInsert);
  // Adding items to an empty box makes Qt select the first one. Clearing the selection also clears
  // the edit field, so the design text must be set after this line.
  box->setCurrentIndex(-1);
  box->setEditText(text);
  return box;
}

}  // namespace

// The client area: tool bar on top, status bar at the bottom, the paper in
// between. Its size is the paper's size; a change runs the resize handler.
class TClientArea : public QWidget {
 public:
  // The form is both the Qt parent, which owns this widget, and the target of the callback; form_
  // itself owns nothing.
  explicit TClientArea(TMainForm* form) : QWidget(form), form_(form) {}

 protected:
  void resizeEvent(QResizeEvent*) override {
    // The form's handler runs first, so the repaint below comes after whatever it did to the
    // paper. Hanshi is used directly there, so it must be set before the first resize event is
    // delivered.
    RunHandler([this] { form_->ClientAreaResized(); });
    form_->Hanshi->RepaintChanged();
  }

 private:
  TMainForm* form_;
};

void TMainForm::CreateComponents() {
  setWindowTitle(QStringLiteral("TALVEN　Ver 1.4"));
  setFont(JapaneseUiFont(12));
  setWindowIcon(MainIcon());

  client_ = new TClientArea(this);
  // The main window takes ownership and from now on sizes this widget to the room left beside the
  // menu bar. The widgets inside it are in no Qt layout and are placed by hand.
  setCentralWidget(client_);

  Hanshi = new THanshi(client_);
  Hanshi->Place(QRect(0, kToolBarHeight, 561, 312));
  StatusBar1 = new TStatusBar(client_, {80, 80, 50});
  StatusBar1->setGeometry(0, 345, 561, kStatusBarHeight);

  CreateToolBar();
  // Sets MainMenu, whose size hint is added to the client height in the resize at the end, so this
  // call must stay ahead of it.
  CreateMenus();

  OpenDialog = new TFileDialog(this, TFileDialog::Open);
  OpenDialog->DefaultExt = "BMP";
  // Both formats share one entry here, so they are listed together; the save dialog below has one
  // entry per format, so that one can be chosen.
  OpenDialog->Filter = QStringLiteral("Picture (*.BMP *.PNG)|*.BMP;*.PNG");
  OpenDialog->Options = ofHideReadOnly;
  SaveDialog = new TFileDialog(this, TFileDialog::Save);
  SaveDialog->DefaultExt = "BMP";
  SaveDialog->Filter = "Bitmap (*.BMP)|*.BMP|PNG (*.PNG)|*.PNG";
  // Only the two save dialogs ask before overwriting; the three open dialogs have no such option.
  SaveDialog->Options = ofOverwritePrompt | ofHideReadOnly;
  ColorDialog1 = new TColorDialog(this);
  ModelDialog = new TFileDialog(this, TFileDialog::Open);
  ModelDialog->Filter = "Picture (*.BMP *.PNG *.JPG *.JPEG)|*.BMP;*.PNG;*.JPG;*.JPEG";
  ModelDialog->Options = ofHideReadOnly;
  // The paper must exist already, and Tehon below takes both the paper and this object, so the
  // order of the three is fixed.
  Practice = new TPracticeAids(Hanshi);
  Practice->AttachTo(Hanshi);
  Tehon = new TTehon(Hanshi, Practice);
  // SelectMode is read when the callback runs, not here: the panel gets the rectangle selection
  // text back if that mode is on at that moment, and is emptied otherwise.
  Tehon->OnMarksGone = [this] {
    StatusBar1->SetPanelText(2, SelectMode ? QStringLiteral("矩形選択") : QString());
  };
  TehonDialog = new TTextDialog(this);
  StrokesOpenDialog = new TFileDialog(this, TFileDialog::Open);
  StrokesOpenDialog->DefaultExt = "txt";
  StrokesOpenDialog->Filter = QStringLiteral("筆順 (*.txt)|*.txt");
  StrokesOpenDialog->Options = ofHideReadOnly;
  StrokesSaveDialog = new TFileDialog(this, TFileDialog::Save);
  StrokesSaveDialog->DefaultExt = "txt";
  StrokesSaveDialog->Filter = QStringLiteral("筆順 (*.txt)|*.txt");
  StrokesSaveDialog->Options = ofOverwritePrompt | ofHideReadOnly;

  // Defined size: client area 561 x 366 below the menu bar.
  resize(561, 366 + MainMenu->sizeHint().height());
  move(292, 129);
}

void TMainForm::CreateToolBar() {
  auto* bar = new QFrame(client_);
  bar->setFrameStyle(QFrame::Panel | QFrame::Raised);
  bar->setLineWidth(1);
  bar->setGeometry(0, 0, 561, kToolBarHeight);
  SpeedBar = bar;

  SpeedButton1 = AddSpeedButton(bar, 1, 8, 25, QStringLiteral("新規作成"));
  SpeedButton2 = AddSpeedButton(bar, 2, 33, 25, QStringLiteral("開く|"));
  SpeedButton3 = AddSpeedButton(bar, 3, 58, 25, QStringLiteral("上書き保存|"));
  SpeedButton4 = AddSpeedButton(bar, 4, 87, 25, QStringLiteral("印刷|"));
  SpeedButton8 = AddSpeedButton(bar, 8, 124, 25, QStringLiteral("矩形選択開始"));
  // Follows AddSpeedButton because that has set AllowAllUp to true and the icon size to 20 x 20;
  // this button overrides both, and is the only one here given a GroupIndex.
  SpeedButton8->GroupIndex = 1;
  SpeedButton8->AllowAllUp = false;
  SpeedButton8->setIconSize(QSize(16, 16));
  SpeedButton5 = AddSpeedButton(bar, 5, 160, 25, QStringLiteral("ｺﾋﾟｰ|"));
  SpeedButton6 = AddSpeedButton(bar, 6, 185, 25, QStringLiteral("切り取り|"));
  SpeedButton7 = AddSpeedButton(bar, 7, 210, 25, QStringLiteral("貼り付け|"));
  SpeedButton9 = AddSpeedButton(bar, 9, 240, 24, QString());

  ComboBox1 = AddComboBox(bar, 295, 62,
                          {QStringLiteral("極細筆"), QStringLiteral("細筆"), QStringLiteral("中筆"),
                           QStringLiteral("太筆"), QStringLiteral("極太筆")},
                          QStringLiteral("ComboBox1"));
  ComboBox2 = AddComboBox(bar, 415, 70,
                          {QStringLiteral("100%(黒)"), QStringLiteral(" 80%"),
                           QStringLiteral(" 60%"), QStringLiteral(" 40%"), QStringLiteral(" 20%")},
                          QStringLiteral("ComboBox2"));
  ComboBox2->setEnabled(false);
  // An explicitly hidden child stays hidden when the window is shown. The box spans x 415 to 485,
  // the same place where CheckBox1 starts at 416, so showing it would make the two overlap.
  ComboBox2->setVisible(false);

  CheckBox1 = new QCheckBox(QStringLiteral("ハネ・ハライ"), bar);
  CheckBox1->setGeometry(416, 8, 89, 17);
  CheckBox1->setChecked(false);
}

void TMainForm::CreateMenus() {
  // QMainWindow creates the bar on the first call and owns it.
  MainMenu = menuBar();

  QMenu* fileMenu = MainMenu->addMenu(QStringLiteral("ﾌｧｲﾙ(&F)"));
  FileNewItem = AddItem(fileMenu, QStringLiteral("新規作成(&N)"), Qt::CTRL | Qt::Key_N,
                        QStringLiteral("新しいﾌｧｲﾙを作成します"));
  FileOpenItem = AddItem(fileMenu, QStringLiteral("開く(&O)..."), Qt::CTRL | Qt::Key_O,
                         QStringLiteral("既存のﾌｧｲﾙを開きます"));
  FileSaveItem = AddItem(fileMenu, QStringLiteral("上書き保存(&S)"), Qt::CTRL | Qt::Key_S,
                         QStringLiteral("現在のﾌｧｲﾙを保存します"));
  FileSaveAsItem = AddItem(fileMenu, QStringLiteral("名前をつけて保存(&A)..."), {},
                           QStringLiteral("ﾌｧｲﾙを別の名前をつけて保存します"));
  fileMenu->addSeparator();
  FileOpenStrokesItem = AddItem(fileMenu, QStringLiteral("筆順を開く(&J)..."), {},
                                QStringLiteral("筆順ﾌｧｲﾙから新しい用紙に書きます"));
  FileSaveStrokesItem = AddItem(fileMenu, QStringLiteral("筆順を保存(&K)..."), {},
                                QStringLiteral("用紙の筆順をﾌｧｲﾙに保存します"));
  fileMenu->addSeparator();  // N1
  FilePrintSetupItem = AddItem(fileMenu, QStringLiteral("ﾌﾟﾘﾝﾀの設定(&R)..."), {},
                               QStringLiteral("ﾌﾟﾘﾝﾀの設定を変更します"));
  FilePrintItem = AddItem(fileMenu, QStringLiteral("印刷(&P)..."), Qt::CTRL | Qt::Key_P,
                          QStringLiteral("ﾌｧｲﾙを印刷します"));
  fileMenu->addSeparator();  // N4
  FileExitItem = AddItem(fileMenu, QStringLiteral("終了(&X)"), {},
                         QStringLiteral("このｱﾌﾟﾘｹｰｼｮﾝを終了します"));

  QMenu* editMenu = MainMenu->addMenu(QStringLiteral("編集(&E)"));
  EditUndoItem = AddItem(editMenu, QStringLiteral("元に戻す(&U)"), Qt::CTRL | Qt::Key_Z,
                         QStringLiteral("最後の操作を元に戻します"));
  EditRedoItem = AddItem(editMenu, QStringLiteral("やり直し(&R)"), Qt::CTRL | Qt::Key_Y,
                         QStringLiteral("元に戻した操作をやり直します"));
  // Replaces the whole shortcut list, including the key AddItem has just set, which is why Ctrl+Y
  // appears again. The first entry is the one the menu shows.
  EditRedoItem->setShortcuts(
      {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
  // A disabled action ignores its shortcuts as well, so both keys do nothing until it is enabled.
  EditRedoItem->setEnabled(false);  // the window paper has no redo
  editMenu->addSeparator();         // N2
  EditCutItem = AddItem(editMenu, QStringLiteral("切り取り(&T)"), Qt::CTRL | Qt::Key_X,
                        QStringLiteral("選択された項目を削除します"));
  EditCopyItem = AddItem(editMenu, QStringLiteral("ｺﾋﾟｰ(&C)"), Qt::CTRL | Qt::Key_C,
                         QStringLiteral("選択された項目をｸﾘｯﾌﾟﾎﾞｰﾄﾞへｺﾋﾟｰします"));
  EditPasteItem = AddItem(editMenu, QStringLiteral("貼り付け(&P)"), Qt::CTRL | Qt::Key_V,
                          QStringLiteral("ｸﾘｯﾌﾟﾎﾞｰﾄﾞの内容を貼り付けます"));
  N6 = AddItem(editMenu, QStringLiteral("全てを選択"), Qt::CTRL | Qt::Key_A, QString());
  // Unlike the other separators, this one is kept in a member, so other code can reach it.
  N3 = editMenu->addSeparator();
  N5 = AddItem(editMenu, QStringLiteral("矩形選択開始"), {}, QString());

  BrushMenu = MainMenu->addMenu(QStringLiteral("筆(&B)"));
  BrushClassicItem = AddItem(BrushMenu, QStringLiteral("標準の筆"), {}, QString());
  BrushSumiItem = AddItem(BrushMenu, QStringLiteral("墨の筆"), {}, QString());
  BrushMenu->addSeparator();
  QMenu* density = BrushMenu->addMenu(QStringLiteral("墨の濃さ"));
  DensityDarkItem = AddItem(density, QStringLiteral("濃墨"), {}, QString());
  DensityMidItem = AddItem(density, QStringLiteral("中墨"), {}, QString());
  DensityPaleItem = AddItem(density, QStringLiteral("淡墨"), {}, QString());
  for (QAction* item :
       {BrushClassicItem, BrushSumiItem, DensityDarkItem, DensityMidItem, DensityPaleItem})
    item->setCheckable(true);
  // An action group is exclusive by default, so checking one brush unchecks the other. The density
  // items are checkable but in no group, so Qt does not hold them to a single choice. None of the
  // five is checked here.
  auto* models = new QActionGroup(BrushMenu);
  models->addAction(BrushClassicItem);
  models->addAction(BrushSumiItem);

  ViewMenu = MainMenu->addMenu(QStringLiteral("表示(&V)"));
  GuideMenu = ViewMenu->addMenu(QStringLiteral("ガイド(&G)"));
  GuideNoneItem = AddItem(GuideMenu, QStringLiteral("なし"), {}, QString());
  GuideCrossItem = AddItem(GuideMenu, QStringLiteral("十字"), {}, QString());
  GuideNineItem = AddItem(GuideMenu, QStringLiteral("九宮"), {}, QString());
  GuideStarItem = AddItem(GuideMenu, QStringLiteral("米字"), {}, QString());
  auto* guides = new QActionGroup(GuideMenu);
  for (QAction* item : {GuideNoneItem, GuideCrossItem, GuideNineItem, GuideStarItem}) {
    item->setCheckable(true);
    guides->addAction(item);
  }
  // The item was created a few lines above and has no slot connected yet, so this sets the
  // starting state without running a handler.
  GuideNoneItem->setChecked(true);
  GuideMenu->addSeparator();
  // Left out of the group and not checkable: it is a command that steps through the guides, not
  // one of the choices.
  GuideNextItem = AddItem(GuideMenu, QStringLiteral("次のガイド"), Qt::CTRL | Qt::Key_G,
                          QStringLiteral("ガイドを切り替えます"));
  CellsMenu = ViewMenu->addMenu(QStringLiteral("字数(&C)"));
  Cells1Item = AddItem(CellsMenu, QStringLiteral("1"), {}, QStringLiteral("1枚に1字書きます"));
  Cells2Item = AddItem(CellsMenu, QStringLiteral("2"), {}, QStringLiteral("1枚に2字書きます"));
  Cells4Item = AddItem(CellsMenu, QStringLiteral("4"), {}, QStringLiteral("1枚に4字書きます"));
  Cells6Item = AddItem(CellsMenu, QStringLiteral("6"), {}, QStringLiteral("1枚に6字書きます"));
  // The group is a child of its menu and is deleted with it, so no member is needed to hold it.
  auto* cells = new QActionGroup(CellsMenu);
  for (QAction* item : {Cells1Item, Cells2Item, Cells4Item, Cells6Item}) {
    item->setCheckable(true);
    cells->addAction(item);
  }
  Cells1Item->setChecked(true);
  ViewMenu->addSeparator();
  ModelOpenItem = AddItem(ViewMenu, QStringLiteral("お手本を開く(&O)..."), {},
                          QStringLiteral("画像ﾌｧｲﾙをお手本として薄く表示します"));
  ModelSheetItem = AddItem(ViewMenu, QStringLiteral("お手本にする(&T)"), {},
                           QStringLiteral("今の紙をお手本にして新しい紙を出します"));
  ModelClearItem =
      AddItem(ViewMenu, QStringLiteral("お手本を消す(&E)"), {}, QStringLiteral("お手本を消します"));
  ViewPlayStrokesItem = AddItem(ViewMenu, QStringLiteral("筆順を再生(&P)"), Qt::Key_F5,
                                QStringLiteral("用紙の筆順を書いた速さで再生します"));
  ViewMenu->addSeparator();
  TehonWriteItem = AddItem(ViewMenu, QStringLiteral("お手本を書く(&W)..."), Qt::CTRL | Qt::Key_T,
                           QStringLiteral("打った字を筆で書いてお手本にします"));
  KakijunItem = AddItem(ViewMenu, QStringLiteral("書き順を見る(&K)"), Qt::Key_F6,
                        QStringLiteral("お手本が一画ずつ書かれます"));
  TensakuItem = AddItem(ViewMenu, QStringLiteral("添削(&R)"), Qt::Key_F7,
                        QStringLiteral("書いた字をお手本と比べて朱を入れます"));
  StrictMenu = ViewMenu->addMenu(QStringLiteral("添削の厳しさ(&S)"));
  StrictEasyItem = AddItem(StrictMenu, QStringLiteral("易しい"), {}, QString());
  StrictNormalItem = AddItem(StrictMenu, QStringLiteral("普通"), {}, QString());
  StrictStrictItem = AddItem(StrictMenu, QStringLiteral("厳しい"), {}, QString());
  auto* strictness = new QActionGroup(StrictMenu);
  for (QAction* item : {StrictEasyItem, StrictNormalItem, StrictStrictItem}) {
    item->setCheckable(true);
    strictness->addAction(item);
  }
  // With the group in place, checking another level later clears this one.
  StrictNormalItem->setChecked(true);
  // The zoom of a sheet shown through a view; disabled on the window's paper.
  ViewMenu->addSeparator();
  ViewZoomInItem = AddItem(ViewMenu, QStringLiteral("拡大(&I)"), Qt::CTRL | Qt::Key_Plus,
                           QStringLiteral("用紙を拡大して表示します"));
  // Replaces the single key from AddItem with three. Ctrl+= serves layouts where plus is the
  // shifted form of that key, and the last entry names the plus on the keypad.
  ViewZoomInItem->setShortcuts(
      {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal),
       QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Plus))});
  ViewZoomOutItem = AddItem(ViewMenu, QStringLiteral("縮小(&U)"), Qt::CTRL | Qt::Key_Minus,
                            QStringLiteral("用紙を縮小して表示します"));
  ViewZoomOutItem->setShortcuts(
      {QKeySequence(Qt::CTRL | Qt::Key_Minus),
       QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Minus))});
  ViewZoomFitItem = AddItem(ViewMenu, QStringLiteral("用紙全体を表示(&W)"), Qt::CTRL | Qt::Key_0,
                            QStringLiteral("用紙全体をｳｨﾝﾄﾞｳに合わせて表示します"));
  ViewZoomActualItem = AddItem(ViewMenu, QStringLiteral("等倍 (100%)(&A)"), Qt::CTRL | Qt::Key_1,
                               QStringLiteral("用紙を1:1で表示します"));
  // Disabling also silences the zoom shortcuts. It matches the paper choice checked below, the
  // sheet that follows the window; whoever switches to a sheet shown through a view has to enable
  // these.
  for (QAction* item : {ViewZoomInItem, ViewZoomOutItem, ViewZoomFitItem, ViewZoomActualItem})
    item->setEnabled(false);

  PaperMenu = MainMenu->addMenu(QStringLiteral("用紙(&P)"));
  PaperWindowItem = AddItem(PaperMenu, QStringLiteral("ウィンドウに合わせる"), {},
                            QStringLiteral("ウィンドウの大きさの用紙に書きます"));
  PaperHanshiItem = AddItem(PaperMenu, QStringLiteral("半紙"), {},
                            QStringLiteral("半紙の大きさの用紙に書きます"));
  auto* papers = new QActionGroup(PaperMenu);
  for (QAction* item : {PaperWindowItem, PaperHanshiItem}) {
    item->setCheckable(true);
    papers->addAction(item);
  }
  PaperWindowItem->setChecked(true);

  Help1 = MainMenu->addMenu(QStringLiteral("ヘルプ(&H)"));
  About1 = AddItem(Help1, QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報(&A)"), {}, QString());
}

// Only the bands are resized: buttons and boxes keep their fixed places in the tool bar, however
// wide it gets. At the defined 561 x 366 the result equals the starting geometry, with the status
// bar at 366 - 21 = 345 and a paper 366 - 33 - 21 = 312 high.
void TMainForm::LayoutClientArea() {
  const int w = client_->width(), h = client_->height();
  SpeedBar->setGeometry(0, 0, w, kToolBarHeight);
  // In a very low window the status bar stops below the tool bar instead of sliding over it: with
  // h = 40, 40 - 21 = 19 is raised to 33, and the bar is cut off at the bottom edge.
  StatusBar1->setGeometry(0, std::max(h - kStatusBarHeight, kToolBarHeight), w, kStatusBarHeight);
  // The height is held at zero, never negative: h = 40 would give 40 - 33 - 21 = -14. The paper
  // can therefore be placed with an empty rectangle.
  Hanshi->Place(QRect(0, kToolBarHeight, w, std::max(h - kToolBarHeight - kStatusBarHeight, 0)));
}
