// Benchmarks that drive the real main window need an application object;
// the benchmark binary has none of its own. Offscreen: no display needed.
#pragma once

#include <QApplication>

// The application object is never destroyed: destroying it from a static
// destructor at exit, after Qt's own statics are gone, crashes.
inline void EnsureApplication() {
  if (QApplication::instance()) return;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "talven_bench";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);
}
