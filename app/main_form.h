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

#include "app/controls.h"
#include "app/dialogs.h"
#include "app/window_fit.h"

class QAction;
class QCheckBox;
class QComboBox;
class QMenu;
class QMenuBar;
class TAboutBox;
class TPrintDialog;
class TPrinterSetupDialog;

// Screen cursor number of the brush cursor.
inline constexpr int crBrush = 5;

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
  QAction* EditCutItem = nullptr;
  QAction* EditCopyItem = nullptr;
  QAction* EditPasteItem = nullptr;
  TFileDialog* OpenDialog = nullptr;
  TFileDialog* SaveDialog = nullptr;
  TPrintDialog* PrintDialog = nullptr;
  TPrinterSetupDialog* PrintSetupDialog = nullptr;
  TStatusBar* StatusBar1 = nullptr;
  QMenu* Help1 = nullptr;
  QAction* About1 = nullptr;
  THanshi* Hanshi = nullptr;
  QWidget* SpeedBar = nullptr;
  TSpeedButton* SpeedButton1 = nullptr;
  TSpeedButton* SpeedButton7 = nullptr;
  TSpeedButton* SpeedButton6 = nullptr;
  TSpeedButton* SpeedButton5 = nullptr;
  TSpeedButton* SpeedButton4 = nullptr;
  TSpeedButton* SpeedButton3 = nullptr;
  TSpeedButton* SpeedButton2 = nullptr;
  QComboBox* ComboBox1 = nullptr;
  QComboBox* ComboBox2 = nullptr;
  QCheckBox* CheckBox1 = nullptr;
  TSpeedButton* SpeedButton8 = nullptr;
  QAction* N3 = nullptr;
  QAction* N5 = nullptr;
  QAction* N6 = nullptr;
  TColorDialog* ColorDialog1 = nullptr;
  TSpeedButton* SpeedButton9 = nullptr;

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
  void HanshiMouseMove(int X, int Y);
  void HanshiMouseDown(TMouseButton Button, int X, int Y);
  void FormCreate();
  void ComboBox1Change();
  void ComboBox2Change();
  void FormDestroy();
  void About1Click();
  void HanshiMouseUp(TMouseButton Button, int X, int Y);
  void SpeedButton8Click();
  void FormResize();
  void N6Click();
  void SpeedButton9Click();
  void HanshiMouseLeave();

  // --- editor state ---
  int LastX = 0;
  int LastY = 0;
  int BrushSize = 0;
  TColor InkColor = 0;
  int StrokeWidth = 0;
  QString AppDir;
  int StrokeState = 0;
  bool SelectMode = false;
  int SelFrameCount = 0;
  int SelLeft = 0;
  int SelRight = 0;
  int SelTop = 0;
  int SelBottom = 0;
  std::unique_ptr<TBitmap> PasteBitmap;
  std::unique_ptr<TBitmap> UndoBitmap;
  QString CurrentFileName;

  // What lay under the hatch pixels of select all's frame, by position, so
  // that the frame can come off again (it is drawn with no snapshot).
  std::map<std::pair<int, int>, std::uint32_t> SelectAllUnder;

  // The client area (below the menu bar): the paper's size.
  int ClientWidth() const;
  int ClientHeight() const;
  // Sets the outer size so that the client area is width x height.
  void SetClientSize(int width, int height);
  // The settings file: AppDir + "TALVEN.ini".
  QString SettingsPath() const { return AppDir + "TALVEN.ini"; }

  // The selection steps the pointer handlers hand over to.
  void SelectionDragStep(int X, int Y);
  void SelectionReleaseStep(int X, int Y);
  void SelectionReset();
  // Ends a tail still waiting for movements (StrokeState 2).
  void EndPendingTail();

  // Outer window placement as the settings file stores it.
  int Left() const;
  int Top() const;
  int Width() const;
  int Height() const;
  void SetLeft(int left);
  void SetTop(int top);

 protected:
  bool event(QEvent* event) override;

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
  void InstallBrushCursor();
  QSize FrameExtra() const;

  QWidget* client_ = nullptr;
  // The placement read while the window manager's frame was not known yet
  // (before the window is first shown); fitted again once it is.
  std::optional<WindowRect> placement_before_frame_;
  // The outer rectangle the window last had while it was not minimised.
  std::optional<QRect> outer_before_minimised_;
  friend class TClientArea;
};

// The running main window and about box (created at start-up).
extern TMainForm* MainForm;
extern TAboutBox* AboutBox;
