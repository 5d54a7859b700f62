// Small Qt controls with the behaviour the main window's handlers rely on:
// a flat tool button with Down / AllowAllUp / GroupIndex, a status bar of
// fixed-width text panels, and the paper control that shows the paper bitmap
// (1:1, or through a zoomed and scrolled view) and hands pointer events over
// in paper coordinates.
#pragma once

#include <QElapsedTimer>
#include <QFrame>
#include <QTimer>
#include <QToolButton>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "core/brush_clock.h"
#include "core/canvas.h"
#include "core/sheet_view.h"

class TPaperScreen;
class QScrollBar;
class QSinglePointEvent;
class QTabletEvent;
class QWheelEvent;
struct TViewAids;

enum TMouseButton { mbLeft, mbRight, mbMiddle };

// Flat tool-bar button. With GroupIndex != 0 a click toggles Down before the
// click handler runs; Down cannot be cleared while AllowAllUp is false.
class TSpeedButton : public QToolButton {
 public:
  explicit TSpeedButton(QWidget* parent);
  int GroupIndex = 0;
  bool AllowAllUp = false;
  bool Down() const { return down_; }
  void SetDown(bool down);
  // The tool tip is the hint's text before "|".
  void SetHint(const QString& hint);

 protected:
  void nextCheckState() override;

 private:
  bool down_ = false;
};

// One sunken text panel. Setting its text only stores it and schedules a
// repaint: the pointer handlers set two panels on every movement.
class TStatusPanel : public QFrame {
 public:
  explicit TStatusPanel(QWidget* parent);
  void SetText(const QString& text);
  // Text made of a fixed prefix and a decimal number, formatted only when
  // shown: cheap enough for every pointer movement. The panel repaints
  // itself a moment later, once for a burst of movements, so that its
  // repaint never rides along with the paper's repaint of a stroke segment.
  void SetNumber(const char* prefix, int value);
  QString Text() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString text_;
  const char* prefix_ = nullptr;  // non-null: the text is prefix_ + value_
  int value_ = 0;
  QTimer* late_repaint_;
};

// Status bar with fixed text panels; the last panel runs to the right end.
class TStatusBar : public QWidget {
 public:
  TStatusBar(QWidget* parent, std::initializer_list<int> panelWidths);
  void SetPanelText(int index, const QString& text);
  void SetPanelNumber(int index, const char* prefix, int value);
  QString PanelText(int index) const;

 protected:
  void resizeEvent(QResizeEvent*) override;

 private:
  void LayOutPanels();

  std::vector<TStatusPanel*> panels_;
  std::vector<int> widths_;
  QWidget* grip_;
};

// Screen cursor table: 0 is the default arrow; the program enters its own.
class TScreenCursors {
 public:
  static constexpr int crDefault = 0;
  static void Set(int number, const QCursor& cursor);
  static QCursor Get(int number);
};

// The paper control. Its picture is the paper bitmap, created white at the
// control's current size by the first use of the canvas. It tracks the mouse
// with no button held, reports pointer events in its own (= paper)
// coordinates, also while a drag leaves it, and after each pointer handler
// puts what the handler changed on the screen before the next event. A pen
// tablet's press, movements and release are pointer events with the pen's
// pressure, tilt and rotation; every pointer event carries its time on one
// steady clock.
// Under X11 the paper is a window of its own whose pixels it puts there
// itself (TPaperScreen), so that a whole sheet reaches the screen within a
// frame; elsewhere Qt paints it.
//
// With a sheet view (SetSheetView) the paper shows a sheet of any size
// through a TSheetView: fitted on a surround at first, zoomed with
// Ctrl+wheel about the pointer and scrolled with the wheel and the scroll
// bars beside it. Pointer events then come in sheet pixels, and what a
// handler changed on the sheet is repainted where the view shows it.
class THanshi : public QWidget {
 public:
  explicit THanshi(QWidget* parent);
  ~THanshi() override;

  std::function<void(TMouseButton, int, int, TPointerInfo)> OnMouseDown;
  std::function<void(int, int, TPointerInfo)> OnMouseMove;
  std::function<void(TMouseButton, int, int, TPointerInfo)> OnMouseUp;
  std::function<void()> OnMouseLeave;  // the pointer left it with no button held
  // Draws over the sheet whenever a part of the paper is shown, in paper
  // coordinates, clipped to that part; the canvas's pixels stay as they are.
  std::function<void(QPainter&, const QRect&)> OnPaintOver;
  // Told what RepaintChanged takes from the canvas (in paper coordinates,
  // also through a sheet view), as it takes it: a view
  // that shows this paper's sheet elsewhere (the playback's, over a paper
  // that is never shown) repaints the same.
  std::function<void(const QRegion&)> OnRepaintChanged;
  // Through a sheet view, instead: painted on the sheet's pixels before they
  // are scaled, in sheet coordinates, clipped (the image is the sheet, to
  // read); and over the view, in window coordinates, clipped, given the
  // window rectangle the sheet lies in.
  std::function<void(QPainter&, const QRect&, const QImage&)> OnPaintSheet;
  std::function<void(QPainter&, const QRect&, const QRect&)> OnPaintView;
  // The view was turned on or off, zoomed or scrolled.
  std::function<void()> OnViewChange;

