// ファイル > 筆順を保存… and 筆順を開く…: the sheet's strokes as a replay
// script. The file starts with "# TALVEN strokes" and the paper's size; a
// picture the strokes cannot redraw (an opened or a pasted picture, the undo
// snapshot the sheet began with) lies beside it as "<name>-N.bmp", named by
// the script. talven-replay runs the file as it runs any script.
//
// Opening a strokes file runs nothing outside the sheet. The whole file is
// read and checked first (every line a line of the sheet, sizes the screen
// can show, every picture beside it and within the memory bound), so a file
// that cannot run changes nothing; then a new sheet is made from it and its
// strokes are played back at their recorded pace.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

#include "app/command_table.h"
#include "app/event_record.h"
#include "app/main_form.h"
#include "app/script_runner.h"
#include "core/bmp_format.h"
#include "core/file_io.h"
#include "core/replay_script.h"
#include "selection/clipboard.h"

namespace {

constexpr std::string_view kHeading = "# TALVEN strokes";
// The largest paper a strokes file may ask for: an 8K screen.
constexpr int kMaxWidth = 7680, kMaxHeight = 4320;
// The pixels all pictures of one file may hold together, and the largest
// file read (some ten hours of a 1000 Hz mouse).
constexpr std::int64_t kMaxPicturePixels = std::int64_t{4} * kMaxWidth * kMaxHeight;
constexpr std::int64_t kMaxFileBytes = std::int64_t{256} << 20;

std::string FileSystemName(const QString& path) {
  return QFile::encodeName(path).toStdString();
}

[[noreturn]] void FailCreate(const QString& path) {
  throw std::runtime_error("ﾌｧｲﾙ " + path.toStdString() + " を作成できません");
}

// "<name>-N.bmp" beside the script.
QString PictureName(const QFileInfo& script, std::size_t number) {
  return QStringLiteral("%1-%2.bmp").arg(script.completeBaseName()).arg(number);
}

void WriteStrokes(const QString& path, const TStrokeRecord& strokes) {
  const QFileInfo script(path);
  std::string text = std::string(kHeading) + '\n';
  TStrokeRecord::TReader reader = strokes.Read();
  TStrokeRecord::TStep step;
  while (reader.Next(step)) {
    QString name;
    if (step.Kind == TStrokeRecord::skPicture) {
      name = PictureName(script, step.PictureNumber);
      SaveBmpFile(FileSystemName(script.dir().filePath(name)), *step.Picture);
    }
    text += TStrokeRecord::Line(step, name.toStdString()) + '\n';
  }
  const fileio::SaveStatus status =
      fileio::SaveFile(FileSystemName(path), text.size(),
                       [&](int fd) { return fileio::WriteAll(fd, text.data(), text.size()); });
  if (status == fileio::SaveStatus::kCannotCreate) FailCreate(path);
  if (status == fileio::SaveStatus::kWriteFailed) throw std::runtime_error("ｽﾄﾘｰﾑへの書き込みｴﾗｰ");
}

// A strokes file read and checked whole: its text and the pictures its
// lines name, by name.
struct TStrokesFile {
  QString Path;
  std::string Text;
  std::map<std::string, TBitmap> Pictures;
};

[[noreturn]] void FailLine(const QString& path, int number, const std::string& text) {
  std::string shown = text.substr(0, 60);
  throw std::runtime_error("筆順ﾌｧｲﾙ " + path.toStdString() + " の " + std::to_string(number) +
                           " 行目は実行できません (" + shown + ")");
}

std::string ReadWhole(const QString& path) {
  struct stat info;
  fileio::OpenStatus status;
  const fileio::UniqueFd fd = fileio::OpenRegularForReading(FileSystemName(path), info, status);
  if (status != fileio::OpenStatus::kOpened)
    throw std::runtime_error("ﾌｧｲﾙ " + path.toStdString() + " は開けません");
  if (info.st_size > kMaxFileBytes) throw std::runtime_error("ﾒﾓﾘが不足しています");
  std::string text(std::size_t(info.st_size), '\0');
  if (fileio::ReadFull(fd.Get(), text.data(), text.size()) != ssize_t(text.size()))
    throw std::runtime_error("ｽﾄﾘｰﾑからの読み込みｴﾗｰ");
  return text;
}

// A picture beside the script, by a plain name (nothing elsewhere), whose
// header promises no more pixels than the bound leaves.
TBitmap ReadPicture(const QFileInfo& script, const std::string& name, std::int64_t& budget) {
  const QString file = script.dir().filePath(QString::fromStdString(name));
  const std::string path = FileSystemName(file);
  {
    struct stat info;
    fileio::OpenStatus status;
    const fileio::UniqueFd fd = fileio::OpenRegularForReading(path, info, status);
    std::uint8_t header[26] = {};
    if (status == fileio::OpenStatus::kOpened &&
        fileio::ReadFull(fd.Get(), header, sizeof header) == ssize_t(sizeof header)) {
      auto field = [&](int at) {
        return std::int64_t(std::int32_t(header[at] | header[at + 1] << 8 | header[at + 2] << 16 |
                                         std::uint32_t(header[at + 3]) << 24));
      };
      const std::int64_t pixels = std::abs(field(18)) * std::abs(field(22));
      if (pixels > budget) throw std::runtime_error("ﾒﾓﾘが不足しています");
    }
  }
  TBitmap picture = LoadBmpFile(path);
  budget -= std::int64_t(picture.Width()) * picture.Height();
  return picture;
}

bool PlainName(const std::string& name) {
  return name.find('/') == std::string::npos && name != "." && name != "..";
}

TStrokesFile ReadStrokesFile(const QString& path) {
  TStrokesFile file{path, ReadWhole(path), {}};
  const QFileInfo script(path);
  std::int64_t budget = kMaxPicturePixels;
  TScriptParser parser;
  std::size_t at = 0;
  while (at < file.Text.size() || parser.LineNumber() == 0) {
    const std::size_t end = std::min(file.Text.find('\n', at), file.Text.size());
    const std::string text = file.Text.substr(at, end - at);
    at = end + 1;
    if (parser.LineNumber() == 0 && std::string_view(text).substr(0, kHeading.size()) != kHeading)
      throw std::runtime_error("ﾌｧｲﾙ " + path.toStdString() + " は筆順ﾌｧｲﾙではありません");
    std::optional<TScriptLine> line;
    try {
      line = parser.Parse(text);
    } catch (const TScriptError&) {
      FailLine(path, parser.LineNumber(), text);
    }
    if (!line) continue;
    if (!IsSheetLine(*line)) FailLine(path, line->Number, text);
    if (line->Command == "size" && (line->Numbers[0] > kMaxWidth || line->Numbers[1] > kMaxHeight))
      FailLine(path, line->Number, text);
    if (IsPictureCommand(line->Command) && !file.Pictures.count(line->Rest)) {
      if (!PlainName(line->Rest)) FailLine(path, line->Number, text);
      try {
        file.Pictures[line->Rest] = ReadPicture(script, line->Rest, budget);
      } catch (const std::runtime_error& e) {
        throw std::runtime_error("筆順ﾌｧｲﾙ " + path.toStdString() + " の " +
                                 std::to_string(line->Number) + " 行目: " + e.what());
      }
    }
  }
  return file;
}

}  // namespace

