// Input-to-pixel latency of a drawing window under an X server with no
// compositor (Xvfb): the time from a pointer movement sent through XTEST to
// the moment the new stroke segment shows in the screen's pixels.
//
//   ink_latency probe X Y MOVES [STEP] [COLS]
//       holds button 1 down at root position (X, Y) and walks the pointer in
//       rows of COLS moves of STEP pixels, back and forth, one row below the
//       other. After each move it reads a small box on the new segment, near
//       its end, from the root window until a pixel there changes.
//       Prints "first_us F median_us M p90_us P max_us X n N misses K", F
//       the first segment's latency (where the press's cost shows), "-" when
//       the first move was missed.
//   ink_latency floor
//       a bare Xlib window that draws a line for each motion event: what the
//       X server and the probe cost by themselves. Prints "ready" once mapped.
//   ink_latency sheet X Y W H ROUNDS
//       whole-sheet changes of a drawing program whose paper lies at root
//       position (X, Y), W x H: each round draws one stroke over the whole
//       paper, then presses Ctrl+Z (Undo), draws it again, then presses
//       Ctrl+N (New), and times each key from the press to the moment boxes
//       spread over the stroke, the last one at the paper's bottom, have all
//       changed on the screen. Prints a line per key, as the probe does.
//   ink_latency view X Y W H ROUNDS
//       a drawing program whose paper (at root position (X, Y), W x H) shows
//       a zoomed-in sheet: one stroke over the whole paper, then each round
//       a wheel notch down and up (a scroll) and, with Ctrl held, down and
//       up (a zoom out and in about the pointer), each timed until boxes
//       spread over the stroke, the last one at the paper's bottom, have
//       changed on the screen (all of them for a scroll, half for a zoom,
//       which may leave ink near the pointer in place). Prints a line for
//       the scrolls and the zooms.
//   ink_latency history X Y W H STROKES
//       a drawing program with a many-step undo whose paper shows the area
//       at root position (X, Y), W x H: STROKES short strokes, one in each
//       cell of a grid over the area, then Ctrl+Z as many times, each timed
//       until the last stroke still drawn is gone from the screen, then
//       Ctrl+Y as many times, each timed until the next stroke is back.
//       Prints a line for the undos and the redos.
//   ink_latency put W H ROUNDS
//       a bare Xlib client showing a whole W x H sheet: XPutImage through the
//       socket and XShmPutImage, each followed by XSync, alternating black
//       and white sheets; then the shared-memory put again, timed as the
//       whole-sheet changes are, until boxes spread over the window have all
//       changed on the screen ("xshmseen"). Prints a line per kind.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double MicrosecondsSince(Clock::time_point t0) {
  return std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
}

// The pixels of a square box of the root window, as the server holds them.
class ScreenBox {
 public:
  ScreenBox(Display* display, int cx, int cy, int half)
      : display_(display), x_(cx - half), y_(cy - half), side_(2 * half + 1) {}
  std::string Read() const {
    XImage* image =
        XGetImage(display_, DefaultRootWindow(display_), x_, y_, side_, side_, AllPlanes, ZPixmap);
    if (!image) return {};
    std::string pixels(image->data,
                       static_cast<std::size_t>(image->bytes_per_line) * image->height);
    XDestroyImage(image);
    return pixels;
  }

 private:
  Display* display_;
  int x_, y_, side_;
};

void PrintSummary(const char* label, std::vector<double> latencies, int misses) {
  std::sort(latencies.begin(), latencies.end());
  const std::size_t n = latencies.size();
  if (n == 0) {
    std::printf("%smedian_us - p90_us - max_us - n 0 misses %d\n", label, misses);
    return;
  }
  std::printf("%smedian_us %.0f p90_us %.0f max_us %.0f n %zu misses %d\n", label, latencies[n / 2],
              latencies[n * 9 / 10], latencies[n - 1], n, misses);
}

Display* OpenDisplayWithXTest() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "ink_latency: cannot open the display\n");
    return nullptr;
  }
  int ev, err, major, minor;
  if (!XTestQueryExtension(display, &ev, &err, &major, &minor)) {
    std::fprintf(stderr, "ink_latency: the X server has no XTEST\n");
    XCloseDisplay(display);
    return nullptr;
  }
  return display;
}

