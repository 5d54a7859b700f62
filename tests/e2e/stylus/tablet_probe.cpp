// tablet_probe: a window that prints every tablet and mouse event Qt gives
// it, one line each, so the end-to-end tests can see what a pen device turns
// into before the program itself takes it:
//   tablet press|move|release X Y PRESSURE TIMESTAMP DEVICE=<name> TYPE=<pointer type>
//   mouse press|move|release X Y TIMESTAMP SOURCE=<device name>
//   enter | leave              the pointer entered or left the window
// X and Y are window coordinates. The window fills the top-left 640 x 480 of
// the screen; "ready" is printed once it is shown. Tablet events are
// accepted, as a drawing program does, so Qt sends no mouse event for them.
#include <QApplication>
#include <QEnterEvent>
#include <QInputDevice>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QTabletEvent>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace {

const char* Kind(QEvent::Type type) {
  switch (type) {
    case QEvent::TabletPress:
    case QEvent::MouseButtonPress:
      return "press";
    case QEvent::TabletRelease:
    case QEvent::MouseButtonRelease:
      return "release";
    default:
      return "move";
  }
}

const char* PointerTypeName(QPointingDevice::PointerType type) {
  switch (type) {
    case QPointingDevice::PointerType::Pen:
      return "pen";
    case QPointingDevice::PointerType::Eraser:
      return "eraser";
    case QPointingDevice::PointerType::Cursor:
      return "cursor";
    case QPointingDevice::PointerType::Finger:
      return "finger";
    default:
      return "generic";
  }
}

class Probe : public QWidget {
 protected:
  void tabletEvent(QTabletEvent* e) override {
    std::printf("tablet %s %g %g %.4f %llu DEVICE=%s TYPE=%s\n", Kind(e->type()), e->position().x(),
                e->position().y(), e->pressure(), static_cast<unsigned long long>(e->timestamp()),
                qPrintable(e->device()->name()), PointerTypeName(e->pointerType()));
    std::fflush(stdout);
    e->accept();
  }
  void mousePressEvent(QMouseEvent* e) override { Print(e); }
  void mouseMoveEvent(QMouseEvent* e) override { Print(e); }
  void mouseReleaseEvent(QMouseEvent* e) override { Print(e); }
  void enterEvent(QEnterEvent*) override { Say("enter"); }
  void leaveEvent(QEvent*) override { Say("leave"); }

 private:
  static void Say(const char* text) {
    std::printf("%s\n", text);
    std::fflush(stdout);
  }
  static void Print(QMouseEvent* e) {
    std::printf("mouse %s %g %g %llu SOURCE=%s\n", Kind(e->type()), e->position().x(),
                e->position().y(), static_cast<unsigned long long>(e->timestamp()),
                e->device() ? qPrintable(e->device()->name()) : "-");
    std::fflush(stdout);
  }
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  Probe probe;
  probe.setWindowTitle("tablet probe");
  probe.setMouseTracking(true);
  probe.setGeometry(0, 0, 640, 480);
  probe.show();
  QTimer::singleShot(0, [] {
    std::printf("ready\n");
    std::fflush(stdout);
  });
  return app.exec();
}
