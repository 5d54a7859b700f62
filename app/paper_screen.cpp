#include "app/paper_screen.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstring>
#include <vector>

#include "app/application.h"
#include "app/paper_view.h"

// Xlib after Qt: its macros (None, Bool, Status ...) would clash with Qt's.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/xcb.h>

struct TPaperScreen::TX11 {
  Display* display = nullptr;
  Window window = 0;
  Visual* visual = nullptr;
  int depth = 0;
  GC gc = nullptr;
  // The shared-memory segment for large areas; none until the first one.
  bool shm_usable = false;
  XShmSegmentInfo shm{};
  std::size_t shm_bytes = 0;
  // The segment is used as a ring: each area is composed after the last
  // one, which the server may still be reading; only when the ring is full
  // does the program wait for the server before writing from the start.
  std::size_t shm_used = 0;  // pixels
  // Composed pixels of a small area with an overlay or a blank part.
  std::vector<std::uint32_t> composed;

  ~TX11() {
    DropSegment();
    if (gc) XFreeGC(display, gc);
  }
  void DropSegment() {
    if (!shm_bytes) return;
    XShmDetach(display, &shm);
    XSync(display, False);  // the server lets go before the memory goes
    shmdt(shm.shmaddr);
    shm_bytes = 0;
    shm_used = 0;
  }
};

namespace {

int shm_failed = 0;
int NoteShmError(Display*, XErrorEvent*) {
  shm_failed = 1;
  return 0;
}

// Whether the server takes 32-bit pixels laid out as the paper's,
// 0x??RRGGBB in a little-endian word, for windows of this visual.
bool PaperLayout(Display* display, const XWindowAttributes& attributes) {
  const Visual* v = attributes.visual;
  if (!v || v->red_mask != 0xFF0000 || v->green_mask != 0xFF00 || v->blue_mask != 0xFF)
    return false;
  if (ImageByteOrder(display) != LSBFirst) return false;
  int count = 0;
  XPixmapFormatValues* formats = XListPixmapFormats(display, &count);
  bool fits = false;
  for (int i = 0; i < count; ++i)
    if (formats[i].depth == attributes.depth) fits = formats[i].bits_per_pixel == 32;
  if (formats) XFree(formats);
  return fits;
}

// Attaches a segment of `bytes` to the server. A server that cannot reach
// this machine's memory (a remote display) refuses it: then false.
bool AttachSegment(Display* display, std::size_t bytes, XShmSegmentInfo& shm) {
  shm = {};
  shm.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (shm.shmid < 0) return false;
  shm.shmaddr = static_cast<char*>(shmat(shm.shmid, nullptr, 0));
  shmctl(shm.shmid, IPC_RMID, nullptr);  // gone once both sides let go
  if (shm.shmaddr == reinterpret_cast<char*>(-1)) return false;
  shm.readOnly = False;  // the probe below reads into it
  // Qt's connection hands the errors of requests without a reply to Qt; a
  // get with a reply brings the attach's failure back to us.
  shm_failed = 0;
  XErrorHandler previous = XSetErrorHandler(NoteShmError);
  XShmAttach(display, &shm);
  const int screen = DefaultScreen(display);
  XImage* probe = XShmCreateImage(display, DefaultVisual(display, screen),
                                  DefaultDepth(display, screen), ZPixmap, shm.shmaddr, &shm, 1, 1);
  const bool read =
      probe && XShmGetImage(display, RootWindow(display, screen), probe, 0, 0, AllPlanes);
  XSync(display, False);
  XSetErrorHandler(previous);
  if (probe) {
    probe->data = nullptr;  // the segment is not the image's to free
    XDestroyImage(probe);
  }
  if (read && !shm_failed) return true;
  shmdt(shm.shmaddr);
  return false;
}

// Row y of `area` as shown: the paper's pixels where it reaches, blank
// elsewhere.
void ComposeRow(std::uint32_t* out, const TBitmap& paper, const QRect& area, int y,
                std::uint32_t blank) {
  const int width = area.width();
  if (y < 0 || y >= paper.Height()) {
    std::fill(out, out + width, blank);
    return;
  }
  const int from = std::clamp(area.left(), 0, paper.Width());
  const int to = std::clamp(area.left() + width, 0, paper.Width());
  std::uint32_t* p = out;
  p = std::fill_n(p, std::max(from - area.left(), 0), blank);
  if (to > from) {
    std::memcpy(p, paper.Row(y) + from, std::size_t(to - from) * sizeof(std::uint32_t));
    p += to - from;
  }
  std::fill(p, out + width, blank);
}

void PaintOverlay(std::uint32_t* pixels, const QRect& area, const TPaperScreen::TOverlay& overlay) {
  if (!overlay) return;
  QImage image(reinterpret_cast<uchar*>(pixels), area.width(), area.height(), area.width() * 4,
               QImage::Format_RGB32);
  QPainter painter(&image);
  painter.translate(-area.topLeft());
  painter.setClipRect(area);
  overlay(painter, area);
}

// The paper's window and the native windows Qt made between it and the main
// window are no top-level windows: they lose the title, class and process id
// Qt gives every window, which window managers and tools look top-level
// windows up by.
void ForgetTopLevelProperties(Display* display, QWidget* paper) {
  const char* names[] = {"_NET_WM_PID", "WM_NAME", "_NET_WM_NAME", "WM_CLASS"};
  for (QWidget* w = paper; w && !w->isWindow(); w = w->parentWidget()) {
    if (!w->internalWinId()) continue;
    for (const char* name : names)
      XDeleteProperty(display, static_cast<Window>(w->internalWinId()),
                      XInternAtom(display, name, False));
  }
}

}  // namespace