int Probe(int x, int y, int moves, int step, int cols) {
  Display* display = OpenDisplayWithXTest();
  if (!display) return 2;
  const double timeoutUs = 250000;
  const auto settle = [&] {
    XSync(display, False);
    usleep(40000);
  };
  XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
  settle();
  XTestFakeButtonEvent(display, 1, True, CurrentTime);
  settle();

  std::vector<double> latencies;
  double firstLatency = -1;
  int misses = 0, dir = 1, col = 0;
  for (int i = 0; i < moves; ++i) {
    int nx = x, ny = y;
    if (col == cols) {
      ny += step;  // down to the next row, which runs the other way
      col = 0;
      dir = -dir;
    } else {
      nx += dir * step;
      ++col;
    }
    // Four fifths along the segment: past the round end of the previous one.
    const ScreenBox box(display, (x + 4 * nx) / 5, (y + 4 * ny) / 5, 2);
    const std::string before = box.Read();
    const auto t0 = Clock::now();
    XTestFakeMotionEvent(display, -1, nx, ny, CurrentTime);
    XFlush(display);
    double latency = -1;
    while (MicrosecondsSince(t0) < timeoutUs) {
      if (box.Read() != before) {
        latency = MicrosecondsSince(t0);
        break;
      }
    }
    if (i == 0) firstLatency = latency;
    if (latency < 0)
      ++misses;
    else
      latencies.push_back(latency);
    x = nx, y = ny;
    usleep(15000);  // the program goes idle: every move is timed on its own
  }
  XTestFakeButtonEvent(display, 1, False, CurrentTime);
  XSync(display, False);
  XCloseDisplay(display);

  if (latencies.empty()) {
    std::printf("no ink seen in %d moves\n", moves);
    return 1;
  }
  char label[64];
  if (firstLatency < 0)
    std::snprintf(label, sizeof label, "first_us - ");
  else
    std::snprintf(label, sizeof label, "first_us %.0f ", firstLatency);
  PrintSummary(label, latencies, misses);
  return 0;
}

// Waits until every box shows something other than `before`; the time in
// microseconds since t0, or -1 after the timeout.
double WaitForChange(const std::vector<ScreenBox>& boxes, const std::vector<std::string>& before,
                     Clock::time_point t0, double timeoutUs) {
  std::vector<bool> changed(boxes.size(), false);
  std::size_t left = boxes.size();
  while (MicrosecondsSince(t0) < timeoutUs) {
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      if (!changed[i] && boxes[i].Read() != before[i]) {
        changed[i] = true;
        --left;
      }
    }
    if (left == 0) return MicrosecondsSince(t0);
  }
  return -1;
}

// Waits until the last box (at the paper's bottom, which a whole-paper put
// reaches last) and half of the others show something other than
// `before`: a zoom about a point may leave the ink near it where it was.
double WaitForMostChanged(const std::vector<ScreenBox>& boxes,
                          const std::vector<std::string>& before, Clock::time_point t0,
                          double timeoutUs) {
  std::vector<bool> changed(boxes.size(), false);
  std::size_t count = 0;
  while (MicrosecondsSince(t0) < timeoutUs) {
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      if (!changed[i] && boxes[i].Read() != before[i]) {
        changed[i] = true;
        ++count;
      }
    }
    if (changed.back() && count * 2 >= boxes.size()) return MicrosecondsSince(t0);
  }
  return -1;
}

// Waits until every box shows `expected` again; as WaitForChange.
double WaitForSame(const std::vector<ScreenBox>& boxes, const std::vector<std::string>& expected,
                   Clock::time_point t0, double timeoutUs) {
  while (MicrosecondsSince(t0) < timeoutUs) {
    std::size_t same = 0;
    for (std::size_t i = 0; i < boxes.size(); ++i) same += boxes[i].Read() == expected[i];
    if (same == boxes.size()) return MicrosecondsSince(t0);
  }
  return -1;
}

std::vector<std::string> ReadAll(const std::vector<ScreenBox>& boxes) {
  std::vector<std::string> pixels;
  for (const ScreenBox& box : boxes) pixels.push_back(box.Read());
  return pixels;
}

