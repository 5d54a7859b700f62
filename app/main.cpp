// TALVEN: a calligraphy brush on a white sheet.
#include <QApplication>

#include "app/main_form.h"
#include "app/startup.h"

int main(int argc, char** argv) {
  // Every reported pointer movement is one stroke segment: no merging.
  QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, false);
  QApplication app(argc, argv);
  QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, false);
  TMainForm* form = CreateProgramWindows();
  form->show();
  const int status = app.exec();
  DestroyProgramWindows();
  return status;
}