std::unique_ptr<TPaperScreen> TPaperScreen::Create(QWidget* paper) {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
  auto* x11App = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (!x11App || !x11App->display()) return nullptr;
  auto x11 = std::make_unique<TX11>();
  x11->display = x11App->display();
  x11->window = static_cast<Window>(paper->winId());
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(x11->display, x11->window, &attributes)) return nullptr;
  if (!PaperLayout(x11->display, attributes)) return nullptr;
  x11->visual = attributes.visual;
  x11->depth = attributes.depth;
  XGCValues values;
  values.graphics_exposures = False;
  x11->gc = XCreateGC(x11->display, x11->window, GCGraphicsExposures, &values);
  x11->shm_usable = XShmQueryExtension(x11->display);
  ForgetTopLevelProperties(x11->display, paper);
  return std::unique_ptr<TPaperScreen>(new TPaperScreen(std::move(x11), paper));
}

// Drops the server's exposes of the paper window whose area a put that
// came after them has shown already. A window that grows is exposed in its
// new part, and the resize shows the whole paper at once: without this the
// largest area there is would go to the screen twice.
class TPaperScreen::TExposeFilter : public QAbstractNativeEventFilter {
 public:
  TExposeFilter(const TPaperScreen& screen, const QWidget* paper) : screen_(screen), paper_(paper) {
    qApp->installNativeEventFilter(this);
  }
  ~TExposeFilter() override { qApp->removeNativeEventFilter(this); }

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    bool drop = false;
    if (type == "xcb_generic_event_t")
      RunHandler([&] { drop = Drop(static_cast<const xcb_generic_event_t*>(message)); });
    return drop;
  }

 private:
  bool Drop(const xcb_generic_event_t* event) {
    if ((event->response_type & 0x7F) != XCB_EXPOSE) return false;
    auto* expose = reinterpret_cast<const xcb_expose_event_t*>(event);
    if (expose->window != screen_.x11_->window) return false;
    // Only for a window Qt knows is shown: its first expose shows it.
    const QWindow* window = paper_->windowHandle();
    const bool shown = window && window->isExposed();
    const bool fresh =
        shown && screen_.PutSince(event->full_sequence,
                                  QRect(expose->x, expose->y, expose->width, expose->height));
    // Exposes come in a series whose last one (count 0) has Qt paint what
    // the series lost: it goes through whenever an earlier one did.
    if (expose->count > 0) {
      if (!fresh) passed_ = true;
      return fresh;
    }
    const bool drop = fresh && !passed_;
    passed_ = false;
    return drop;
  }

  const TPaperScreen& screen_;
  const QWidget* paper_;
  bool passed_ = false;  // an expose of the current series went to Qt
};

TPaperScreen::TPaperScreen(std::unique_ptr<TX11> x11, const QWidget* paper)
    : x11_(std::move(x11)), expose_filter_(std::make_unique<TExposeFilter>(*this, paper)) {}
TPaperScreen::~TPaperScreen() = default;

bool TPaperScreen::PutSince(std::uint32_t sequence, const QRect& area) const {
  if (last_large_put_.isEmpty()) return false;
  // Sequence numbers wrap: the sign of the difference tells which came first.
  const bool before = std::int32_t(sequence - last_large_put_sequence_) < 0;
  return before && QRegion(area).subtracted(last_large_put_).isEmpty();
}

bool TPaperScreen::Shows(const QWidget* paper) const {
  return paper->internalWinId() == static_cast<WId>(x11_->window);
}