// One stroke over the whole paper: rows from left to right and back, from
// near the top to near the bottom. Returns boxes on its segments, the last
// on its final row.
std::vector<ScreenBox> StrokeOverPaper(Display* display, int x, int y, int w, int h) {
  const int margin = 12, rows = 6, cols = 6;
  const int left = x + margin, right = x + w - margin, top = y + margin, bottom = y + h - margin;
  std::vector<std::pair<int, int>> points;
  for (int r = 0; r <= rows; ++r) {
    const int py = top + (bottom - top) * r / rows;
    for (int c = 0; c <= cols; ++c) {
      const int cc = r % 2 ? cols - c : c;
      points.emplace_back(left + (right - left) * cc / cols, py);
    }
  }
  XTestFakeMotionEvent(display, -1, points[0].first, points[0].second, CurrentTime);
  XSync(display, False);
  usleep(30000);
  XTestFakeButtonEvent(display, 1, True, CurrentTime);
  XSync(display, False);
  usleep(30000);
  std::vector<ScreenBox> boxes;
  for (std::size_t i = 1; i < points.size(); ++i) {
    XTestFakeMotionEvent(display, -1, points[i].first, points[i].second, CurrentTime);
    XSync(display, False);
    usleep(8000);
    // The middle of every third horizontal segment and of the last one.
    if (points[i].second == points[i - 1].second && (i % 3 == 0 || i + 1 == points.size()))
      boxes.emplace_back(display, (points[i].first + points[i - 1].first) / 2, points[i].second, 1);
  }
  XTestFakeButtonEvent(display, 1, False, CurrentTime);
  XSync(display, False);
  usleep(400000);  // the stroke and any tail are on the screen
  return boxes;
}

void PressKey(Display* display, KeySym modifier, KeySym key) {
  const KeyCode mod = XKeysymToKeycode(display, modifier), code = XKeysymToKeycode(display, key);
  XTestFakeKeyEvent(display, mod, True, CurrentTime);
  XTestFakeKeyEvent(display, code, True, CurrentTime);
  XTestFakeKeyEvent(display, code, False, CurrentTime);
  XTestFakeKeyEvent(display, mod, False, CurrentTime);
}

// A grey window over the given area, past any window manager, mapped.
Window CoverWindow(Display* display, int x, int y, int w, int h) {
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  attributes.background_pixel = 0x808080;
  const Window window = XCreateWindow(display, DefaultRootWindow(display), x, y, unsigned(w),
                                      unsigned(h), 0, CopyFromParent, InputOutput, CopyFromParent,
                                      CWOverrideRedirect | CWBackPixel, &attributes);
  XMapRaised(display, window);
  XSync(display, False);
  return window;
}

int Sheet(int x, int y, int w, int h, int rounds) {
  Display* display = OpenDisplayWithXTest();
  if (!display) return 2;
  const double timeoutUs = 2000000;
  std::vector<double> undo, clear, expose;
  int undoMisses = 0, clearMisses = 0, exposeMisses = 0;
  // A blank sheet first: what was drawn before would stay through an Undo.
  XTestFakeMotionEvent(display, -1, x + w / 2, y + h / 2, CurrentTime);
  PressKey(display, XK_Control_L, XK_n);
  XSync(display, False);
  usleep(300000);
  for (int round = 0; round < rounds; ++round) {
    for (const KeySym key : {XK_z, XK_n}) {
      const std::vector<ScreenBox> boxes = StrokeOverPaper(display, x, y, w, h);
      const std::vector<std::string> before = ReadAll(boxes);
      const auto t0 = Clock::now();
      PressKey(display, XK_Control_L, key);
      XFlush(display);
      const double latency = WaitForChange(boxes, before, t0, timeoutUs);
      std::vector<double>& into = key == XK_z ? undo : clear;
      int& misses = key == XK_z ? undoMisses : clearMisses;
      if (latency < 0)
        ++misses;
      else
        into.push_back(latency);
      usleep(200000);
    }
    // A window over the whole paper goes away: timed until the stroke under
    // it is back on the screen. Then a blank sheet for the next round.
    const std::vector<ScreenBox> boxes = StrokeOverPaper(display, x, y, w, h);
    const std::vector<std::string> inked = ReadAll(boxes);
    const Window cover = CoverWindow(display, x, y, w, h);
    double latency = WaitForChange(boxes, inked, Clock::now(), timeoutUs);
    if (latency >= 0) {
      const auto t0 = Clock::now();
      XDestroyWindow(display, cover);
      XFlush(display);
      latency = WaitForSame(boxes, inked, t0, timeoutUs);
    } else {
      XDestroyWindow(display, cover);
    }
    if (latency < 0)
      ++exposeMisses;
    else
      expose.push_back(latency);
    usleep(200000);
    PressKey(display, XK_Control_L, XK_n);
    XSync(display, False);
    usleep(300000);
  }
  XCloseDisplay(display);
  PrintSummary("undo ", undo, undoMisses);
  PrintSummary("new  ", clear, clearMisses);
  PrintSummary("expose ", expose, exposeMisses);
  return undo.empty() || clear.empty() || expose.empty() ? 1 : 0;
}

