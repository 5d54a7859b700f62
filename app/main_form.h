// The main window: menus, tool bar, the paper and the status bar, and the
// editor state all handlers share. The handlers are defined in the folder of
// the concern they belong to (drawing/, selection/, documents/, app/).
#pragma once

#include <QMainWindow>
#include <QString>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "app/controls.h"
#include "app/dialogs.h"
#include "app/program_dir.h"
#include "core/ini_file.h"
#include "core/ink_brush.h"
#include "core/paper_mode.h"
#include "core/sheet_history.h"
#include "core/stroke_record.h"
#include "core/window_fit.h"

class QAction;
class QCheckBox;
class QComboBox;
class QMenu;
class QMenuBar;
class TAboutBox;
class TPrintDialog;
class TPrinterSetupDialog;
class TPracticeAids;
enum class TGuide;
enum class TStrictness;
class TStrokePlayback;
class TTehon;

// Screen cursor number of the brush cursor.
inline constexpr int crBrush = 5;

// Where the brush is: between strokes, in a stroke with the button held, or
// running on in a tail after the release.
enum TStrokeState : int { ssIdle = 0, ssStroke = 1, ssTail = 2 };

// How a stroke lays ink: the classic brush (hard-edged segments, the
// default) or the ink brush (soft edges, pressed-in starts, sweeps, ink
// density and dry streaks).
enum TBrushModel : int { bmClassic = 0, bmSumi = 1 };
// Ink density of the ink brush, in percent.
inline constexpr int kMinInkDensity = 10;
inline constexpr int kMaxInkDensity = 100;

class TMainForm : public QMainWindow {
 public:
  TMainForm();
  ~TMainForm() override;

  // --- components, in definition order ---
  QMenuBar* MainMenu = nullptr;
  QAction* FileNewItem = nullptr;
  QAction* FileOpenItem = nullptr;
  QAction* FileSaveItem = nullptr;
  QAction* FileSaveAsItem = nullptr;
  QAction* FilePrintItem = nullptr;
  QAction* FilePrintSetupItem = nullptr;
  QAction* FileExitItem = nullptr;
  QAction* EditUndoItem = nullptr;
  QAction* EditRedoItem = nullptr;  // やり直し: on the 半紙 only
  QAction* EditCutItem = nullptr;
  QAction* EditCopyItem = nullptr;
  QAction* EditPasteItem = nullptr;
  TFileDialog* OpenDialog = nullptr;
  TFileDialog* SaveDialog = nullptr;
  TPrintDialog* PrintDialog = nullptr;
  TPrinterSetupDialog* PrintSetupDialog = nullptr;
  TStatusBar* StatusBar1 = nullptr;      // X, Y and mode panels
  QMenu* Help1 = nullptr;                // the Help menu
  QAction* About1 = nullptr;             // Help > about box
  THanshi* Hanshi = nullptr;             // the paper
  QWidget* SpeedBar = nullptr;           // the tool bar
  TSpeedButton* SpeedButton1 = nullptr;  // New
  TSpeedButton* SpeedButton7 = nullptr;  // Paste
  TSpeedButton* SpeedButton6 = nullptr;  // Cut
  TSpeedButton* SpeedButton5 = nullptr;  // Copy
  TSpeedButton* SpeedButton4 = nullptr;  // Print
  TSpeedButton* SpeedButton3 = nullptr;  // Save
  TSpeedButton* SpeedButton2 = nullptr;  // Open
  QComboBox* ComboBox1 = nullptr;        // brush size
  QComboBox* ComboBox2 = nullptr;        // ink grey (hidden, disabled)
  QCheckBox* CheckBox1 = nullptr;        // "ハネ・ハライ": a tail after the release
  TSpeedButton* SpeedButton8 = nullptr;  // selection mode on/off
  QAction* N3 = nullptr;                 // separator in the Edit menu
  QAction* N5 = nullptr;                 // Edit > selection mode
  QAction* N6 = nullptr;                 // Edit > select all
  TColorDialog* ColorDialog1 = nullptr;  // ink colour
  TSpeedButton* SpeedButton9 = nullptr;  // ink colour
  QMenu* BrushMenu = nullptr;            // 筆: brush model and ink density
  QAction* BrushClassicItem = nullptr;   // 標準の筆
  QAction* BrushSumiItem = nullptr;      // 墨の筆
  QAction* DensityDarkItem = nullptr;    // 濃墨 (100 %)
  QAction* DensityMidItem = nullptr;     // 中墨 (60 %)
  QAction* DensityPaleItem = nullptr;    // 淡墨 (30 %)
  QMenu* ViewMenu = nullptr;             // 表示: practice aids on the screen