std::int64_t TPaperScreen::PixelsOf(const QRegion& region) {
  std::int64_t total = 0;
  for (const QRect& area : region) total += std::int64_t(area.width()) * area.height();
  return total;
}

void TPaperScreen::Put(const TBitmap& paper, const QRegion& region, std::uint32_t blank,
                       const TOverlay& overlay, const TKnownFill* fill) {
  const QRect whole(0, 0, paper.Width(), paper.Height());
  const std::int64_t total = PixelsOf(region);
  const bool largeRegion = total >= kSharedMemoryPixels;
  if (largeRegion) NoteLargePut(region);
  // One colour over a large part (a white sheet, the area a window gained)
  // costs the server one fill, and nothing to send or compose.
  QRegion rest = region;
  if (fill && !overlay && largeRegion) {
    const QRegion solid = (region & whole) - fill->Changed;
    if (PixelsOf(solid) * 4 >= total) {
      FillOnScreen(solid, fill->Pixel);
      rest -= solid;
    }
  }
  // A large region goes through shared memory whole, its small areas too:
  // through the socket the server would copy them twice while it copies
  // the large ones.
  const bool large = IsLarge(rest);
  for (const QRect& area : rest) {
    if (area.isEmpty()) continue;
    if (large && PutThroughSharedMemory(paper, area, blank, overlay)) continue;
    if (!overlay && whole.contains(area))
      // Straight from the paper's pixels.
      PutThroughSocket(paper.Pixels(), paper.Width(), paper.Height(), area.topLeft(), area);
    else
      PutComposed(paper, area, blank, overlay);
  }
  XFlush(x11_->display);
}

void TPaperScreen::NoteLargePut(const QRegion& region) {
  // Xlib learns the connection's sequence number from Qt's requests only
  // when it sends one itself: a no-op brings its count up to date.
  XNoOp(x11_->display);
  last_large_put_ = region;
  last_large_put_sequence_ = std::uint32_t(NextRequest(x11_->display));
}

void TPaperScreen::PutView(const TSheetView& view, const TBitmap& sheet, const QRegion& region,
                           std::uint32_t surround, const TViewAids& aids) {
  if (IsLarge(region)) NoteLargePut(region);
  const TRect on = view.SheetOnWindow();
  const QRegion inside = region & QRect(on.Left, on.Top, on.Width(), on.Height());
  FillOnScreen(region - inside, surround);
  const bool large = IsLarge(inside);
  const std::size_t viewBytes =
      std::size_t(view.ViewportWidth()) * std::size_t(view.ViewportHeight()) * 4;
  for (const QRect& area : inside) {
    if (area.isEmpty()) continue;
    TViewComposer composer(view, sheet, area, surround, aids);
    const TComposeRows compose = [&](int top, int rows, std::uint32_t* out) {
      composer.Rows(top, rows, out);
    };
    const TPaintOver over = [&](std::uint32_t* out) { composer.Over(out); };
    if (large && PutAreaThroughSharedMemory(area, viewBytes, compose,
                                            composer.HasOver() ? over : TPaintOver()))
      continue;
    std::vector<std::uint32_t>& out = x11_->composed;
    out.resize(std::size_t(area.width()) * area.height());
    composer.Rows(0, area.height(), out.data());
    composer.Over(out.data());
    PutThroughSocket(out.data(), area.width(), area.height(), {0, 0}, area);
  }
  XFlush(x11_->display);
}

void TPaperScreen::FillOnScreen(const QRegion& region, std::uint32_t pixel) {
  TX11& x = *x11_;
  std::vector<XRectangle> rects;
  for (const QRect& r : region)
    rects.push_back({short(r.x()), short(r.y()), static_cast<unsigned short>(r.width()),
                     static_cast<unsigned short>(r.height())});
  if (rects.empty()) return;
  XSetForeground(x.display, x.gc, pixel);
  XFillRectangles(x.display, x.window, x.gc, rects.data(), int(rects.size()));
}

void TPaperScreen::PutComposed(const TBitmap& paper, const QRect& area, std::uint32_t blank,
                               const TOverlay& overlay) {
  std::vector<std::uint32_t>& out = x11_->composed;
  out.resize(std::size_t(area.width()) * area.height());
  for (int y = 0; y < area.height(); ++y)
    ComposeRow(out.data() + std::size_t(y) * area.width(), paper, area, area.top() + y, blank);
  PaintOverlay(out.data(), area, overlay);
  PutThroughSocket(out.data(), area.width(), area.height(), {0, 0}, area);
}

