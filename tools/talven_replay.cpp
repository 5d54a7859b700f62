// talven-replay SCRIPT: runs the real main window headless (Qt's offscreen
// platform) and drives its handlers from a script, one command a line:
//   size W H            window sized so that the paper is W x H
//   down X Y | move X Y | up X Y   left-button pointer events on the paper
//   hane on|off         tick or untick "ハネ・ハライ"
//   <handler> [answer]  a command by its handler's name; a dialog it shows
//                       takes the answer (file name, RRGGBB colour, "cancel")
//   ComboBox1Change N   picks item N of the brush-size box first
//   save PATH           writes the paper to PATH as a BMP
// Errors a handler raises print "TALVEN: <message>" and the script goes on.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QTextStream>
#include <cstdio>
#include <iostream>

#include "app/application.h"
#include "app/command_table.h"
#include "app/dialogs.h"
#include "app/main_form.h"
#include "app/startup.h"
#include "documents/bmp_format.h"

namespace {

struct ScriptError {
  QString reason;
};

int ToInt(const QString& text) {
  bool ok = false;
  const int value = text.toInt(&ok);
  if (!ok) throw ScriptError{"not a number: " + text};
  return value;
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
    form.SetClientSize(ToInt(args[0]), ToInt(args[1]));
  } else if (command == "down" || command == "move" || command == "up") {
    expect(2);
    const int x = ToInt(args[0]), y = ToInt(args[1]);
    RunHandler([&] {
      if (command == "down") form.HanshiMouseDown(mbLeft, x, y);
      if (command == "move") form.HanshiMouseMove(x, y);
      if (command == "up") form.HanshiMouseUp(mbLeft, x, y);
    });
  } else if (command == "hane") {
    expect(1);
    if (args[0] != "on" && args[0] != "off") throw ScriptError{"hane takes on or off"};
    form.CheckBox1->setChecked(args[0] == "on");
  } else if (command == "save") {
    if (rest.isEmpty()) throw ScriptError{"save takes a path"};
    RunHandler([&] { SaveBmpFile(rest.toStdString(), form.Hanshi->Picture()); });
  } else if (const TCommand* handler = FindCommand(command.toStdString())) {
    if (command == "ComboBox1Change" || command == "ComboBox2Change") {
      expect(1);
      (command == "ComboBox1Change" ? form.ComboBox1 : form.ComboBox2)
          ->setCurrentIndex(ToInt(args[0]));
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

  QTextStream in(&file);
  int number = 0;
  while (!in.atEnd()) {
    const QString line = in.readLine().section('#', 0, 0).trimmed();
    ++number;
    if (line.isEmpty()) continue;
    try {
      RunLine(*form, line);
    } catch (const ScriptError& e) {
      std::cerr << "line " << number << ": " << e.reason.toStdString() << "\n";
      return 2;
    }
    QCoreApplication::processEvents();
  }
  return 0;
}
