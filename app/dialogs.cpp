/*
 * Each dialog takes its answer either from the scripted queue or from a modal Qt dialog, then runs
 * both through the same closing steps. Cancelling returns false and leaves the stored FileName,
 * Color or Text as it was. A confirmed file name or colour also goes to RecordDialogAnswer, which
 * keeps it for the command now running. The queue is shared by all dialog kinds and is first in,
 * first out, so answers must be pushed in the order the dialogs will open.
 */
#include "app/dialogs.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QStringList>
#include <algorithm>
#include <QInputDialog>
#include <QLineEdit>
#include <QValidator>

#include "app/application.h"
#include "app/event_record.h"
#include "app/file_dialog_columns.h"
#include "app/program_dir.h"

namespace {
struct ScriptState {
  bool active = false;
  std::deque<std::optional<QString>> answers;
};
// A function-local static is built at the first call, so the queue exists however early something
// pushes to it.
ScriptState& Script() {
  static ScriptState state;
  return state;
}
}  // namespace

// Switching leaves the queue alone: unused answers stay for the next scripted run unless Clear
// drops them.
void TDialogScript::SetActive(bool active) {
  Script().active = active;
}
bool TDialogScript::Active() {
  return Script().active;
}
void TDialogScript::Push(std::optional<QString> answer) {
  Script().answers.push_back(answer);
}
void TDialogScript::Clear() {
  Script().answers.clear();
}
// An empty queue and a queued Cancel both come back as nullopt, so callers cannot tell them apart.
std::optional<QString> TDialogScript::Pop() {
  if (Script().answers.empty()) return std::nullopt;
  auto answer = Script().answers.front();
  Script().answers.pop_front();
  return answer;
}

QString ToQtFilter(const QString& filter) {
  // The label carries the patterns, "Bitmap (*.BMP)"; Qt's own dialog
  // matches them without regard to case, so "*.BMP" lists a.bmp as well.
  const QStringList parts = filter.split('|');
  QStringList entries;
  // Labels sit at the even positions: "A (*.A)|*.A|B (*.B)|*.B" gives "A (*.A);;B (*.B)". A last
  // label without a pattern is dropped.
  for (int i = 0; i + 1 < parts.size(); i += 2) entries << parts[i];
  return entries.join(";;");
}

void ResetCustomColors() {
  for (int i = 0; i < QColorDialog::customCount(); ++i)
    QColorDialog::setCustomColor(i, QColor(Qt::white));
}

void KeepQtDialogStateWithSettings() {
  const QString settingsFile = SettingsFileFor(ProgramDir());
  MakeSettingsFolder(settingsFile);
  const QString folder = QFileInfo(settingsFile).absolutePath();
  // setPath affects only QSettings objects made afterwards and is kept per format, hence both
  // calls, ahead of the dialog.
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder);
}

QString FilterExtension(const QString& filter, int index) {
  const QStringList parts = filter.split('|');
  // The pattern's place in the split list: index 2 gives 3, the second pattern of "A|*.A|B|*.B".
  const int at = 2 * (index - 1) + 1;
  if (index < 1 || at >= parts.size()) return {};
  // Of several patterns the first counts: "*.JPG;*.JPEG" gives "JPG". "*.*" names no extension, as
  // a star remains after the leading one.
  const QString pattern = parts[at].split(';').front();
  if (!pattern.startsWith(QStringLiteral("*.")) || pattern.mid(1).contains('*')) return {};
  return pattern.mid(2);
}

QString WithDefaultExt(const QString& path, const QString& ext) {
  if (path.isEmpty() || ext.isEmpty() || !QFileInfo(path).suffix().isEmpty()) return path;
  return path + "." + ext;
}

// A dialog with no default extension leaves a name as it was typed.
QString TFileDialog::SuffixFor(int filterIndex) const {
  // With DefaultExt "BMP", a "*.PNG" filter gives "PNG", while "*.*" falls back to "BMP".
  const QString ext = DefaultExt.isEmpty() ? QString() : FilterExtension(Filter, filterIndex);
  return ext.isEmpty() ? DefaultExt : ext;
}

