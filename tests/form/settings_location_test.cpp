// Where the program keeps its settings: beside the program file where that
// can be written, else in the user's configuration folder; the error box
// only when neither can be written.
#include <unistd.h>

#include <QDir>
#include <QFile>

#include "core/file_io.h"
#include "form_fixture.h"
#include "tests/support/immutable.h"

namespace {

const QByteArray kStored = "[WINDOW]\nTOP=40\nLEFT=50\nWIDTH=600\nHEIGHT=480\n";
const QByteArray kDefaults = "[WINDOW]\nTOP=30\nLEFT=30\nWIDTH=588\nHEIGHT=464\n";
const QByteArray kOther = "[WINDOW]\nTOP=60\nLEFT=70\nWIDTH=620\nHEIGHT=490\n";

QByteArray ReadFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
}
void WriteFile(const QString& path, const QByteArray& text) {
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(text);
}

// Makes a folder or file refuse writing for this process: root passes every
// permission check, so it gets the immutable attribute.
bool SetReadOnly(const QString& path, bool on) {
  if (geteuid() != 0) {
    const QFile::Permissions read = QFile::ReadOwner | QFile::ExeOwner;
    return QFile::setPermissions(path, on ? read : read | QFile::WriteOwner);
  }
  return SetImmutable(QFile::encodeName(path).toStdString(), on);
}

class SettingsLocationTest : public FormTest {
 protected:
  void SetUp() override {
    saved_xdg_ = qgetenv("XDG_CONFIG_HOME");
    saved_home_ = qgetenv("HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir_.filePath("config")));
    qputenv("HOME", QFile::encodeName(dir_.filePath("home")));
    FormTest::SetUp();
  }
  void TearDown() override {
    FormTest::TearDown();
    SetReadOnly(program_, false);
    SetReadOnly(beside_, false);
    OverrideProgramDirForTesting(dir_.path());
    Restore("XDG_CONFIG_HOME", saved_xdg_);
    Restore("HOME", saved_home_);
  }
  // Starts the program from `program_` and ends it, with `stored` (or
  // nothing) beside the program and in the configuration folder first.
  // Returns the placement the window opened with.
  QRect StartAndEnd() {
    DestroyProgramWindows();  // the fixture's window, from the fixture's folder
    OverrideProgramDirForTesting(program_);
    form_ = CreateProgramWindows();
    const QRect placed(form_->Left(), form_->Top(), form_->Width(), form_->Height());
    DestroyProgramWindows();
    OverrideProgramDirForTesting(dir_.path());
    form_ = CreateProgramWindows();  // for the fixture's TearDown
    return placed;
  }

  QString program_ = dir_.filePath("program");
  QString beside_ = dir_.filePath("program/TALVEN.ini");
  QString config_ = dir_.filePath("config/TALVEN/TALVEN.ini");
  QString home_config_ = dir_.filePath("home/.config/TALVEN/TALVEN.ini");

 private:
  static void Restore(const char* name, const QByteArray& value) {
    if (value.isNull()) {
      qunsetenv(name);
    } else {
      qputenv(name, value);
    }
  }
  QByteArray saved_xdg_, saved_home_;
};

TEST_F(SettingsLocationTest, ReadAndWrittenWhereTheProgramMayKeepThem) {
  struct Case {
    const char* name;
    bool readOnlyProgram;
    enum { kNone, kWritable, kReadOnly } beside;  // a TALVEN.ini beside the program
    bool iniInConfig;                             // one lies in the configuration folder
    bool xdgSet;                                  // else only HOME is set
    QRect opened;
    const QString* written;  // where the placement is afterwards
  };
  const QRect stored(50, 40, 600, 480), defaults(30, 30, 588, 464);
  const Case cases[] = {
      {"writable program folder", false, Case::kNone, true, true, defaults, &beside_},
      {"read-only program folder", true, Case::kNone, false, true, defaults, &config_},
      {"read-only program folder, stored in the configuration folder", true, Case::kNone, true,
       true, stored, &config_},
      {"read-only program folder, ini beside it", true, Case::kWritable, true, true, stored,
       &beside_},
      {"read-only program folder, read-only ini beside it (not used)", true, Case::kReadOnly, true,
       true, stored, &config_},
      {"read-only program folder, XDG_CONFIG_HOME unset", true, Case::kNone, false, false, defaults,
       &home_config_},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QDir(dir_.filePath("config")).removeRecursively();
    QDir(dir_.filePath("home")).removeRecursively();
    QDir().mkpath(program_);
    QFile::remove(beside_);
    if (c.beside != Case::kNone) WriteFile(beside_, c.beside == Case::kWritable ? kStored : kOther);
    if (c.beside == Case::kReadOnly && !SetReadOnly(beside_, true))
      GTEST_SKIP() << "cannot make a file read-only here";
    if (c.iniInConfig) WriteFile(c.xdgSet ? config_ : home_config_, kStored);
    if (!c.xdgSet) qunsetenv("XDG_CONFIG_HOME");
    if (c.readOnlyProgram && !SetReadOnly(program_, true))
      GTEST_SKIP() << "cannot make a folder read-only here";

    EXPECT_EQ(StartAndEnd(), c.opened);

    SetReadOnly(program_, false);
    SetReadOnly(beside_, false);
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir_.filePath("config")));
    const QByteArray expected = c.opened == stored ? kStored : kDefaults;
    EXPECT_EQ(ReadFile(*c.written), expected);
    if (c.beside == Case::kReadOnly) {
      EXPECT_EQ(ReadFile(beside_), kOther);
    }
    for (const QString* other : {&beside_, &config_, &home_config_}) {
      if (other != c.written && !(c.beside != Case::kNone && other == &beside_) &&
          !(c.iniInConfig && other == (c.xdgSet ? &config_ : &home_config_))) {
        EXPECT_FALSE(QFile::exists(*other)) << other->toStdString();
      }
    }
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join('\n').toStdString();
    errors_.clear();
  }
  // The configuration folder the program made is the user's alone.
  EXPECT_EQ(QFile::permissions(dir_.filePath("home/.config/TALVEN")) & 0x0077, 0);
}

// Neither the program's folder nor the configuration folder takes the file:
// one error box, naming the file in the configuration folder.
TEST_F(SettingsLocationTest, NeitherWritableIsReported) {
  WriteFile(dir_.filePath("config"), "a file where the folder should be");
  program_ = dir_.filePath("no/such/dir");
  StartAndEnd();
  ASSERT_EQ(errors_.size(), 1);
  EXPECT_EQ(errors_.front(), config_ + " に書き込めません.");
}

int replaces = 0;
void CountReplace(fileio::SaveStep step) {
  if (step == fileio::SaveStep::kReplaced) ++replaces;
}

// The exit writes the four values as one update of the file (under its lock),
// so a copy of the program ending at the same moment cannot mix its own
// values into them, and the other sections stay.
TEST_F(SettingsLocationTest, ThePlacementIsOneUpdate) {
  WriteFile(dir_.filePath("TALVEN.ini"), "[USER]\nNAME=x\n");
  replaces = 0;
  fileio::saveTestHooks.atStep = CountReplace;
  DestroyProgramWindows();
  fileio::saveTestHooks = {};
  form_ = CreateProgramWindows();
  EXPECT_EQ(replaces, 1);
  EXPECT_EQ(ReadFile(dir_.filePath("TALVEN.ini")), "[USER]\nNAME=x\n" + kDefaults);
}

}  // namespace
