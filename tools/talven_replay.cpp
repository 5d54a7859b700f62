// talven-replay SCRIPT: runs the real main window headless (Qt's offscreen
// platform) and drives its handlers from a script, one command a line (the
// lines are described in core/replay_script.h and the README):
//   size W H, down|move|up X Y [@MS] [p=P], leave, hane on|off,
//   brush classic|sumi, density N, clock ...   the sheet and the brush
//   paste|open|snapshot PATH   a picture kept beside the script (PATH is
//                       relative to the script's folder)
//   reload              the paper read back as Print reads it
//   <handler> [answer]  a command by its handler's name; a dialog it shows
//                       takes the answer (file name, RRGGBB colour, "cancel")
//   About1Click [ok]    shows the about box and closes it with its OK button
//   save PATH           writes the whole sheet to PATH as a BMP (a PNG when
//                       PATH ends in .png)
//   paper window|hanshi the window-sized paper or the 半紙, a new sheet
//   strokes save|open PATH   ファイル > 筆順を保存 / 筆順を開く with PATH
//   play                表示 > 筆順を再生, ended at once on the finished sheet
//   guide none|cross|nine|star   the guide shown over the paper
//   model PATH|sheet|none   a picture file or the sheet (then a blank sheet)
//                       becomes the model shown under the ink, or none does
//   zoom PERCENT|fit    the view of a sheet not the window's size
//   cells 1|2|4|6       characters on the sheet (表示 > 字数)
//   tehon TEXT|none     the characters written by the brush as the model
//   kakijun             書き順 run to its end at once
//   tensaku             添削: prints "cell C stroke N: ok|order M|backwards|
//                       missing|far" for each model stroke, "extra cell C
//                       stroke M" for each stroke that is none, "score G/T";
//                       its marks show until the next line that is input
//   view PATH           what the window shows (sheet, guide, model, marks) as
//                       a picture, PNG or BMP by PATH's extension
// Errors a handler raises print "TALVEN: <message>" and the script goes on;
// a line the tool cannot run prints "line N: <reason>" and ends it (exit 2).
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPushButton>
#include <QTextStream>
#include <QTimer>
#include <cstdio>
#include <iostream>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>

#include "app/about_box.h"
#include "app/application.h"
#include "app/command_table.h"
#include "app/dialogs.h"
#include "app/main_form.h"
#include "app/script_runner.h"
#include "app/startup.h"
#include "core/bmp_format.h"
#include "core/replay_script.h"
#include "documents/picture_file.h"
#include "practice/guides.h"
#include "practice/tehon.h"

namespace {

QString Text(const std::string& text) {
  return QString::fromStdString(text);
}

// Pictures named by a script lie relative to the script's folder.
TScriptPictures PicturesBeside(const QString& script) {
  const QDir folder = QFileInfo(script).absoluteDir();
  return [folder](const TScriptLine& line) {
    return LoadBmpFile(QFile::encodeName(folder.absoluteFilePath(Text(line.Rest))).toStdString());
  };
}

void RunLine(TMainForm& form, const TScriptLine& line, const TScriptPictures& pictures) {
  const std::string& command = line.Command;
  const QString rest = Text(line.Rest);
  if (RunViewLine(form, line)) return;
  if (IsSheetLine(line)) {
    RunSheetLine(form, line, pictures);
  } else if (command == "save") {
    // The whole sheet, as a PNG where the name says so; the 半紙's with its
    // size on paper.
    RunHandler([&] {
      SavePictureFile(rest, form.Hanshi->Sheet(), FormatForName(rest, TPictureFormat::Bmp),
                      form.OnHanshi() ? kHanshiPixelsPerMetre : 0);
    });
  } else if (command == "strokes") {
    const TCommand* handler =
        FindCommand(line.Args[0] == "save" ? "FileSaveStrokes" : "FileOpenStrokes");
    const TScriptedAnswer answer(rest);
    RunCommand(form, *handler);
  } else if (command == "guide") {
    if (line.Args.size() != 1) throw TScriptError("guide takes 1 arguments");
    const std::optional<TGuide> guide = GuideFromName(line.Args[0]);
    if (!guide) throw TScriptError("guide takes none, cross, nine or star");
    form.SetGuide(*guide);
  } else if (command == "model") {
    if (rest.isEmpty()) throw TScriptError("model takes a path, sheet or none");
    RunHandler([&] {
      if (rest == "sheet")
        form.ModelFromSheet();
      else if (rest == "none")
        form.ModelClear();
      else
        form.OpenModelFile(rest);
    });
  } else if (command == "kakijun") {
    // Headless: every stroke drawn at once, then the model shown whole.
    RunHandler([&] {
      form.ViewKakijun();
      form.Tehon->StepKakijun(std::numeric_limits<std::int64_t>::max());
    });
  } else if (command == "tensaku") {
    RunHandler([&] {
      form.ViewTensaku();
      if (const std::optional<TTensaku> judgement = form.Tehon->Judge(form.Tehon->Strictness))
        for (const std::string& text : TensakuLines(*judgement)) std::cout << text << "\n";
      std::cout.flush();
    });
  } else if (command == "play") {
    // Headless: the playback ends on the finished sheet at once.
    RunHandler([&] {
      form.ViewPlayStrokes();
      form.StopPlayback();
    });
  } else if (const TCommand* handler = FindCommand(command)) {
    if (command == "About1Click") {
      // The modal box is answered from its own event loop, as a user would.
      QTimer::singleShot(0, [] { AboutBox->OKButton->click(); });
    } else if (!rest.isEmpty()) {
      TDialogScript::Push(rest == "cancel" ? std::nullopt : std::optional<QString>(rest));
    }
    RunCommand(form, *handler);
    TDialogScript::Clear();
  } else {
    throw TScriptError("unknown command: " + command);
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
  {
    const TScriptedAnswer fresh(QStringLiteral("discard"));
    form->SetPaperMode(TPaperMode::Window);
  }
  form->SetCellCount(1);
  form->SetStrictness(TStrictness::Normal);

  const TScriptPictures pictures = PicturesBeside(file.fileName());
  TScriptParser parser;
  QTextStream in(&file);
  while (!in.atEnd()) {
    const QString text = in.readLine();
    // The whole line runs as a handler does, so that an error raised outside
    // the handlers it calls (a resize of the hidden window) is reported the
    // same way; only the script's own errors end it.
    std::optional<std::string> failed;
    RunHandler([&] {
      try {
        if (const auto line = parser.Parse(text.toStdString())) RunLine(*form, *line, pictures);
      } catch (const TScriptError& e) {
        failed = e.what();
      }
    });
    if (failed) {
      std::cerr << ScriptErrorText(parser.LineNumber(), *failed) << "\n";
      return 2;
    }
    QCoreApplication::processEvents();
  }
  return 0;
}
