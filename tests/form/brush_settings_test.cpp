// The brush model and ink density: the 筆 menu sets them, the settings file
// keeps them, and a missing or hostile value means the classic brush at full
// density.
#include <QAction>
#include <QFile>

#include "form_fixture.h"

namespace {

class BrushSettingsTest : public FormTest {
 protected:
  // The old windows go first, so nothing they write while closing can replace the text, and the
  // new ones start from it. form_ is set again because the form it pointed to is gone.
  void StartWith(const QByteArray& text) {
    DestroyProgramWindows();
    QFile file(SettingsPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();
    form_ = CreateProgramWindows();
  }
  void Restart() {
    DestroyProgramWindows();
    form_ = CreateProgramWindows();
  }
  // A file that cannot be opened reads as empty.
  QByteArray Settings() const {
    QFile file(SettingsPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
};

TEST_F(BrushSettingsTest, StartsClassicAtFullDensityWithTheMenuChecked) {
  EXPECT_EQ(form_->BrushModel, bmClassic);
  EXPECT_EQ(form_->InkDensity, 100);
  EXPECT_TRUE(form_->BrushClassicItem->isChecked());
  EXPECT_FALSE(form_->BrushSumiItem->isChecked());
  EXPECT_TRUE(form_->DensityDarkItem->isChecked());
}

TEST_F(BrushSettingsTest, MenuPicksAreKeptAcrossARestart) {
  form_->BrushSumiItem->trigger();
  form_->DensityPaleItem->trigger();
  EXPECT_EQ(form_->BrushModel, bmSumi);
  EXPECT_EQ(form_->InkDensity, 30);
  EXPECT_FALSE(form_->DensityDarkItem->isChecked());
  Restart();
  EXPECT_EQ(form_->BrushModel, bmSumi);
  EXPECT_EQ(form_->InkDensity, 30);
  EXPECT_TRUE(form_->BrushSumiItem->isChecked());
  EXPECT_TRUE(form_->DensityPaleItem->isChecked());
  EXPECT_TRUE(Settings().contains("[BRUSH]\nMODEL=sumi\nDENSITY=30\n"));

  // Back to the defaults: written over the kept values.
  form_->BrushClassicItem->trigger();
  form_->DensityDarkItem->trigger();
  Restart();
  // The defaults have to be spelled out here: with the lines left as they were, the next start
  // would bring back sumi and 30.
  EXPECT_TRUE(Settings().contains("[BRUSH]\nMODEL=classic\nDENSITY=100\n"));
}

TEST_F(BrushSettingsTest, DefaultsAddNothingToTheFile) {
  Restart();
  // The whole file is compared, so a [BRUSH] section written for untouched defaults would fail.
  EXPECT_EQ(Settings(), QByteArray("[WINDOW]\nTOP=30\nLEFT=30\nWIDTH=588\nHEIGHT=464\n"));
}

TEST_F(BrushSettingsTest, ValuesFromTheFile) {
  struct Case {
    const char* text;
    TBrushModel model;
    int density;
  };
  // Section and key names match in either case but the model's value does not, so SUMI falls back
  // to classic. A density out of range becomes 100 and is not clamped: 10 is kept, while 9 and 101
  // both give 100. 0x3C is read as hexadecimal, 3 * 16 + 12 = 60.
  const Case cases[] = {
      {"[BRUSH]\nMODEL=sumi\nDENSITY=45\n", bmSumi, 45},
      {"[brush]\nmodel=sumi\ndensity=10\n", bmSumi, 10},
      {"[BRUSH]\nMODEL=SUMI\nDENSITY=9\n", bmClassic, 100},
      {"[BRUSH]\nMODEL=classic\nDENSITY=101\n", bmClassic, 100},
      {"[BRUSH]\nMODEL=sumi;rm -rf\nDENSITY=-60\n", bmClassic, 100},
      {"[BRUSH]\nMODEL=\nDENSITY=0x3C\n", bmClassic, 60},
      {"[BRUSH]\nDENSITY=99999999999999999999\n", bmClassic, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Fresh windows for each row keep the brush and density of the row before from carrying over.
    StartWith(c.text);
    EXPECT_EQ(form_->BrushModel, c.model);
    EXPECT_EQ(form_->InkDensity, c.density);
  }
}

}  // namespace
