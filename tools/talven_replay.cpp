// talven-replay SCRIPT: runs the real main window headless (Qt's offscreen
// platform) and drives its handlers from a script, one command a line:
//   size W H            window sized so that the paper is W x H (0..32767)
//   down|move|up X Y [@MS] [p=P]   left-button pointer events on the paper
//                       (coordinates within +-1073741823) at time MS (whole
//                       milliseconds, any origin, never decreasing; without
//                       "@": 8 ms after the previous pointer line, the first
//                       at 0) with pen pressure P (0 to 1; without: 1)
//   leave               the pointer leaves the paper
//   hane on|off         tick or untick "ハネ・ハライ"
//   <handler> [answer]  a command by its handler's name; a dialog it shows
//                       takes the answer (file name, RRGGBB colour, "cancel")
//   ComboBox1Change N   picks item N of the brush-size box first
//   About1Click [ok]    shows the about box and closes it with its OK button
//   save PATH           writes the paper to PATH as a BMP
//   guide none|cross|nine|star   the guide shown over the paper
//   model PATH|sheet|none   a picture file or the sheet (then a blank sheet)
//                       becomes the model shown under the ink, or none does
// Errors a handler raises print "TALVEN: <message>" and the script goes on;
// a line the tool cannot run prints "line N: <reason>" and ends it (exit 2).
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextStream>
#include <QTimer>
#include <climits>
#include <cstdio>
#include <iostream>
#include <optional>

#include "app/about_box.h"
#include "app/application.h"
#include "app/command_table.h"
#include "app/dialogs.h"
#include "app/main_form.h"
#include "app/startup.h"
#include "core/bmp_format.h"
#include "practice/guides.h"

