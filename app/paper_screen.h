// Puts the paper's pixels straight into the paper's own X window, past Qt's
// backing store. Qt's path copies a whole sheet three times on our side and
// sends it through the socket (with shared memory off, which small strokes
// need); this one sends small areas through the socket straight from the
// paper's pixels and large ones through a shared-memory segment, with one
// copy and no format conversion either way.
#pragma once

#include <QRect>
#include <QRegion>
#include <cstdint>
#include <functional>
#include <memory>

#include "core/bitmap.h"

class QPainter;
class QWidget;
class TSheetView;
struct TViewAids;

class TPaperScreen {
 public:
  // Draws over the sheet in paper coordinates, clipped to the area given.
  using TOverlay = std::function<void(QPainter&, const QRect&)>;

  // The output for the widget's native X window; null where the platform is
  // not X11 or the window's pixels are not 32-bit 0xRRGGBB, and the widget
  // then paints through Qt as any other.
  static std::unique_ptr<TPaperScreen> Create(QWidget* paper);
  ~TPaperScreen();
  // Whether this output is for the widget's current native window.
  bool Shows(const QWidget* paper) const;

  // What of the paper is known to be one colour: all of it outside
  // `Changed` holds `Pixel`.
  struct TKnownFill {
    std::uint32_t Pixel = 0;
    QRegion Changed;
  };

  // Shows `region` of the paper (paper coordinates = window coordinates);
  // what of it lies beyond the paper shows `blank`. With an overlay, each
  // area is composed first and the overlay painted over it. Sent to the
  // server at once; areas through shared memory lie one after the other in
  // it, so that none waits for the server to finish the one before. Without
  // an overlay, what `fill` knows to be one colour the server fills itself.
  void Put(const TBitmap& paper, const QRegion& region, std::uint32_t blank,
           const TOverlay& overlay, const TKnownFill* fill = nullptr);

  // Shows `region` of the paper's window as `view` shows `sheet`: the part
  // over the sheet composed (scaled, with the aids), the surround filled by
  // the server. Large regions go through shared memory, as for Put.
  void PutView(const TSheetView& view, const TBitmap& sheet, const QRegion& region,
               std::uint32_t surround, const TViewAids& aids);

  // Makes ready the shared memory for a paper of this size (the screen's,
  // the largest the paper becomes), so that no put waits for it.
  void Prepare(int width, int height);

  // Whether the server's loss of `area` (an expose of the window) came before
  // the last large put started, which covered it: its pixels are on the
  // screen already. `sequence` is the expose's request sequence number.
  bool PutSince(std::uint32_t sequence, const QRect& area) const;

  // Regions of at least this many pixels go through shared memory.
  static constexpr long kSharedMemoryPixels = 256 * 256;
  static bool IsLarge(const QRegion& region) { return PixelsOf(region) >= kSharedMemoryPixels; }
  // The least rows sent at once of such an area.
  static constexpr int kBandRows = 64;

 private:
  static std::int64_t PixelsOf(const QRegion& region);
  struct TX11;
  TPaperScreen(std::unique_ptr<TX11> x11, const QWidget* paper);
  void PutComposed(const TBitmap& paper, const QRect& area, std::uint32_t blank,
                   const TOverlay& overlay);
  void PutThroughSocket(const std::uint32_t* pixels, int width, int height, QPoint source,
                        const QRect& target);
  bool Reserve(std::size_t bytes);
  void FillOnScreen(const QRegion& region, std::uint32_t pixel);
  bool PutThroughSharedMemory(const TBitmap& paper, const QRect& area, std::uint32_t blank,
                              const TOverlay& overlay);
  // Composes `area` into the segment, rows top..top+rows-1 at a time into
  // the area's pixels (rows before them composed already), then paints over
  // the whole area when there is something to paint; at least `leastBytes`
  // are reserved.
  using TComposeRows = std::function<void(int top, int rows, std::uint32_t* out)>;
  using TPaintOver = std::function<void(std::uint32_t* out)>;
  bool PutAreaThroughSharedMemory(const QRect& area, std::size_t leastBytes,
                                  const TComposeRows& compose, const TPaintOver& over);
  // A large put's region and first request, for the exposes it covers.
  void NoteLargePut(const QRegion& region);

  std::unique_ptr<TX11> x11_;
  class TExposeFilter;
  std::unique_ptr<TExposeFilter> expose_filter_;
  // The last large put: its region, and the sequence number of its first
  // request.
  QRegion last_large_put_;
  std::uint32_t last_large_put_sequence_ = 0;
};