// Many steps of undo and redo: `count` short strokes in the cells of a grid
// over the area, then each undone and each redone, timed until the screen
// shows the stroke gone (back).
int History(int x, int y, int w, int h, int count) {
  Display* display = OpenDisplayWithXTest();
  if (!display) return 2;
  const double timeoutUs = 2000000;
  int cols = 1;
  while (cols * cols < count) ++cols;
  const int rows = (count + cols - 1) / cols;
  const int cellW = w / cols, cellH = h / rows;
  // A blank sheet first, with no steps of its own.
  XTestFakeMotionEvent(display, -1, x + w / 2, y + h / 2, CurrentTime);
  PressKey(display, XK_Control_L, XK_n);
  XSync(display, False);
  usleep(300000);
  std::vector<ScreenBox> boxes;
  std::vector<std::string> blank, inked;
  for (int i = 0; i < count; ++i) {
    // A stroke across the middle of its cell, in three moves.
    const int cy = y + (i / cols) * cellH + cellH / 2;
    const int left = x + (i % cols) * cellW + cellW / 6, span = cellW * 2 / 3;
    boxes.emplace_back(display, left + span / 2, cy, 1);
    blank.push_back(boxes.back().Read());
    XTestFakeMotionEvent(display, -1, left, cy, CurrentTime);
    XSync(display, False);
    usleep(10000);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XSync(display, False);
    usleep(10000);
    for (int m = 1; m <= 3; ++m) {
      XTestFakeMotionEvent(display, -1, left + span * m / 3, cy, CurrentTime);
      XSync(display, False);
      usleep(8000);
    }
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XSync(display, False);
    usleep(30000);
  }
  usleep(400000);  // every stroke and its tail on the screen
  for (const ScreenBox& box : boxes) inked.push_back(box.Read());
  std::vector<double> undo, redo;
  int undoMisses = 0, redoMisses = 0;
  const auto step = [&](KeySym key, std::size_t i, bool back, std::vector<double>& into,
                        int& misses) {
    const std::string& shows = back ? blank[i] : inked[i];
    if (blank[i] == inked[i]) {  // no ink seen there: nothing to time
      ++misses;
      PressKey(display, XK_Control_L, key);
      XSync(display, False);
      usleep(20000);
      return;
    }
    const ScreenBox& box = boxes[i];
    const auto t0 = Clock::now();
    PressKey(display, XK_Control_L, key);
    XFlush(display);
    const double latency = WaitForSame({box}, {shows}, t0, timeoutUs);
    if (latency < 0)
      ++misses;
    else
      into.push_back(latency);
    usleep(20000);
  };
  for (std::size_t i = boxes.size(); i-- > 0;) step(XK_z, i, true, undo, undoMisses);
  for (std::size_t i = 0; i < boxes.size(); ++i) step(XK_y, i, false, redo, redoMisses);
  XCloseDisplay(display);
  PrintSummary("undo ", undo, undoMisses);
  PrintSummary("redo ", redo, redoMisses);
  return undo.empty() || redo.empty() ? 1 : 0;
}

void Wheel(Display* display, unsigned button, bool control) {
  const KeyCode ctrl = XKeysymToKeycode(display, XK_Control_L);
  if (control) XTestFakeKeyEvent(display, ctrl, True, CurrentTime);
  XTestFakeButtonEvent(display, button, True, CurrentTime);
  XTestFakeButtonEvent(display, button, False, CurrentTime);
  if (control) XTestFakeKeyEvent(display, ctrl, False, CurrentTime);
}

