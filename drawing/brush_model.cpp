// The brush model (classic or ink brush) and the ink brush's density: the
// 筆 menu, and the settings file's [BRUSH] section. A missing or hostile
// value in the file means the classic brush at full density, the program's
// defaults.
#include <QAction>
#include <algorithm>

#include "app/main_form.h"
#include "core/ini_file.h"

namespace {

constexpr char kSection[] = "BRUSH";

// The menu's densities: 濃墨, 中墨, 淡墨.
constexpr int kDarkInk = 100, kMidInk = 60, kPaleInk = 30;

}  // namespace

void TMainForm::SetBrushModel(TBrushModel model) {
  BrushModel = model;
  BrushClassicItem->setChecked(model == bmClassic);
  BrushSumiItem->setChecked(model == bmSumi);
}

void TMainForm::SetInkDensity(int percent) {
  InkDensity = std::clamp(percent, kMinInkDensity, kMaxInkDensity);
  DensityDarkItem->setChecked(InkDensity == kDarkInk);
  DensityMidItem->setChecked(InkDensity == kMidInk);
  DensityPaleItem->setChecked(InkDensity == kPaleInk);
}

void TMainForm::ReadBrushSettings() {
  const TIniFile settings(SettingsPath().toStdString());
  const std::string model = settings.ReadString(kSection, "MODEL", "classic");
  SetBrushModel(model == "sumi" ? bmSumi : bmClassic);
  const int density = settings.ReadInteger(kSection, "DENSITY", kMaxInkDensity);
  SetInkDensity(density >= kMinInkDensity && density <= kMaxInkDensity ? density : kMaxInkDensity);
}

// The brush settings as the settings file keeps them. The defaults are
// written only over values the file already holds, so that the file of a
// user who never changed the brush stays as it was.
std::vector<TIniFile::SectionValues> BrushSettingsValues(const TMainForm& form,
                                                         const TIniFile& stored) {
  const std::string model = form.BrushModel == bmSumi ? "sumi" : "classic";
  const std::string density = std::to_string(form.InkDensity);
  const bool defaults = form.BrushModel == bmClassic && form.InkDensity == kMaxInkDensity;
  const bool keptBefore = !stored.ReadString(kSection, "MODEL", "").empty() ||
                          !stored.ReadString(kSection, "DENSITY", "").empty();
  if (defaults && !keptBefore) return {};
  return {{kSection, {{"MODEL", model}, {"DENSITY", density}}}};
}

void TMainForm::BrushClassicClick() {
  SetBrushModel(bmClassic);
}

void TMainForm::BrushSumiClick() {
  SetBrushModel(bmSumi);
}

void TMainForm::DensityDarkClick() {
  SetInkDensity(kDarkInk);
}

void TMainForm::DensityMidClick() {
  SetInkDensity(kMidInk);
}

void TMainForm::DensityPaleClick() {
  SetInkDensity(kPaleInk);
}
