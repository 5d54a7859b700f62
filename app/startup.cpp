#include "app/startup.h"

#include <QApplication>

#include "app/about_box.h"
#include "app/application.h"
#include "app/main_form.h"

TAboutBox* AboutBox = nullptr;

TMainForm* CreateProgramWindows() {
  QApplication::setApplicationName(kApplicationTitle);
  MainForm = new TMainForm;
  RunHandler([] { MainForm->FormCreate(); });
  AboutBox = new TAboutBox(nullptr);
  return MainForm;
}

void DestroyProgramWindows() {
  if (!MainForm) return;
  MainForm->hide();
  RunHandler([] { MainForm->FormDestroy(); });
  delete AboutBox;
  AboutBox = nullptr;
  delete MainForm;
  MainForm = nullptr;
}