int View(int x, int y, int w, int h, int rounds) {
  Display* display = OpenDisplayWithXTest();
  if (!display) return 2;
  const double timeoutUs = 2000000;
  std::vector<double> scroll, zoom;
  int scrollMisses = 0, zoomMisses = 0;
  const std::vector<ScreenBox> boxes = StrokeOverPaper(display, x, y, w, h);
  XTestFakeMotionEvent(display, -1, x + w / 2, y + h / 2, CurrentTime);
  XSync(display, False);
  usleep(100000);
  for (int round = 0; round < rounds; ++round) {
    for (const bool control : {false, true}) {
      for (const unsigned button : {5u, 4u}) {
        const std::vector<std::string> before = ReadAll(boxes);
        const auto t0 = Clock::now();
        Wheel(display, button, control);
        XFlush(display);
        const double latency = control ? WaitForMostChanged(boxes, before, t0, timeoutUs)
                                       : WaitForChange(boxes, before, t0, timeoutUs);
        if (latency < 0)
          ++(control ? zoomMisses : scrollMisses);
        else
          (control ? zoom : scroll).push_back(latency);
        usleep(200000);
      }
    }
  }
  XCloseDisplay(display);
  PrintSummary("scroll ", scroll, scrollMisses);
  PrintSummary("zoom ", zoom, zoomMisses);
  return scroll.empty() || zoom.empty() ? 1 : 0;
}

// The first maximise: the top-level `window` grows to w x h (no window
// manager runs), timed until the screen pixel (x, y), on the paper near its
// new far corner, shows white paper.
int Grow(Window window, int w, int h, int x, int y) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return 2;
  auto white = [&] {
    XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return false;
    const bool is = (XGetPixel(image, 0, 0) & 0xFFFFFF) == 0xFFFFFF;
    XDestroyImage(image);
    return is;
  };
  if (white()) {
    std::fprintf(stderr, "ink_latency: the pixel is white before the window grows\n");
    XCloseDisplay(display);
    return 2;
  }
  const auto t0 = Clock::now();
  XResizeWindow(display, window, unsigned(w), unsigned(h));
  XFlush(display);
  double latency = -1;
  while (MicrosecondsSince(t0) < 5000000) {
    if (white()) {
      latency = MicrosecondsSince(t0);
      break;
    }
  }
  XCloseDisplay(display);
  std::vector<double> latencies;
  if (latency >= 0) latencies.push_back(latency);
  PrintSummary("grow ", latencies, latency < 0);
  return latency < 0 ? 1 : 0;
}

// A bare client's whole-sheet put: the cost any X client pays to show one.
int Put(int w, int h, int rounds) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return 2;
  const int screen = DefaultScreen(display);
  Visual* visual = DefaultVisual(display, screen);
  const int depth = DefaultDepth(display, screen);
  const Window window =
      XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, w, h, 0,
                          BlackPixel(display, screen), WhitePixel(display, screen));
  XSelectInput(display, window, ExposureMask);
  XMapWindow(display, window);
  for (XEvent e;;) {
    XNextEvent(display, &e);
    if (e.type == Expose) break;
  }
  const GC gc = XCreateGC(display, window, 0, nullptr);
  const std::size_t bytes = std::size_t(w) * h * 4;

  std::vector<char> plain(bytes);
  XImage* image = XCreateImage(display, visual, depth, ZPixmap, 0, plain.data(), w, h, 32, 0);
  std::vector<double> socket;
  for (int i = 0; i <= rounds; ++i) {  // the first one warms up
    std::memset(plain.data(), i % 2 ? 0xFF : 0x00, bytes);
    const auto t0 = Clock::now();
    XPutImage(display, window, gc, image, 0, 0, 0, 0, w, h);
    XSync(display, False);
    if (i > 0) socket.push_back(MicrosecondsSince(t0));
  }
  image->data = nullptr;
  XDestroyImage(image);

  std::vector<double> shared, seen;
  XShmSegmentInfo info{};
  XImage* shmImage = XShmQueryExtension(display)
                         ? XShmCreateImage(display, visual, depth, ZPixmap, nullptr, &info, w, h)
                         : nullptr;
  if (shmImage) {
    info.shmid = shmget(IPC_PRIVATE, std::size_t(shmImage->bytes_per_line) * h, IPC_CREAT | 0600);
    info.shmaddr = shmImage->data = static_cast<char*>(shmat(info.shmid, nullptr, 0));
    info.readOnly = False;
    XShmAttach(display, &info);
    XSync(display, False);
    shmctl(info.shmid, IPC_RMID, nullptr);
    for (int i = 0; i <= rounds; ++i) {
      std::memset(shmImage->data, i % 2 ? 0xFF : 0x00, std::size_t(shmImage->bytes_per_line) * h);
      const auto t0 = Clock::now();
      XShmPutImage(display, window, gc, shmImage, 0, 0, 0, 0, w, h, False);
      XSync(display, False);
      if (i > 0) shared.push_back(MicrosecondsSince(t0));
    }
    // The same puts timed as a program's whole-sheet changes are: until
    // boxes spread over the window, the last at its bottom, have all
    // changed on the screen, read as the probe reads them.
    std::vector<ScreenBox> boxes;
    for (int r = 0; r < 7; ++r)
      for (int c = 0; c < 2; ++c)
        boxes.emplace_back(display, w * (1 + 2 * c) / 4, 12 + (h - 24) * r / 6, 1);
    for (int i = 0; i <= rounds; ++i) {
      std::memset(shmImage->data, i % 2 ? 0xFF : 0x00, std::size_t(shmImage->bytes_per_line) * h);
      const std::vector<std::string> before = ReadAll(boxes);
      const auto t0 = Clock::now();
      XShmPutImage(display, window, gc, shmImage, 0, 0, 0, 0, w, h, False);
      XFlush(display);
      const double latency = WaitForChange(boxes, before, t0, 2000000);
      if (i > 0 && latency >= 0) seen.push_back(latency);
      XSync(display, False);
    }
    XShmDetach(display, &info);
    shmdt(info.shmaddr);
  }
  PrintSummary("xputimage ", socket, 0);
  PrintSummary("xshmputimage ", shared, shmImage ? 0 : rounds);
  PrintSummary("xshmseen ", seen, shmImage ? 0 : rounds);
  XCloseDisplay(display);
  return 0;
}