  // The 表示 menu's items and what they show on the paper.
  QMenu* GuideMenu = nullptr;          // ガイド
  QAction* GuideNoneItem = nullptr;    // なし
  QAction* GuideCrossItem = nullptr;   // 十字
  QAction* GuideNineItem = nullptr;    // 九宮
  QAction* GuideStarItem = nullptr;    // 米字
  QAction* GuideNextItem = nullptr;    // the next guide (Ctrl+G)
  QAction* ModelOpenItem = nullptr;    // お手本を開く…
  QAction* ModelSheetItem = nullptr;   // お手本にする
  QAction* ModelClearItem = nullptr;   // お手本を消す
  TFileDialog* ModelDialog = nullptr;  // the model's picture file
  TPracticeAids* Practice = nullptr;   // the guide and the model on the paper
  // The sheet's strokes: ファイル > 筆順を開く… / 筆順を保存…, 表示 > 筆順を再生.
  QAction* FileOpenStrokesItem = nullptr;
  QAction* FileSaveStrokesItem = nullptr;
  QAction* ViewPlayStrokesItem = nullptr;  // F5
  TFileDialog* StrokesOpenDialog = nullptr;
  TFileDialog* StrokesSaveDialog = nullptr;
  // 用紙: the window-sized paper or the 半紙.
  QMenu* PaperMenu = nullptr;
  QAction* PaperWindowItem = nullptr;  // ウィンドウに合わせる
  QAction* PaperHanshiItem = nullptr;  // 半紙
  // 表示's zoom of a sheet shown through a view: 拡大 (Ctrl++), 縮小 (Ctrl+-),
  // 用紙全体を表示 (Ctrl+0), 等倍 (Ctrl+1).
  QAction* ViewZoomInItem = nullptr;
  QAction* ViewZoomOutItem = nullptr;
  QAction* ViewZoomFitItem = nullptr;
  QAction* ViewZoomActualItem = nullptr;
  // The written model (お手本を書く), its stroke order (書き順) and the
  // judgement of the learner's strokes (添削), with the cells they lie in.
  QMenu* CellsMenu = nullptr;  // 字数
  QAction* Cells1Item = nullptr;
  QAction* Cells2Item = nullptr;
  QAction* Cells4Item = nullptr;
  QAction* Cells6Item = nullptr;
  QAction* TehonWriteItem = nullptr;  // お手本を書く… (Ctrl+T)
  QAction* KakijunItem = nullptr;     // 書き順を見る (F6)
  QAction* TensakuItem = nullptr;     // 添削 (F7)
  QMenu* StrictMenu = nullptr;        // 添削の厳しさ
  QAction* StrictEasyItem = nullptr;
  QAction* StrictNormalItem = nullptr;
  QAction* StrictStrictItem = nullptr;
  TTextDialog* TehonDialog = nullptr;
  TTehon* Tehon = nullptr;

  // --- handlers, in definition order ---
  void FileNew();
  void FileOpen();
  void FileSave();
  void FileSaveAs();
  void FilePrint();
  void FilePrintSetup();
  void FileExit();
  void EditUndo();
  void EditCut();
  void EditCopy();
  void EditPaste();
  // Pointer handlers: the event's time and pressure drive the brush (none
  // given: one 8 ms tick after the previous event, full pressure).
  void HanshiMouseMove(int X, int Y, TPointerInfo Pointer = {});
  void HanshiMouseDown(TMouseButton Button, int X, int Y, TPointerInfo Pointer = {});
  void FormCreate();
  void ComboBox1Change();  // brush size picked
  void ComboBox2Change();  // ink grey picked
  void FormDestroy();
  // Writes the settings as FormDestroy does, without asking the X server
  // (gone when this is called): the window's outer rectangle as last seen.
  void WriteSettingsWithoutDisplay();
  void About1Click();  // shows the about box
  void HanshiMouseUp(TMouseButton Button, int X, int Y, TPointerInfo Pointer = {});
  void SpeedButton8Click();  // selection mode on/off
  void FormResize();
  void N6Click();            // select all
  void SpeedButton9Click();  // ink colour through the colour dialog
  void HanshiMouseLeave();   // the pointer left the paper
  void BrushClassicClick();  // 筆 > 標準の筆
  void BrushSumiClick();     // 筆 > 墨の筆
  void DensityDarkClick();   // 筆 > 墨の濃さ > 濃墨
  void DensityMidClick();    // 中墨
  void DensityPaleClick();   // 淡墨