// Xlib sends the rows of `target`'s size from `source` of a picture of
// `width` x `height` pixels to `target` of the window.
void TPaperScreen::PutThroughSocket(const std::uint32_t* pixels, int width, int height,
                                    QPoint source, const QRect& target) {
  TX11& x = *x11_;
  XImage* image = XCreateImage(x.display, x.visual, x.depth, ZPixmap, 0,
                               const_cast<char*>(reinterpret_cast<const char*>(pixels)), width,
                               height, 32, width * 4);
  if (!image) return;
  XPutImage(x.display, x.window, x.gc, image, source.x(), source.y(), target.left(), target.top(),
            target.width(), target.height());
  image->data = nullptr;  // the pixels are not the image's to free
  XDestroyImage(image);
}

bool TPaperScreen::Reserve(std::size_t bytes) {
  TX11& x = *x11_;
  if (!x.shm_usable) return false;
  if (bytes <= x.shm_bytes) return true;
  x.DropSegment();
  if (!AttachSegment(x.display, bytes, x.shm)) {
    x.shm_usable = false;  // the socket carries everything from now on
    return false;
  }
  // Touched now, so that no put pays for the pages' first use.
  std::memset(x.shm.shmaddr, 0xFF, bytes);
  x.shm_bytes = bytes;
  return true;
}

void TPaperScreen::Prepare(int width, int height) {
  TX11& x = *x11_;
  if (width <= 0 || height <= 0) return;
  if (!Reserve(std::size_t(width) * std::size_t(height) * 4)) return;
  // The server maps the segment's pages on its side only as it first reads
  // them: the first whole-sheet put would wait for that (tens of ms at 4K).
  // It writes the whole segment once now, from the screen, instead (in the
  // root window's own format, which a get must match).
  const int screen = DefaultScreen(x.display);
  XImage* image =
      XShmCreateImage(x.display, DefaultVisual(x.display, screen), DefaultDepth(x.display, screen),
                      ZPixmap, x.shm.shmaddr, &x.shm, width, height);
  if (!image) return;
  if (std::size_t(image->bytes_per_line) * std::size_t(height) <= x.shm_bytes)
    XShmGetImage(x.display, RootWindow(x.display, screen), image, 0, 0, AllPlanes);
  image->data = nullptr;
  XDestroyImage(image);
}

bool TPaperScreen::PutThroughSharedMemory(const TBitmap& paper, const QRect& area,
                                          std::uint32_t blank, const TOverlay& overlay) {
  const std::size_t paperBytes = std::size_t(paper.Width()) * paper.Height() * 4;
  const TComposeRows compose = [&](int top, int rows, std::uint32_t* out) {
    for (int y = top; y < top + rows; ++y)
      ComposeRow(out + std::size_t(y) * area.width(), paper, area, area.top() + y, blank);
  };
  const TPaintOver over = [&](std::uint32_t* out) { PaintOverlay(out, area, overlay); };
  return PutAreaThroughSharedMemory(area, paperBytes, compose, overlay ? over : TPaintOver());
}

bool TPaperScreen::PutAreaThroughSharedMemory(const QRect& area, std::size_t leastBytes,
                                              const TComposeRows& compose, const TPaintOver& over) {
  TX11& x = *x11_;
  // As large as the paper (the view) at least: later areas fit, until the
  // window grows.
  const std::size_t pixels = std::size_t(area.width()) * area.height();
  if (!Reserve(pixels * 4 > x.shm_bytes ? std::max(pixels * 4, leastBytes) : pixels * 4))
    return false;
  if ((x.shm_used + pixels) * 4 > x.shm_bytes) {
    XSync(x.display, False);  // the server has read every earlier area
    x.shm_used = 0;
  }
  auto* out = reinterpret_cast<std::uint32_t*>(x.shm.shmaddr) + x.shm_used;
  XImage* image =
      XShmCreateImage(x.display, x.visual, x.depth, ZPixmap, reinterpret_cast<char*>(out), &x.shm,
                      area.width(), area.height());
  if (!image) return false;
  // Without anything painted over it the area goes in bands, each sent once
  // composed: the server copies one band to the screen while the next is
  // composed.
  const int band = over ? area.height() : std::max(kBandRows, (area.height() + 3) / 4);
  for (int top = 0; top < area.height(); top += band) {
    const int rows = std::min(band, area.height() - top);
    compose(top, rows, out);
    if (over) over(out);
    XShmPutImage(x.display, x.window, x.gc, image, 0, top, area.left(), area.top() + top,
                 area.width(), rows, False);
    XFlush(x.display);
  }
  image->data = nullptr;
  XDestroyImage(image);
  x.shm_used += pixels;
  return true;
}
