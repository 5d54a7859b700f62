#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>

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
      // 20 pixels beyond the screen's left edge, as stored.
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

// Whatever the file holds, the window opens inside the screen's available
// area with at least the least client area, with no error, and the exit
// writes the placement the window really had.
TEST_F(WindowPlacementTest, HostileValuesGiveAUsableWindow) {
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  // TOP, LEFT, WIDTH, HEIGHT as the file holds them.
  const char* const cases[][4] = {
      {"2147483647", "2147483647", "2147483647", "2147483647"},
      {"$FFFFFFFF", "$FFFFFFFF", "$FFFFFFFF", "$FFFFFFFF"},
      {"30", "30", "30000", "9000"},
      {"30", "30", "16384", "16384"},
      {"30", "30", "0", "0"},
      {"30", "30", "-5", "-300"},
      {"100000", "100000", "588", "464"},
      {"-100000", "-100000", "588", "464"},
      {"50000", "50000", "588", "464"},
      {"-2147483648", "-2147483648", "-2147483648", "-2147483648"},
  };
  for (const auto& values : cases) {
    const QByteArray text = QString("[WINDOW]\nTOP=%1\nLEFT=%2\nWIDTH=%3\nHEIGHT=%4\n")
                                .arg(values[0], values[1], values[2], values[3])
                                .toUtf8();
    SCOPED_TRACE(text.toStdString());
    StartWith(text);
    const QRect placed = Placement();
    EXPECT_TRUE(area.contains(placed))
        << placed.x() << "," << placed.y() << " " << placed.width() << "x" << placed.height();
    EXPECT_GE(form_->ClientWidth(), kMinClientWidth);
    EXPECT_GE(form_->ClientHeight(), kMinClientHeight);
    EXPECT_EQ(form_->Hanshi->Picture().Width(), form_->ClientWidth());
    EXPECT_EQ(form_->Hanshi->Picture().Height(), form_->ClientHeight());
    Restart();
    EXPECT_EQ(ReadSettings(), QString("[WINDOW]\nTOP=%1\nLEFT=%2\nWIDTH=%3\nHEIGHT=%4\n")
                                  .arg(placed.y())
                                  .arg(placed.x())
                                  .arg(placed.width())
                                  .arg(placed.height())
                                  .toUtf8());
    EXPECT_EQ(Placement(), placed);  // and the next start keeps it
    EXPECT_TRUE(errors_.isEmpty());
  }
}

// The least window shows every control of the tool bar whole, and paper.
TEST_F(WindowPlacementTest, LeastWindowShowsTheWholeToolBarAndPaper) {
  StartWith("[WINDOW]\nWIDTH=0\nHEIGHT=0\n");
  ASSERT_EQ(form_->ClientWidth(), kMinClientWidth);
  ASSERT_GE(form_->ClientHeight(), kMinClientHeight);
  for (const QWidget* control :
       form_->SpeedBar->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (control->isHidden()) continue;
    SCOPED_TRACE(control->objectName().toStdString() + " " + control->metaObject()->className());
    EXPECT_LE(control->geometry().right(), form_->SpeedBar->width() - 1);
  }
  EXPECT_LE(form_->CheckBox1->geometry().right(), kMinClientWidth - 1);
  EXPECT_GE(form_->Hanshi->height(), 120);
  EXPECT_EQ(form_->StatusBar1->geometry().bottom(), form_->ClientHeight() - 1);
}

TEST_F(WindowPlacementTest, OtherSectionsSurviveTheWrite) {
  StartWith("[USER]\nNAME=x\n[WINDOW]\nTOP=5\n");
  form_->SetLeft(77);
  Restart();
  EXPECT_EQ(ReadSettings(),
            QByteArray("[USER]\nNAME=x\n[WINDOW]\nTOP=5\nLEFT=77\nWIDTH=588\nHEIGHT=464\n"));
}

}  // namespace
