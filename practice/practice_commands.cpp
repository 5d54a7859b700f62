// The 表示 menu's practice aids: the guide (a radio submenu, and Ctrl+G
// stepping through them), the model opened from a picture file or taken
// from the sheet, and the settings file's [PRACTICE] section. A missing or
// hostile GUIDE value in the file means no guide.
#include <QAction>

#include "app/main_form.h"
#include "core/ini_file.h"
#include "core/paper_mode.h"
#include "practice/model_picture.h"
#include "practice/practice_aids.h"
#include "practice/tehon.h"

namespace {

constexpr char kSection[] = "PRACTICE";

}  // namespace

TGuide TMainForm::Guide() const {
  return Practice->Guide();
}

void TMainForm::SetGuide(TGuide guide) {
  Practice->SetGuide(guide);
  GuideNoneItem->setChecked(guide == TGuide::None);
  GuideCrossItem->setChecked(guide == TGuide::Cross);
  GuideNineItem->setChecked(guide == TGuide::Nine);
  GuideStarItem->setChecked(guide == TGuide::Star);
}

void TMainForm::GuideNoneClick() {
  SetGuide(TGuide::None);
}
void TMainForm::GuideCrossClick() {
  SetGuide(TGuide::Cross);
}
void TMainForm::GuideNineClick() {
  SetGuide(TGuide::Nine);
}
void TMainForm::GuideStarClick() {
  SetGuide(TGuide::Star);
}

void TMainForm::GuideNext() {
  SetGuide(NextGuide(Practice->Guide()));
}

// What a model is fitted to: the whole 半紙, or the window paper as the
// window shows it.
QSize TMainForm::ModelPaperSize() const {
  return OnHanshi() ? QSize(kHanshiWidth, kHanshiHeight) : Hanshi->size();
}

// The file is read before anything changes: a file that is no picture, or
// too large a one, leaves the model as it was.
void TMainForm::OpenModelFile(const QString& path) {
  QImage model = LoadModelPicture(path);
  DropTehon();
  Practice->SetModel(std::move(model), ModelPaperSize());
}

void TMainForm::ModelOpen() {
  if (!ModelDialog->Execute()) return;
  OpenModelFile(ModelDialog->FileName);
}

// The sheet as the learner sees it becomes the model, without selection
// frames, shown where it was drawn; then a blank sheet, as New gives one.
void TMainForm::ModelFromSheet() {
  TakeSelectionFramesOff();
  QImage model = SheetPicture(Hanshi->Sheet(), QRect(QPoint(0, 0), ModelPaperSize()));
  DropTehon();
  Practice->SetModel(std::move(model), ModelPaperSize());
  NewSheet();  // the sheet lives on as the model: nothing to ask
}

void TMainForm::ModelClear() {
  DropTehon();
  Practice->ClearModel();
}

void TMainForm::ReadPracticeSettings() {
  const TIniFile settings(SettingsPath().toStdString());
  const std::string name = settings.ReadString(kSection, "GUIDE", "none");
  SetGuide(GuideFromName(name).value_or(TGuide::None));
  ReadTehonSettings(settings);
}

// A default value (no guide, one character, 普通) is written only over a
// value the file already holds, so that the file of a user who never picked
// one stays as it was.
std::vector<TIniFile::SectionValues> PracticeSettingsValues(const TMainForm& form,
                                                            const TIniFile& stored) {
  TIniFile::SectionValues values{kSection, {}};
  auto keep = [&](const char* key, std::string value, bool isDefault) {
    if (isDefault && stored.ReadString(kSection, key, "").empty()) return;
    values.values.push_back({key, std::move(value)});
  };
  keep("GUIDE", std::string(GuideName(form.Guide())), form.Guide() == TGuide::None);
  keep("CELLS", std::to_string(form.CellCount()), form.CellCount() == 1);
  keep("STRICT", std::string(StrictnessName(form.Tehon->Strictness)),
       form.Tehon->Strictness == TStrictness::Normal);
  if (values.values.empty()) return {};
  return {values};
}