bool TFileDialog::Execute() {
  std::optional<QString> chosen;
  if (TDialogScript::Active()) {
    chosen = TDialogScript::Pop();
  } else {
    KeepQtDialogStateWithSettings();
    QFileDialog dialog(owner_);
    dialog.setAcceptMode(kind_ == Open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    // Any name may be typed, also of a file that does not exist.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(ToQtFilter(Filter));
    // The case-blind matching that ToQtFilter counts on belongs to Qt's own dialog, not the
    // platform's.
    QFileDialog::Options options = QFileDialog::DontUseNativeDialog;
    if (!(Options & ofOverwritePrompt)) options |= QFileDialog::DontConfirmOverwrite;
    dialog.setOptions(options);
    if (!FileName.isEmpty()) dialog.selectFile(FileName);
    FitFileListColumns(dialog);
    // A name typed without an extension gets the chosen filter's, before
    // Qt asks whether to replace a file of that name.
    const QStringList filters = ToQtFilter(Filter).split(QStringLiteral(";;"));
    if (FilterIndex > 1 && FilterIndex <= filters.size())
      dialog.selectNameFilter(filters[FilterIndex - 1]);
    dialog.setDefaultSuffix(SuffixFor(FilterIndex));
    // The lambda's references stay valid because the signal comes while exec() runs. A filter not
    // in the list gives index 0, for which SuffixFor returns DefaultExt.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&](const QString& filter) {
      RunHandler([&] { dialog.setDefaultSuffix(SuffixFor(int(filters.indexOf(filter)) + 1)); });
    });
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
      chosen = dialog.selectedFiles().front();
      // indexOf gives -1 for an unknown filter; max keeps FilterIndex at 1 or above.
      FilterIndex = std::max(int(filters.indexOf(dialog.selectedNameFilter())) + 1, 1);
    }
  }
  if (!chosen || chosen->isEmpty()) {
    RecordDialogAnswer(std::nullopt);
    return false;
  }
  // A scripted name has had no dialog to add its suffix, so it is added here; a name that already
  // has one passes unchanged.
  FileName = QFileInfo(WithDefaultExt(*chosen, SuffixFor(FilterIndex))).absoluteFilePath();
  RecordDialogAnswer(FileName);
  return true;
}

TSaveChoice AskToSaveChanges(QWidget* owner) {
  if (TDialogScript::Active()) {
    const std::optional<QString> answer = TDialogScript::Pop();
    if (answer == QStringLiteral("save")) return TSaveChoice::Save;
    if (answer == QStringLiteral("discard")) return TSaveChoice::Discard;
    // Also reached when Pop gives nullopt, which equals neither text.
    return TSaveChoice::Cancel;
  }
  QMessageBox box(QMessageBox::Warning, kApplicationTitle, QStringLiteral("変更を保存しますか?"),
                  QMessageBox::NoButton, owner);
  QPushButton* save = box.addButton(QStringLiteral("保存"), QMessageBox::AcceptRole);
  QPushButton* discard = box.addButton(QStringLiteral("保存しない"), QMessageBox::DestructiveRole);
  QPushButton* cancel = box.addButton(QStringLiteral("キャンセル"), QMessageBox::RejectRole);
  box.setDefaultButton(save);
  // Esc or closing the box counts as this button, so unsaved changes are not discarded by it.
  box.setEscapeButton(cancel);
  box.exec();
  if (box.clickedButton() == save) return TSaveChoice::Save;
  if (box.clickedButton() == discard) return TSaveChoice::Discard;
  return TSaveChoice::Cancel;
}

bool TColorDialog::Execute() {
  QColor chosen;
  if (TDialogScript::Active()) {
    const auto answer = TDialogScript::Pop();
    if (!answer) return false;
    chosen = QColor("#" + *answer);
    if (!chosen.isValid()) return false;
  } else {
    // TColor holds red in its lowest byte: 0x0000FF is pure red, recorded below as "FF0000", a
    // form the scripted branch reads back.
    const QColor initial(Color & 0xFF, (Color >> 8) & 0xFF, (Color >> 16) & 0xFF);
    KeepQtDialogStateWithSettings();
    chosen = QColorDialog::getColor(initial, owner_);
    if (!chosen.isValid()) {
      RecordDialogAnswer(std::nullopt);
      return false;
    }
  }
  Color = RGB(chosen.red(), chosen.green(), chosen.blue());
  RecordDialogAnswer(chosen.name().mid(1).toUpper());  // RRGGBB
  return true;
}

namespace {

// At most `max` characters, counted as code points: a character beyond the
// basic plane (𠮟) is one, though it takes two of QString's units.
class TCharacterLimit : public QValidator {
 public:
  TCharacterLimit(int max, QObject* parent) : QValidator(parent), max_(max) {}
  State validate(QString& input, int& /*pos*/) const override {
    State state = Invalid;
    // QLineEdit refuses an edit that turns its text Invalid, so the extra character never appears.
    RunHandler([&] { state = input.toUcs4().size() <= max_ ? Acceptable : Invalid; });
    return state;
  }

 private:
  int max_;
};

}  // namespace

bool TTextDialog::Execute() {
  std::optional<QString> typed;
  if (TDialogScript::Active()) {
    typed = TDialogScript::Pop();
  } else {
    QInputDialog dialog(owner_);
    dialog.setWindowTitle(Title);
    dialog.setLabelText(Label);
    dialog.setTextValue(Text);
    if (MaxLength > 0) {
      // The dialog's own field: the limit holds while the user types.
      if (auto* field = dialog.findChild<QLineEdit*>())
        field->setValidator(new TCharacterLimit(MaxLength, field));
    }
    if (dialog.exec() == QDialog::Accepted) typed = dialog.textValue();
  }
  // Unlike a file name, an empty text is a valid answer; only nullopt means Cancel.
  if (!typed) return false;
  Text = *typed;
  return true;
}