  void GuideNoneClick();  // a guide picked from the menu
  void GuideCrossClick();
  void GuideNineClick();
  void GuideStarClick();
  void GuideNext();         // steps to the next guide, after 米字 back to none
  void ModelOpen();         // a picture file through its dialog becomes the model
  void ModelFromSheet();    // the sheet becomes the model, then a blank sheet
  void ModelClear();        // no model
  void FileSaveStrokes();   // the sheet's strokes to a replay script
  void FileOpenStrokes();   // a new sheet played from a strokes file
  void ViewPlayStrokes();   // the sheet's strokes played back on the window
  void EditRedo();          // 編集 > やり直し: the 半紙's next undone step
  void PaperWindowClick();  // 用紙 > ウィンドウに合わせる
  void PaperHanshiClick();  // 用紙 > 半紙
  void ViewZoomIn();        // a step of the zoom in, about the paper's centre
  void ViewZoomOut();       // a step out
  void ViewZoomFit();       // the whole sheet in the window
  void ViewZoomActual();    // 100 %
  // The zoom items enabled where they can do something (app/zoom_commands.cpp).
  void UpdateZoomItems();
  void Cells1Click();       // 字数: characters on the sheet
  void Cells2Click();
  void Cells4Click();
  void Cells6Click();
  void TehonWrite();        // typed characters written by the brush become the model
  void ViewKakijun();       // the model writes itself stroke by stroke
  void ViewTensaku();       // the learner's strokes judged against the model
  void StrictEasyClick();   // 添削's strictness
  void StrictNormalClick();
  void StrictStrictClick();

  // --- editor state ---
  int LastX = 0;
  int LastY = 0;
  int BrushSize = 0;
  TColor InkColor = 0;
  int StrokeWidth = 0;
  QString AppDir;
  TStrokeState StrokeState = ssIdle;
  bool SelectMode = false;
  int SelFrameCount = 0;
  int SelLeft = 0;
  int SelRight = 0;
  int SelTop = 0;
  int SelBottom = 0;
  std::unique_ptr<TBitmap> PasteBitmap;
  std::unique_ptr<TBitmap> UndoBitmap;
  QString CurrentFileName;

  // How the current sheet came to be since the last New or Open (kept by
  // app/event_record.cpp). Its first StrokesStartSteps steps set the sheet
  // up (size, brush, ink, the brush's clock). The undo snapshot the sheet
  // began with is held while Undo may still draw it back; an Undo that does
  // puts it into the strokes as their first picture.
  TStrokeRecord Strokes;
  std::size_t StrokesStartSteps = 0;
  TBitmap StrokesStartSnapshot;
  // The playback of the strokes on the window, while it runs
  // (practice/stroke_playback.cpp).
  std::unique_ptr<TStrokePlayback> Playback;
  void StartPlayback();
  // Ends it at once: the window shows the finished sheet.
  void StopPlayback();

  // Paste's drawing of a picture at the paper's top-left corner, and Open's
  // new sheet holding a picture: the commands' steps after the picture is
  // read, also run by the replay of a picture kept beside a script.
  void PastePicture(const TBitmap& picture);
  void OpenPicture(TBitmap picture);
  // New's white sheet, without the question about unsaved changes.
  void NewSheet();
  // Save and Save As; false when no file was written because the dialog
  // was cancelled.
  bool SaveSheet();
  bool SaveSheetAs();
  // The sheet to `path`, as PNG or BMP by its extension or the filter.
  void WriteSheetFile(const QString& path);
  // While true, closing the window asks about unsaved changes on the 半紙;
  // a termination signal ends the program without asking.
  bool CloseAsks = true;

  // What lay under the hatch pixels of the frames that drawing the undo
  // snapshot back cannot take off, by position: select all's frame (drawn
  // with no snapshot), and the selection steps' frames where the paper has
  // grown beyond the snapshot.
  std::map<std::pair<int, int>, std::uint32_t> UnderFrames;

