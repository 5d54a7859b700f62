// Form tests run the real main window on Qt's offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>

#include "app/startup.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, false);
  TApplicationEnvironment environment(argc, argv);
  QApplication app(argc, argv);
  environment.ApplicationBuilt();
  SetUpApplication();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
