// TALVEN: a calligraphy brush on a white sheet.
#include <QApplication>

#include "app/event_record.h"
#include "app/main_form.h"
#include "app/startup.h"

int main(int argc, char** argv) {
  // Every reported pointer movement is one stroke segment: no merging. Set
  // before the application object for the platforms that read it then, and
  // again by SetUpApplication for those that reset it while it is built.
  QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, false);
  // Screen updates go to the X server as plain images, not shared memory:
  // with shared memory Qt waits for a server round trip before every paint
  // that overlaps the previous update, which each stroke segment does.
  // A whole sheet goes to the screen through shared memory all the same: the
  // paper puts its pixels into its own window (THanshi, TPaperScreen).
  if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) qputenv("QT_XCB_NO_MITSHM", "1");
  // The paper's own window stays the only one inside the main window.
  QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
  // X11 under a Wayland desktop, and Qt's Japanese system locale.
  TApplicationEnvironment environment(argc, argv);
  QApplication app(argc, argv);
  environment.ApplicationBuilt();
  SetUpApplication();
  TMainForm* form = CreateProgramWindows();
  StartEventRecord(form);  // TALVEN_RECORD=FILE: what the window handles, as a replay script
  // SIGTERM, SIGHUP and SIGINT end the program as a close of its window does,
  // and so does the X server's end: the settings are written.
  EndOnTerminationSignal();
  WriteSettingsAtLostDisplay();
  form->show();
  const int status = app.exec();
  DestroyProgramWindows();
  return status;
}
