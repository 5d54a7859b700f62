#include "app/startup.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include "app/about_box.h"
#include "app/application.h"
#include "app/dialogs.h"
#include "app/main_form.h"

TAboutBox* AboutBox = nullptr;

void SetUpApplication() {
  // The X11 platform plugin switches event compression on while the
  // application object is built, whatever was set before; a stroke needs
  // one segment per reported movement.
  QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, false);
  // Japanese for Qt's own texts (file, colour and print dialogs, message
  // box buttons), whatever the user's locale. Without the translation files
  // they stay English.
  auto* translator = new QTranslator(qApp);
  if (translator->load(QStringLiteral("qtbase_ja"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QCoreApplication::installTranslator(translator);
  else
    delete translator;
  ResetCustomColors();
}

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