  bool HasPicture() const { return picture_ != nullptr; }
  TCanvas& Canvas();  // creates the paper on first use
  // The paper bitmap (Canvas() first), to write on: the canvas then no
  // longer knows what changed (see TCanvas::Bitmap).
  TBitmap& Picture();
  // The same, to read.
  const TBitmap& Sheet() { return std::as_const(Canvas()).Bitmap(); }
  // Installs a new paper bitmap with a fresh canvas (initial pen and brush).
  // A bitmap of the paper's size keeps what the paper kept beyond its edges.
  void SetPicture(TBitmap bitmap);
  // Paints what the canvas changed since the last call and sends it to the
  // screen now, not from the event loop later.
  void RepaintChanged();
  void SetCursorNumber(int number);
  int CursorNumber() const { return cursor_number_; }
  // Something took the input while a button is held on the paper (a
  // command, a dialog, another window): the stroke ends as its release
  // would, where the pointer was last, and the pointer is off the paper, so
  // that no tail runs on. The release itself, should it still come, does
  // nothing. Nothing happens while no button is held.
  void LetGo();

  // Shows the sheet through a view from now on (fitted), or 1:1 from the
  // paper's top-left corner as before.
  void SetSheetView(bool on);
  bool HasSheetView() const { return view_.has_value(); }
  // The view, while there is one.
  const TSheetView* SheetView() const { return view_ ? &*view_ : nullptr; }
  // A step of the zoom in or out about the paper's centre, the whole sheet,
  // a zoom in percent (25 to 400) about the centre; a scroll to (x, y) of
  // the view (clamped). Nothing without a view.
  void ZoomIn();
  void ZoomOut();
  void ZoomFit();
  void ZoomTo(int percent);
  void ScrollViewTo(int x, int y);
  // What the paper shows now, pixel for pixel: the sheet with the guide and
  // the model (through a view: scaled, on its surround).
  TBitmap ShownPicture();
  // Lays the paper out within `area` of its parent: all of it, or with a
  // view less the scroll bars at its right and bottom edges.
  void Place(const QRect& area);

 protected:
  void paintEvent(QPaintEvent*) override;
  // None while the paper puts its pixels on the screen itself.
  QPaintEngine* paintEngine() const override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void mouseDoubleClickEvent(QMouseEvent*) override;
  void tabletEvent(QTabletEvent*) override;
  void leaveEvent(QEvent*) override;
  void wheelEvent(QWheelEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The sheet pixel under a pointer position in the paper's own pixels.
  QPoint SheetPoint(const QPointF& position) const;
  // After the view changed: its sheet size kept up to the picture's, the
  // scroll bars set, the whole paper repainted at once.
  void ViewChanged();
  void SyncViewSheet();
  void SetBars();
  TViewAids ViewAids() const;
  // Zooms a step about a point of the paper for each wheel notch.
  void WheelZoom(QWheelEvent* e);
  // The pointer event's position and time, with the pressure and angles
  // of `info`, once written to the event record; then its handler runs.
  void Press(QSinglePointEvent* e, TMouseButton button, TPointerInfo info);
  void Move(QSinglePointEvent* e, TPointerInfo info);
  void Release(QSinglePointEvent* e, TMouseButton button, TPointerInfo info);
  // The pointer (or the pen) left the paper with no button held.
  void Left();
  // After a press, once the pointer is still, the paper takes its own copy
  // of the pixels it shares with the undo snapshot.
  void CopyPaperSoon();
  void PaintPaper(const QRegion& region);
  // Through TPaperScreen; where the window cannot take the paper's pixels
  // directly, Qt paints the paper from then on.
  void PutOnScreen(const QRegion& region);
  void PrepareScreenSoon();
  // Runs a pointer handler through the dispatch point, then repaints.
  void Dispatch(const std::function<void()>& handler);
  // Whether the event takes the pointer from a stroke held on the paper.
  bool TakesThePointer(const QObject* watched, const QEvent* event) const;

  std::unique_ptr<TBitmap> picture_;
  std::unique_ptr<TCanvas> canvas_;
  std::unique_ptr<TPaperScreen> screen_;
  int cursor_number_ = 0;
  TSteadyEventTime event_time_;
  bool pen_on_paper_ = false;  // the pen's last event went to the paper
  // A button pressed on the paper and not yet released: the pointer's last
  // event there, for a release that may never come.
  struct THeld {
    TMouseButton Button;
    int X, Y;
    std::uint64_t Timestamp;
    TPointerInfo Pen;  // its pressure and angles
    QElapsedTimer Since;
  };
  std::optional<THeld> held_;
  // A pointer handler runs; a LetGo asked for meanwhile (its error box took
  // the input) waits until it is done.
  bool dispatching_ = false;
  bool let_go_after_ = false;
  std::optional<TSheetView> view_;
  QScrollBar* horizontal_bar_ = nullptr;
  QScrollBar* vertical_bar_ = nullptr;
  QRect placed_;               // the area Place gave
  bool setting_bars_ = false;  // the bars are being set: their moves are ours
  int wheel_zoom_ = 0;         // a partial notch of Ctrl+wheel, in eighths of a degree
};
