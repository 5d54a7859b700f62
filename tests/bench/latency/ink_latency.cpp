// Input-to-pixel latency of a drawing window under an X server with no
// compositor (Xvfb): the time from a pointer movement sent through XTEST to
// the moment the new stroke segment shows in the screen's pixels.
//
//   ink_latency probe X Y MOVES [STEP] [COLS]
//       holds button 1 down at root position (X, Y) and walks the pointer in
//       rows of COLS moves of STEP pixels, back and forth, one row below the
//       other. After each move it reads a small box on the new segment, near
//       its end, from the root window until a pixel there changes.
//       Prints "median_us M p90_us P max_us X n N misses K".
//   ink_latency floor
//       a bare Xlib window that draws a line for each motion event: what the
//       X server and the probe cost by themselves. Prints "ready" once mapped.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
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

int Probe(int x, int y, int moves, int step, int cols) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "ink_latency: cannot open the display\n");
    return 2;
  }
  int ev, err, major, minor;
  if (!XTestQueryExtension(display, &ev, &err, &major, &minor)) {
    std::fprintf(stderr, "ink_latency: the X server has no XTEST\n");
    return 2;
  }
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
  std::sort(latencies.begin(), latencies.end());
  const std::size_t n = latencies.size();
  std::printf("median_us %.0f p90_us %.0f max_us %.0f n %zu misses %d\n", latencies[n / 2],
              latencies[n * 9 / 10], latencies[n - 1], n, misses);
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
  if (argc >= 5 && !std::strcmp(argv[1], "probe")) {
    const int step = argc > 5 ? std::atoi(argv[5]) : 20;
    const int cols = argc > 6 ? std::atoi(argv[6]) : 8;
    return Probe(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), step, cols);
  }
  std::fprintf(stderr, "usage: ink_latency probe X Y MOVES [STEP] [COLS] | ink_latency floor\n");
  return 2;
}
