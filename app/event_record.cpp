#include "app/event_record.h"

#include <fcntl.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QResizeEvent>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/application.h"
#include "app/command_table.h"
#include "app/main_form.h"
#include "core/file_io.h"

namespace {

struct Record {
  fileio::UniqueFd file;
  // The dialog answer of the command now running: unset while none came.
  std::optional<std::optional<QString>> answer;
  QSize size;
};

Record& TheRecord() {
  static Record record;
  return record;
}

void Write(const QString& line) {
  Record& record = TheRecord();
  if (!record.file.Valid()) return;
  const QByteArray bytes = (line + '\n').toUtf8();
  if (!fileio::WriteAll(record.file.Get(), bytes.constData(), std::size_t(bytes.size()))) {
    std::fprintf(stderr, "TALVEN: the event record stopped: %s\n", std::strerror(errno));
    record.file.Reset();
  }
}

// The item a brush-size box shows as picked, as its handler reads it: -1
// once its text was edited away from the item.
int PickedItem(const QComboBox* box) {
  const int index = box->currentIndex();
  return index >= 0 && box->currentText() == box->itemText(index) ? index : -1;
}

// A script line ends at a line break and a "#" starts a comment; spaces
// around an answer are trimmed.
bool FitsOnAScriptLine(const QString& answer) {
  return !answer.contains('\n') && !answer.contains('\r') && !answer.contains('#') &&
         answer == answer.trimmed() && !answer.isEmpty();
}

void WriteCommand(TMainForm* form, const TCommand& command) {
  Record& record = TheRecord();
  QString line = QString::fromUtf8(command.Name.data(), qsizetype(command.Name.size()));
  if (command.Box) {
    line += ' ' + QString::number(PickedItem(form->*command.Box));
  } else if (record.answer) {
    const std::optional<QString>& answer = *record.answer;
    if (!answer)
      line += QStringLiteral(" cancel");
    else if (FitsOnAScriptLine(*answer))
      line += ' ' + *answer;
    else
      line = "# " + line + ": the dialog's answer does not fit on a script line";
  }
  record.answer.reset();
  Write(line);
}

// The paper is the client area: its size is the script's "size".
class TSizeWatch : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::Resize) return false;
    RunHandler([&] {
      const QSize size = static_cast<QResizeEvent*>(event)->size();
      if (size != TheRecord().size) {
        TheRecord().size = size;
        Write(QStringLiteral("size %1 %2").arg(size.width()).arg(size.height()));
      }
    });
    return false;
  }
};

// Each command's controls get a second connection, made after the one that
// runs the handler: the line follows the handler, with its dialog's answer.
void FollowCommands(TMainForm* form) {
  for (const TCommand& command : CommandTable()) {
    auto write = [form, &command] { RunHandler([&] { WriteCommand(form, command); }); };
    if (command.MenuItem)
      QObject::connect(form->*command.MenuItem, &QAction::triggered, form, write);
    if (command.ToolButton)
      QObject::connect(form->*command.ToolButton, &QToolButton::clicked, form, write);
    if (command.Box) {
      QComboBox* box = form->*command.Box;
      QObject::connect(box, &QComboBox::activated, form, write);
      QObject::connect(box->lineEdit(), &QLineEdit::textEdited, form, write);
    }
  }
  QObject::connect(form->CheckBox1, &QCheckBox::toggled, form, [](bool on) {
    RunHandler([on] { Write(on ? QStringLiteral("hane on") : QStringLiteral("hane off")); });
  });
}

}  // namespace

void StartEventRecord(TMainForm* form) {
  const QByteArray path = qgetenv("TALVEN_RECORD");
  if (path.isEmpty()) return;
  Record& record = TheRecord();
  record.file.Reset(
      ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0644));
  if (!record.file.Valid()) {
    std::fprintf(stderr, "TALVEN: cannot write the event record %s: %s\n", path.constData(),
                 std::strerror(errno));
    return;
  }
  Write(QStringLiteral("# TALVEN event record: replay with talven-replay"));
  QWidget* client = form->centralWidget();
  record.size = client->size();
  Write(QStringLiteral("size %1 %2").arg(record.size.width()).arg(record.size.height()));
  if (form->CheckBox1->isChecked()) Write(QStringLiteral("hane on"));
  // The brush in force, so that the record replays the same whatever the
  // settings of the machine that replays it.
  Write(form->BrushModel == bmSumi ? QStringLiteral("brush sumi")
                                   : QStringLiteral("brush classic"));
  Write(QStringLiteral("density %1").arg(form->InkDensity));
  client->installEventFilter(new TSizeWatch(form));
  FollowCommands(form);
}

void StopEventRecord() {
  TheRecord().file.Reset();
}

QString PointerEventLine(const char* kind, int x, int y, const TPointerInfo& info) {
  QString line = QStringLiteral("%1 %2 %3").arg(QLatin1String(kind)).arg(x).arg(y);
  if (info.TimeMs) line += QStringLiteral(" @%1").arg(*info.TimeMs);
  if (info.Pressure != kPressureOne) {
    // Steps of 1/1024 have at most ten decimals: the text is exact.
    QString p = QString::number(double(info.Pressure) / kPressureOne, 'f', 10);
    while (p.endsWith('0')) p.chop(1);
    if (p.endsWith('.')) p.chop(1);
    line += " p=" + p;
  }
  return line;
}

void RecordPointerEvent(const char* kind, int x, int y, const TPointerInfo& info) {
  if (TheRecord().file.Valid()) Write(PointerEventLine(kind, x, y, info));
}

void RecordLine(const QString& line) {
  Write(line);
}

void RecordDialogAnswer(const std::optional<QString>& answer) {
  if (TheRecord().file.Valid()) TheRecord().answer = answer;
}
