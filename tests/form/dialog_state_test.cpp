// Qt's dialogs keep their state (the file dialog's folder history and
// columns, the colour dialog's custom colours) in the folder of the
// program's settings file, not in the user's configuration folder, where
// it would stay behind when the program goes.
#include <QColorDialog>
#include <QDir>
#include <QDirIterator>
#include <QFileDialog>
#include <QSettings>
#include <QTemporaryDir>

#include "form_fixture.h"

namespace {

class DialogStateTest : public ModalDialogTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(home_.isValid());
    savedHome_ = qgetenv("HOME");
    savedConfig_ = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", QFile::encodeName(home_.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home_.filePath("config")));
    ModalDialogTest::SetUp();
  }
  void TearDown() override {
    ModalDialogTest::TearDown();
    qputenv("HOME", savedHome_);
    if (savedConfig_.isNull())
      qunsetenv("XDG_CONFIG_HOME");
    else
      qputenv("XDG_CONFIG_HOME", savedConfig_);
  }

  static QStringList FilesUnder(const QString& dir) {
    QStringList files;
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) files << QDir(dir).relativeFilePath(it.next());
    files.sort();
    return files;
  }

  QTemporaryDir home_;
  QByteArray savedHome_, savedConfig_;
};

TEST_F(DialogStateTest, FileAndColourDialogsKeepTheirStateBesideTheSettingsFile) {
  QColorDialog::setCustomColor(3, QColor(0x12, 0x34, 0x56));  // a custom colour to keep
  WhenShown<QFileDialog>([](QFileDialog& dialog) { dialog.reject(); });
  Run(&TMainForm::FileOpen);
  WhenShown<QFileDialog>([](QFileDialog& dialog) { dialog.reject(); });
  Run(&TMainForm::FileSaveAs);
  WhenShown<QColorDialog>([](QColorDialog& dialog) { dialog.reject(); });
  Run(&TMainForm::SpeedButton9Click);

  // The test's program folder may be written, so the settings file and
  // the dialogs' state lie there.
  const QString state = dir_.filePath("QtProject.conf");
  QSettings written(state, QSettings::IniFormat);
  EXPECT_TRUE(written.childGroups().contains("FileDialog"))
      << qPrintable(FilesUnder(dir_.path()).join(' '));
  EXPECT_EQ(written.value("Qt/customColors/3").toUInt(), 0xFF123456u);
  EXPECT_EQ(FilesUnder(home_.path()).join(' ').toStdString(), "");
}

}  // namespace