namespace {

struct ScriptError {
  QString reason;
};

// Sizes: the largest window a desktop can show; Qt and the paper take any
// size up to it without overflow.
constexpr int kMaxSize = 32767;
// Coordinates: the selection takes differences of two of them as int, so
// each must lie within half the int range.
constexpr int kMaxCoordinate = (1 << 30) - 1;

int ToInt(const QString& text, int min, int max) {
  bool ok = false;
  const qlonglong value = text.toLongLong(&ok);
  if (!ok) throw ScriptError{"not a number: " + text};
  if (value < min || value > max) {
    throw ScriptError{"out of range (" + QString::number(min) + " to " + QString::number(max) +
                      "): " + text};
  }
  return int(value);
}

// The time of the previous pointer line.
std::optional<qint64> last_pointer_time;

// The optional "@MS" and "p=P" after a pointer event's coordinates.
TPointerInfo PointerInfo(const QStringList& words) {
  static const QRegularExpression time("^@[0-9]{1,15}$");
  static const QRegularExpression pressure("^p=([0-9]+(\\.[0-9]*)?|\\.[0-9]+)$");
  TPointerInfo info;
  qsizetype i = 0;
  if (i < words.size() && words[i].startsWith('@')) {
    if (!time.match(words[i]).hasMatch()) throw ScriptError{"not a time: " + words[i]};
    info.TimeMs = words[i].mid(1).toLongLong();
    if (last_pointer_time && *info.TimeMs < *last_pointer_time)
      throw ScriptError{"time goes back: " + words[i] + " after @" +
                        QString::number(*last_pointer_time)};
    ++i;
  }
  if (i < words.size() && words[i].startsWith("p=")) {
    if (!pressure.match(words[i]).hasMatch()) throw ScriptError{"not a pressure: " + words[i]};
    const double p = words[i].mid(2).toDouble();
    if (p > 1) throw ScriptError{"pressure out of range (0 to 1): " + words[i]};
    info.Pressure = PressureSteps(p);
    ++i;
  }
  if (i < words.size()) throw ScriptError{"expected [@MS] [p=P] after X Y: " + words[i]};
  if (!info.TimeMs) info.TimeMs = last_pointer_time ? *last_pointer_time + kBrushTickMs : 0;
  last_pointer_time = info.TimeMs;
  return info;
}

void RunLine(TMainForm& form, const QString& line) {
  const QString command = line.section(' ', 0, 0, QString::SectionSkipEmpty);
  const QString rest = line.section(' ', 1, -1, QString::SectionSkipEmpty).trimmed();
  const QStringList args = rest.split(' ', Qt::SkipEmptyParts);
  auto expect = [&](int count) {
    if (args.size() != count)
      throw ScriptError{command + " takes " + QString::number(count) + " arguments"};
  };
  if (command == "size") {
    expect(2);
    form.SetClientSize(ToInt(args[0], 0, kMaxSize), ToInt(args[1], 0, kMaxSize));
  } else if (command == "down" || command == "move" || command == "up") {
    if (args.size() < 2 || args.size() > 4) throw ScriptError{command + " takes X Y [@MS] [p=P]"};
    const int x = ToInt(args[0], -kMaxCoordinate, kMaxCoordinate);
    const int y = ToInt(args[1], -kMaxCoordinate, kMaxCoordinate);
    const TPointerInfo info = PointerInfo(args.mid(2));
    RunHandler([&] {
      if (command == "down") form.HanshiMouseDown(mbLeft, x, y, info);
      if (command == "move") form.HanshiMouseMove(x, y, info);
      if (command == "up") form.HanshiMouseUp(mbLeft, x, y, info);
    });
  } else if (command == "leave") {
    expect(0);
    RunHandler([&] { form.HanshiMouseLeave(); });
  } else if (command == "hane") {
    expect(1);
    if (args[0] != "on" && args[0] != "off") throw ScriptError{"hane takes on or off"};
    form.CheckBox1->setChecked(args[0] == "on");
  } else if (command == "brush") {
    expect(1);
    if (args[0] != "classic" && args[0] != "sumi") throw ScriptError{"brush takes classic or sumi"};
    form.SetBrushModel(args[0] == "sumi" ? bmSumi : bmClassic);
  } else if (command == "density") {
    expect(1);
    form.SetInkDensity(ToInt(args[0], kMinInkDensity, kMaxInkDensity));
  } else if (command == "guide") {
    expect(1);
    const std::optional<TGuide> guide = GuideFromName(args[0].toStdString());
    if (!guide) throw ScriptError{"guide takes none, cross, nine or star"};
    form.SetGuide(*guide);
  } else if (command == "model") {
    if (rest.isEmpty()) throw ScriptError{"model takes a path, sheet or none"};
    RunHandler([&] {
      if (rest == "sheet")
        form.ModelFromSheet();
      else if (rest == "none")
        form.ModelClear();
      else
        form.OpenModelFile(rest);
    });
  } else if (command == "save") {
    if (rest.isEmpty()) throw ScriptError{"save takes a path"};
    RunHandler([&] { SaveBmpFile(rest.toStdString(), form.Hanshi->Picture()); });
  } else if (const TCommand* handler = FindCommand(command.toStdString())) {
    if (command == "ComboBox1Change" || command == "ComboBox2Change") {
      expect(1);
      (command == "ComboBox1Change" ? form.ComboBox1 : form.ComboBox2)
          ->setCurrentIndex(ToInt(args[0], INT_MIN, INT_MAX));
    } else if (command == "About1Click") {
      // The modal box is answered from its own event loop, as a user would.
      if (!rest.isEmpty() && rest != "ok") throw ScriptError{"About1Click takes ok or nothing"};
      QTimer::singleShot(0, [] { AboutBox->OKButton->click(); });
    } else if (!rest.isEmpty()) {
      TDialogScript::Push(rest == "cancel" ? std::nullopt : std::optional<QString>(rest));
    }
    RunHandler([&] { (form.*(handler->Handler))(); });
    TDialogScript::Clear();
  } else {
    throw ScriptError{"unknown command: " + command};
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // stderr carries the script's own lines only, not Qt's remarks on the
  // headless platform.
  QuietHeadlessQtWarnings();
  QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, false);
  QApplication app(argc, argv);
  SetUpApplication();
  if (argc != 2) {
    std::fprintf(stderr, "usage: talven-replay SCRIPT\n");
    return 2;
  }
  QFile file(QString::fromLocal8Bit(argv[1]));
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
    std::fprintf(stderr, "talven-replay: cannot read %s\n", argv[1]);
    return 2;
  }
  SetErrorSink([](const QString& text) { std::cerr << "TALVEN: " << text.toStdString() << "\n"; });
  TDialogScript::SetActive(true);
  TMainForm* form = CreateProgramWindows();
  form->show();
  // A script means the same on every machine: it starts from the program's
  // defaults, whatever a settings file beside the program holds.
  form->SetBrushModel(bmClassic);
  form->SetInkDensity(kMaxInkDensity);
  form->SetGuide(TGuide::None);

  QTextStream in(&file);
  int number = 0;
  while (!in.atEnd()) {
    const QString line = in.readLine().section('#', 0, 0).trimmed();
    ++number;
    if (line.isEmpty()) continue;
    // The whole line runs as a handler does, so that an error raised outside
    // the handlers it calls (a resize of the hidden window) is reported the
    // same way; only the script's own errors end it.
    std::optional<ScriptError> failed;
    RunHandler([&] {
      try {
        RunLine(*form, line);
      } catch (const ScriptError& e) {
        failed = e;
      }
    });
    if (failed) {
      std::cerr << "line " << number << ": " << failed->reason.toStdString() << "\n";
      return 2;
    }
    QCoreApplication::processEvents();
  }
  return 0;
}