  // The brush model and the ink brush's density (10..100 %); the menu's
  // check marks follow them. Kept in the settings file.
  TBrushModel BrushModel = bmClassic;
  int InkDensity = kMaxInkDensity;
  void SetBrushModel(TBrushModel model);
  // Clamped to 10..100.
  void SetInkDensity(int percent);

  // The guide over the paper; the menu's check marks follow it. Kept in the
  // settings file.
  TGuide Guide() const;
  void SetGuide(TGuide guide);
  // Reads the picture file at `path` as the model; a file that cannot be
  // read leaves the model as it was.
  void OpenModelFile(const QString& path);

  // Characters on the sheet (1, 2, 4, 6; anything else is 1), and the model
  // written from typed characters ("none" or nothing: no model); the menu's
  // check marks follow. The count and the strictness are kept in the
  // settings file.
  int CellCount() const;
  void SetCellCount(int count);
  void SetTehon(const QString& text);
  // Another model takes the written one's place: its characters go.
  void DropTehon();
  void SetStrictness(TStrictness strictness);

  // The brush's time over the pointer events, and the pen pressure of the
  // stroke's last movement, which its tail keeps after the pen is lifted.
  TBrushClock BrushClock;
  int StrokePressure = kPressureOne;
  // The stroke of the ink brush under way (active from its press to its
  // release).
  TInkBrush InkBrush;

  // The paper: the window-sized one (the default) or the 半紙. Kept in the
  // settings file. Switching starts a new sheet, as New does, once the
  // 半紙's changes were saved or given up; false when the user cancelled.
  TPaperMode FPaperMode = TPaperMode::Window;
  bool OnHanshi() const { return FPaperMode == TPaperMode::Hanshi; }
  bool SetPaperMode(TPaperMode mode);
  // The sheet's size a new sheet gets: the client area on the window paper,
  // 1458 x 2004 on the 半紙.
  int SheetWidth() const;
  int SheetHeight() const;
  // The paper a model is fitted to (practice/practice_commands.cpp).
  QSize ModelPaperSize() const;

  // The 半紙's undo and redo (selection/sheet_steps.cpp). A step runs from
  // one commit to the next: a stroke from its press to the next press or
  // command. StepBase is the sheet as the last commit left it, without
  // frames (a lazy copy: it takes a tile as the sheet is drawn on there).
  // SavedState is the history's state when the sheet was last saved or
  // opened.
  TSheetHistory History;
  TBitmap StepBase;
  std::uint64_t SavedState = 0;
  // Puts what changed since the last commit into the history as one step;
  // the paper must show no selection frame.
  void CommitSheetStep();
  // The history starts afresh on the sheet as it is now (a new sheet).
  void StartSheetHistory();
  void PrepareSnapshotStoresSoon();
  // 元に戻す and やり直し enabled as they can do something.
  void UpdateUndoItems();
  // Whether the 半紙 changed since it was last saved or opened; takes the
  // selection frames off and commits the running step to tell.
  bool SheetModified();
  // On the 半紙 with changes not saved, asks "変更を保存しますか?"; saves on
  // 保存. False when the user chose キャンセル or the save did not happen:
  // then nothing may discard the sheet.
  bool AskToSaveChanges();

  // The client area (below the menu bar): the window paper's size.
  int ClientWidth() const;
  int ClientHeight() const;
  // Sets the outer size so that the client area is width x height.
  void SetClientSize(int width, int height);
  // The settings file: AppDir + "TALVEN.ini" where that folder may be written
  // or holds one, else in the user's configuration folder.
  QString SettingsPath() const { return SettingsFileFor(AppDir); }

  // The selection steps the pointer handlers hand over to.
  void SelectionDragStep(int X, int Y);
  void SelectionReleaseStep(int X, int Y);
  void SelectionReset();
  // Ends a tail still waiting for movements.
  void EndPendingTail();
  // A movement of an ink brush stroke (drawing/brush_strokes.cpp).
  void InkBrushMove(int X, int Y, TPointerInfo Pointer);
  // No selection: all four edges 0.
  void ClearSelectionRect() { SelLeft = 0, SelTop = 0, SelRight = 0, SelBottom = 0; }
  bool HasSelection() const {
    return SelLeft != 0 || SelTop != 0 || SelRight != 0 || SelBottom != 0;
  }

