#include <QDir>
#include <QFile>

#include "form_fixture.h"

namespace {

class WindowPlacementTest : public FormTest {
 protected:
  // Ends the running window (writing its placement) and starts a new one
  // that reads the settings file as it is now.
  void Restart() {
    DestroyProgramWindows();
    form_ = CreateProgramWindows();
  }
  // Closes the running window, then starts one over the given settings file.
  void StartWith(const QByteArray& text) {
    DestroyProgramWindows();
    WriteSettings(text);
    form_ = CreateProgramWindows();
  }
  void WriteSettings(const QByteArray& text) {
    QFile file(SettingsPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
  }
  QByteArray ReadSettings() {
    QFile file(SettingsPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  QRect Placement() const { return {form_->Left(), form_->Top(), form_->Width(), form_->Height()}; }
};

TEST_F(WindowPlacementTest, DefaultsWithoutSettingsAndWrittenOnClose) {
  EXPECT_EQ(Placement(), QRect(30, 30, 588, 464));
  EXPECT_EQ(form_->Hanshi->Picture().Width(), form_->ClientWidth());
  Restart();
  EXPECT_EQ(ReadSettings(), QByteArray("[WINDOW]\nTOP=30\nLEFT=30\nWIDTH=588\nHEIGHT=464\n"));
}

TEST_F(WindowPlacementTest, ValuesFromTheSettingsFile) {
  struct Case {
    const char* text;
    QRect placement;
  };
  const Case cases[] = {
      {"[WINDOW]\nTOP=+15\nLEFT=-20\nWIDTH=0x300\nHEIGHT=$200\n", {-20, 15, 768, 512}},
      {"[window]\ntop=40\nleft=50\nwidth=600\nheight=480\n", {50, 40, 600, 480}},
      {"[WINDOW]\nTOP=abc\nLEFT=464px\nWIDTH=0x\nHEIGHT=2147483648\n", {30, 30, 588, 464}},
      {"[WINDOW]\nTOP=\nLEFT=-0x10\n", {30, 30, 588, 464}},
      {"[OTHER]\nTOP=99\n", {30, 30, 588, 464}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    StartWith(c.text);
    EXPECT_EQ(Placement(), c.placement);
    EXPECT_EQ(form_->Hanshi->Picture().Width(), form_->ClientWidth());
    EXPECT_EQ(form_->Hanshi->Picture().Height(), form_->ClientHeight());
  }
}

TEST_F(WindowPlacementTest, OtherSectionsSurviveTheWrite) {
  StartWith("[USER]\nNAME=x\n[WINDOW]\nTOP=5\n");
  form_->SetLeft(77);
  Restart();
  EXPECT_EQ(ReadSettings(),
            QByteArray("[USER]\nNAME=x\n[WINDOW]\nTOP=5\nLEFT=77\nWIDTH=588\nHEIGHT=464\n"));
}

TEST_F(WindowPlacementTest, UnwritableDirectoryIsReported) {
  const QString missing = dir_.filePath("no/such/dir");
  OverrideProgramDirForTesting(missing);
  Restart();
  OverrideProgramDirForTesting(dir_.path());
  EXPECT_TRUE(errors_.isEmpty());
  Restart();  // closing the window started from the missing directory
  ASSERT_EQ(errors_.size(), 1);
  EXPECT_EQ(errors_.front(), missing + "/TALVEN.ini に書き込めません.");
}

}  // namespace
