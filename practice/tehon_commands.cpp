// The 表示 menu's written model: 字数, お手本を書く…, 書き順を見る, 添削 and its
// strictness, and their values in the settings file's [PRACTICE] section
// (a missing or hostile CELLS means one character, STRICT 普通).
#include <QAction>

#include "app/event_record.h"
#include "app/main_form.h"
#include "core/ini_file.h"
#include "core/utf8.h"
#include "practice/practice_aids.h"
#include "practice/tehon.h"

namespace {

// Carries menu clicks, dialog text and stored settings into Tehon, and records model and
// cell-count changes as lines such as "cells 2" or "tehon none". Clicks and ReadTehonSettings both
// go through SetCellCount and SetStrictness, which keep the menu's checks in step with the value.
// Dialog text goes through SetTehon. PracticeLines describes the present state with the same kind
// of lines.
constexpr char kSection[] = "PRACTICE";

const struct {
  TStrictness Strictness;
  const char* Name;
} kStrictNames[] = {
    {TStrictness::Easy, "easy"}, {TStrictness::Normal, "normal"}, {TStrictness::Strict, "strict"}};

}  // namespace

std::string_view StrictnessName(TStrictness strictness) {
  for (const auto& each : kStrictNames)
    if (each.Strictness == strictness) return each.Name;
  return "normal";
}

// The match is exact, case included: "easy" gives Easy, "Easy" gives nullopt, and the caller picks
// the default.
std::optional<TStrictness> StrictnessFromName(std::string_view name) {
  for (const auto& each : kStrictNames)
    if (name == each.Name) return each.Strictness;
  return std::nullopt;
}

int TMainForm::CellCount() const {
  return Tehon->CellCount();
}

void TMainForm::SetCellCount(int count) {
  const int before = Tehon->CellCount();
  // Read before the count changes, since it decides below whether a "tehon none" line is recorded
  // ahead of the new count.
  const bool hadModel = Tehon->HasModel();
  Tehon->SetCellCount(count);
  // Read back, so the checks and the recorded line show the count Tehon holds, not the one asked
  // for.
  count = Tehon->CellCount();
  Cells1Item->setChecked(count == 1);
  Cells2Item->setChecked(count == 2);
  Cells4Item->setChecked(count == 4);
  Cells6Item->setChecked(count == 6);
  // The checks are set before this return because a click can toggle a checkable item: choosing
  // the current count again restores its check and records nothing.
  if (count == before) return;
  if (hadModel) RecordLine(QStringLiteral("tehon none"));
  RecordLine(QStringLiteral("cells %1").arg(count));
}

void TMainForm::Cells1Click() {
  SetCellCount(1);
}
void TMainForm::Cells2Click() {
  SetCellCount(2);
}
void TMainForm::Cells4Click() {
  SetCellCount(4);
}
void TMainForm::Cells6Click() {
  SetCellCount(6);
}

// The characters are looked up and written before anything changes: one
// without stroke data leaves the model as it was, with a message naming it.
void TMainForm::SetTehon(const QString& text) {
  const QString typed = text.trimmed();
  if (typed.isEmpty() || typed == QStringLiteral("none")) {
    if (!Tehon->HasModel()) return;
    Tehon->Forget();
    Practice->ClearModel();
    RecordLine(QStringLiteral("tehon none"));
    return;
  }
  Tehon->Write(typed.toStdString(), ModelPaperSize());
  RecordLine("tehon " + QString::fromStdString(Tehon->Text()));
}

// Unlike SetTehon with "none", this leaves Practice alone.
void TMainForm::DropTehon() {
  if (!Tehon->HasModel()) return;
  Tehon->Forget();
  RecordLine(QStringLiteral("tehon none"));
}

void TMainForm::TehonWrite() {
  TehonDialog->Title = QStringLiteral("お手本を書く");
  TehonDialog->Label = QStringLiteral("お手本の字 (%1字まで):").arg(Tehon->CellCount());
  TehonDialog->MaxLength = Tehon->CellCount();
  if (!TehonDialog->Execute()) return;
  // SetTehon takes blank text as "none", so without this return an accepted empty dialog would
  // forget the current model.
  if (TehonDialog->Text.trimmed().isEmpty()) return;
  SetTehon(TehonDialog->Text);
}

void TMainForm::ViewKakijun() {
  Tehon->StartKakijun();
}

void TMainForm::ViewTensaku() {
  const std::optional<TTensaku> judgement = Tehon->Judge(Tehon->Strictness);
  if (!judgement) return;
  StatusBar1->SetPanelText(2, QString::fromStdString(TensakuScoreText(*judgement)));
  Tehon->ShowMarks(*judgement);
}

void TMainForm::SetStrictness(TStrictness strictness) {
  Tehon->Strictness = strictness;
  StrictEasyItem->setChecked(strictness == TStrictness::Easy);
  StrictNormalItem->setChecked(strictness == TStrictness::Normal);
  StrictStrictItem->setChecked(strictness == TStrictness::Strict);
}

void TMainForm::StrictEasyClick() {
  SetStrictness(TStrictness::Easy);
}
void TMainForm::StrictNormalClick() {
  SetStrictness(TStrictness::Normal);
}
void TMainForm::StrictStrictClick() {
  SetStrictness(TStrictness::Strict);
}

void TMainForm::ReadTehonSettings(const TIniFile& settings) {
  const int cells = settings.ReadInteger(kSection, "CELLS", 1);
  SetCellCount(IsCellCount(cells) ? cells : 1);
  const std::string strict = settings.ReadString(kSection, "STRICT", "normal");
  SetStrictness(StrictnessFromName(strict).value_or(TStrictness::Normal));
}

// One cell and no model are the defaults and give no line. The count comes before the text because
// SetCellCount records "tehon none" when it changes the count under a model.
std::vector<QString> PracticeLines(const TMainForm& form) {
  std::vector<QString> lines;
  if (form.Tehon->CellCount() != 1)
    lines.push_back(QStringLiteral("cells %1").arg(form.CellCount()));
  if (form.Tehon->HasModel())
    lines.push_back("tehon " + QString::fromStdString(form.Tehon->Text()));
  return lines;
}
