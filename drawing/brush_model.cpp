// The brush model (classic or ink brush) and the ink brush's density: the
// 筆 menu, and the settings file's [BRUSH] section. A missing or hostile
// value in the file means the classic brush at full density, the program's
// defaults.
#include <QAction>
#include <algorithm>

#include "app/application.h"
#include "app/event_record.h"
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

// The brush settings as the settings file keeps them.
std::vector<TIniFile::SectionValues> BrushSettingsValues(const TMainForm& form) {
  return {{kSection,
           {{"MODEL", form.BrushModel == bmSumi ? "sumi" : "classic"},
            {"DENSITY", std::to_string(form.InkDensity)}}}};
}

// Each menu pick sets its value and goes into the event record as the
// replay line that sets it.
void TMainForm::BindBrushMenu() {
  auto bind = [this](QAction* item, auto set) {
    QObject::connect(item, &QAction::triggered, this, [this, set] { RunHandler([&] { set(); }); });
  };
  bind(BrushClassicItem, [this] {
    SetBrushModel(bmClassic);
    RecordLine(QStringLiteral("brush classic"));
  });
  bind(BrushSumiItem, [this] {
    SetBrushModel(bmSumi);
    RecordLine(QStringLiteral("brush sumi"));
  });
  for (auto [item, percent] :
       {std::pair{DensityDarkItem, kDarkInk}, std::pair{DensityMidItem, kMidInk},
        std::pair{DensityPaleItem, kPaleInk}}) {
    bind(item, [this, percent] {
      SetInkDensity(percent);
      RecordLine(QStringLiteral("density %1").arg(percent));
    });
  }
}