int Floor() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return 2;
  const int screen = DefaultScreen(display);
  const Window window =
      XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, 800, 600, 0,
                          BlackPixel(display, screen), WhitePixel(display, screen));
  const long pid = getpid();  // so that the harness finds the window by process
  XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
  XStoreName(display, window, "ink_latency floor");
  XSelectInput(display, window, ExposureMask | ButtonPressMask | ButtonMotionMask);
  XMapWindow(display, window);
  const GC gc = XCreateGC(display, window, 0, nullptr);
  XSetForeground(display, gc, BlackPixel(display, screen));
  XSetLineAttributes(display, gc, 5, LineSolid, CapRound, JoinRound);
  int lastX = 0, lastY = 0;
  bool ready = false;
  for (;;) {
    XEvent e;
    XNextEvent(display, &e);
    if (e.type == Expose && !ready) {
      ready = true;
      std::printf("ready\n");
      std::fflush(stdout);
    } else if (e.type == ButtonPress) {
      lastX = e.xbutton.x, lastY = e.xbutton.y;
    } else if (e.type == MotionNotify) {
      XDrawLine(display, window, gc, lastX, lastY, e.xmotion.x, e.xmotion.y);
      lastX = e.xmotion.x, lastY = e.xmotion.y;
      XFlush(display);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && !std::strcmp(argv[1], "floor")) return Floor();
  if (argc == 7 && !std::strcmp(argv[1], "sheet"))
    return Sheet(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]),
                 std::atoi(argv[6]));
  if (argc == 7 && !std::strcmp(argv[1], "view"))
    return View(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]),
                std::atoi(argv[6]));
  if (argc == 7 && !std::strcmp(argv[1], "history"))
    return History(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]),
                   std::atoi(argv[6]));
  if (argc == 7 && !std::strcmp(argv[1], "grow"))
    return Grow(Window(std::strtoul(argv[2], nullptr, 0)), std::atoi(argv[3]), std::atoi(argv[4]),
                std::atoi(argv[5]), std::atoi(argv[6]));
  if (argc == 5 && !std::strcmp(argv[1], "put"))
    return Put(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]));
  if (argc >= 5 && !std::strcmp(argv[1], "probe")) {
    const int step = argc > 5 ? std::atoi(argv[5]) : 20;
    const int cols = argc > 6 ? std::atoi(argv[6]) : 8;
    return Probe(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), step, cols);
  }
  std::fprintf(stderr,
               "usage: ink_latency probe X Y MOVES [STEP] [COLS] | floor | sheet X Y W H ROUNDS"
               " | view X Y W H ROUNDS | history X Y W H STROKES"
               " | grow WINDOW W H X Y"
               " | put W H ROUNDS\n");
  return 2;
}