void TMainForm::FileSaveStrokes() {
  if (!StrokesSaveDialog->Execute()) return;
  WriteStrokes(StrokesSaveDialog->FileName, Strokes);
}

void TMainForm::FileOpenStrokes() {
  if (!StrokesOpenDialog->Execute()) return;
  const TStrokesFile file = ReadStrokesFile(StrokesOpenDialog->FileName);
  // On the 半紙 its changes are saved or given up first; New then asks no
  // more.
  if (!AskToSaveChanges()) return;
  SavedState = History.State();
  StopPlayback();
  RunCommand(*this, *FindCommand("FileNew"));
  // The file's times are its own: once it has run, the brush's clock goes
  // on from where the screen's events left it.
  const std::int64_t now = BrushClock.Now();
  const TClipboardLeftAlone clipboard;
  const TScriptPictures pictures = [&file](const TScriptLine& line) {
    return file.Pictures.at(line.Rest);
  };
  TScriptParser parser;
  std::size_t at = 0;
  while (at < file.Text.size()) {
    const std::size_t end = std::min(file.Text.find('\n', at), file.Text.size());
    if (auto line = parser.Parse(std::string_view(file.Text).substr(at, end - at)))
      RunSheetLine(*this, *line, pictures);
    at = end + 1;
  }
  TScriptParser clock;
  const TBrushClock resumed =
      TBrushClock::Learnt(now, BrushClock.LastWasMovement(), BrushClock.LearnedGaps());
  RunSheetLine(*this, *clock.Parse(ClockLine(resumed)), pictures);
  StartPlayback();
}