  // Outer window placement as the settings file stores it.
  int Left() const;
  int Top() const;
  int Width() const;
  int Height() const;
  void SetLeft(int left);
  void SetTop(int top);

 protected:
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void CreateComponents();
  void CreateMenus();
  void CreateToolBar();
  void BindCommands();
  void ClientAreaResized();
  void LayoutClientArea();
  void LayOutWhileHidden();
  void ReadWindowPlacement();
  void ApplyPlacement(const WindowRect& stored);
  FrameMargins ClientMargins() const;
  void WriteWindowPlacement();
  void WriteSettings(const QRect& outer);
  void ReadBrushSettings();
  void ReadPracticeSettings();
  void ReadPaperSettings();
  // Undo (back) or Redo on the 半紙 (selection/sheet_steps.cpp).
  void StepSheetHistory(bool back);
  // The paper's size for the mode, and a new white sheet on it.
  void NewSheetForPaper();
  void ReadTehonSettings(const TIniFile& settings);
  void InstallBrushCursor();
  QSize FrameExtra() const;

  // Selection frames on the paper (rectangle_selection.cpp).
  void NormaliseSelection(int X, int Y);
  void DrawSelectionFrame();
  void DrawCountedFrame();
  void KeepUnderFrame(const TBitmap& paper, const TRect& r, const TRect& skip);
  void GiveBackUnderFrames(TBitmap& paper) const;
  void RestoreUnderFrames();
  // The paper less select all's frame, for a snapshot taken while it shows.
  TBitmap PaperWithoutSelectAllFrame() const;
  // Draws the undo snapshot back over the paper; select all's frame is gone
  // wherever the snapshot reaches, since the snapshot never holds it.
  void DrawSnapshotBack();
  // Takes every selection frame off the paper and nothing else: the frames of
  // the drag and release steps (by drawing the undo snapshot back, which is
  // the paper without them while they are counted in selection mode), and
  // the frame of select all and frames beyond the snapshot (by giving back
  // the pixels that lay under them).
  void TakeSelectionFramesOff();
  // The same, and afterwards no frame is counted.
  void WipeSelectionFrames();
  // Takes select all's frame off the paper; the counted frames stay.
  void RemoveSelectAllFrame();
  // The paper within width x height from its top-left corner was replaced as
  // a whole (the snapshot was drawn back): what lay under frames there must
  // not come back.
  void ForgetSelectAllFrameWithin(int width, int height);
  // The whole sheet was replaced (New): select all's frame went with it.
  void ForgetSelectAllFrame();
  // The paper is about to end at width x height and to keep what lies beyond
  // for a later growth: every selection frame comes off there first, as
  // nothing could wipe it later. Select all's record keeps only positions
  // within.
  void WipeSelectionFramesBeyond(int width, int height);
  // Copy and Cut's common step (clipboard_undo.cpp).
  void CopySelectionToClipboard();

  QWidget* client_ = nullptr;
  // The placement read while the window manager's frame was not known yet
  // (before the window is first shown); fitted again once it is.
  std::optional<WindowRect> placement_before_frame_;
  // The outer rectangle the window last had while it was not minimised.
  std::optional<QRect> outer_before_minimised_;
  friend class TClientArea;
};

// The brush-size box's item for a brush size (drawing/brush_and_ink.cpp).
int BrushSizeItem(int size);

// The brush model and density as the settings file's [BRUSH] section keeps
// them, given what the file holds now (drawing/brush_model.cpp).
std::vector<TIniFile::SectionValues> BrushSettingsValues(const TMainForm& form,
                                                         const TIniFile& stored);
// The paper as the settings file's [PAPER] section keeps it
// (documents/paper_mode.cpp).
std::vector<TIniFile::SectionValues> PaperSettingsValues(const TMainForm& form,
                                                         const TIniFile& stored);
// The guide as the settings file's [PRACTICE] section keeps it
// (practice/practice_commands.cpp).
std::vector<TIniFile::SectionValues> PracticeSettingsValues(const TMainForm& form,
                                                            const TIniFile& stored);

// The lines that set the written model up on a replay (cells, tehon), for
// a record that starts afresh (practice/tehon_commands.cpp).
std::vector<QString> PracticeLines(const TMainForm& form);

// The running main window and about box (created at start-up).
extern TMainForm* MainForm;
extern TAboutBox* AboutBox;
