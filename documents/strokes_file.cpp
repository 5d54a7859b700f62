// ファイル > 筆順を保存… and 筆順を開く…: the sheet's strokes as a replay
// script (core/strokes_file.h). The file starts with "# TALVEN strokes" and
// the paper's size; a picture the strokes cannot redraw (an opened or a
// pasted picture, the undo snapshot the sheet began with) lies in a folder
// of the file's own beside it, named by the script. talven-replay runs the
// file as it runs any script.
//
// Opening a strokes file runs nothing outside the sheet. The file is read
// line by line and checked whole first (every line a line of the sheet,
// sizes the screen can show, every picture beside it or in a folder beside
// it, no link, and all of them within the memory bound before any is
// decoded), so a file that cannot run changes nothing; then a new sheet is
// made from it, reading the file again as it runs, and its strokes are
// played back at their recorded pace.
#include "core/strokes_file.h"

#include <fcntl.h>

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

// The largest paper a strokes file may ask for: an 8K screen.
constexpr int kMaxWidth = 7680, kMaxHeight = 4320;
// The pixels all pictures of one file may hold together: one such paper.
constexpr std::int64_t kMaxPicturePixels = std::int64_t{kMaxWidth} * kMaxHeight;

std::string FileSystemName(const QString& path) {
  return QFile::encodeName(path).toStdString();
}

// A strokes file checked whole, open for the run: the pictures its lines
// name, by name.
struct TStrokesFile {
  fileio::UniqueFd Fd;
  std::map<std::string, TBitmap> Pictures;
};

[[noreturn]] void FailLine(const QString& path, int number, const std::string& text) {
  std::string shown = text.substr(0, 60);
  throw std::runtime_error("筆順ﾌｧｲﾙ " + path.toStdString() + " の " + std::to_string(number) +
                           " 行目は実行できません (" + shown + ")");
}

bool PlainName(std::string_view name) {
  return !name.empty() && name.find('/') == std::string_view::npos && name != "." && name != "..";
}

// A picture's name as a strokes file may give it: a plain name beside the
// file, or one in a folder beside it.
bool PictureName(const std::string& name) {
  const std::size_t slash = name.find('/');
  if (slash == std::string::npos) return PlainName(name);
  return PlainName(std::string_view(name).substr(0, slash)) &&
         PlainName(std::string_view(name).substr(slash + 1));
}

// Opens a picture of the script in the folder open at `dir`, following no
// link, so nothing outside the folder is read.
fileio::UniqueFd OpenPicture(int dir, const std::string& name) {
  const std::size_t slash = name.find('/');
  fileio::UniqueFd folder;
  int from = dir;
  if (slash != std::string::npos) {
    folder.Reset(::openat(dir, name.substr(0, slash).c_str(),
                          O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    from = folder.Get();
  }
  const std::string file = slash == std::string::npos ? name : name.substr(slash + 1);
  fileio::UniqueFd fd;
  struct stat info;
  if (from >= 0)
    fd.Reset(
        ::openat(from, file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd.Valid() || ::fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode))
    throw std::runtime_error("ﾌｧｲﾙ " + name + " は開けません");
  return fd;
}

// The script's lines in order: `each` gets the text and its parsed line.
template <class Each>
void ForEachScriptLine(TScriptLines& lines, const QString& path, Each each) {
  TScriptParser parser;
  std::string text;
  for (;;) {
    bool more;
    try {
      more = lines.Next(text);
    } catch (const std::length_error&) {
      FailLine(path, parser.LineNumber() + 1, "longer than 1 MB");
    }
    if (!more) break;
    std::optional<TScriptLine> line;
    try {
      line = parser.Parse(text);
    } catch (const TScriptError&) {
      FailLine(path, parser.LineNumber(), text);
    }
    each(text, line, parser.LineNumber());
  }
}

[[noreturn]] void FailPicture(const QString& path, int number, const std::string& what) {
  throw std::runtime_error("筆順ﾌｧｲﾙ " + path.toStdString() + " の " + std::to_string(number) +
                           " 行目: " + what);
}

void CheckHeading(TScriptLines& lines, const QString& path) {
  std::string first;
  bool headed = false;
  try {
    headed = lines.Next(first) && std::string_view(first).starts_with(kStrokesHeading);
  } catch (const std::length_error&) {
  }
  if (!headed) throw std::runtime_error("ﾌｧｲﾙ " + path.toStdString() + " は筆順ﾌｧｲﾙではありません");
  lines.Rewind();
}

// Checks every line and the sizes the pictures declare, all of them before
// any is decoded; returns the pictures' names with the line that first
// names each.
std::map<std::string, int> CheckLines(TScriptLines& lines, const QString& path, int dir) {
  std::map<std::string, int> pictures;
  std::int64_t pixels = 0;
  ForEachScriptLine(lines, path, [&](const std::string& text, const auto& line, int) {
    if (!line) return;
    if (!IsSheetLine(*line)) FailLine(path, line->Number, text);
    if (line->Command == "size" && (line->Numbers[0] > kMaxWidth || line->Numbers[1] > kMaxHeight))
      FailLine(path, line->Number, text);
    if (!IsPictureCommand(line->Command) || pictures.count(line->Rest)) return;
    if (!PictureName(line->Rest)) FailLine(path, line->Number, text);
    pictures[line->Rest] = line->Number;
    try {
      const TBmpSize size = ReadBmpSize(OpenPicture(dir, line->Rest).Get());
      pixels += std::int64_t(size.Width) * size.Height;
    } catch (const std::runtime_error& e) {
      FailPicture(path, line->Number, e.what());
    }
    if (pixels > kMaxPicturePixels) FailPicture(path, line->Number, "ﾒﾓﾘが不足しています");
  });
  return pictures;
}

// Decodes the pictures, each held to what is left of the bound (a file
// may have changed since its header was read).
std::map<std::string, TBitmap> LoadPictures(const std::map<std::string, int>& names,
                                            const QString& path, int dir) {
  std::map<std::string, TBitmap> pictures;
  std::int64_t budget = kMaxPicturePixels;
  for (const auto& [name, number] : names) {
    try {
      const fileio::UniqueFd fd = OpenPicture(dir, name);
      const TBmpSize size = ReadBmpSize(fd.Get());
      if (std::int64_t(size.Width) * size.Height > budget)
        throw std::runtime_error("ﾒﾓﾘが不足しています");
      TBitmap picture = LoadBmpFile(fd.Get());
      budget -= std::int64_t(picture.Width()) * picture.Height();
      pictures[name] = std::move(picture);
    } catch (const std::runtime_error& e) {
      FailPicture(path, number, e.what());
    }
  }
  return pictures;
}

TStrokesFile ReadStrokesFile(const QString& path) {
  // Saves wait while the script and its pictures are read; the folder is
  // opened for the pictures also where it may not be listed.
  const std::string folder = FileSystemName(QFileInfo(path).absolutePath());
  const TDirectoryLock lock(folder, true);
  const fileio::UniqueFd dir(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  TStrokesFile file;
  struct stat info;
  fileio::OpenStatus status;
  file.Fd = fileio::OpenRegularForReading(FileSystemName(path), info, status);
  if (status != fileio::OpenStatus::kOpened)
    throw std::runtime_error("ﾌｧｲﾙ " + path.toStdString() + " は開けません");
  TScriptLines lines(file.Fd.Get());
  CheckHeading(lines, path);
  const std::map<std::string, int> names = CheckLines(lines, path, dir.Get());
  file.Pictures = LoadPictures(names, path, dir.Get());
  return file;
}

}  // namespace

void TMainForm::FileSaveStrokes() {
  if (!StrokesSaveDialog->Execute()) return;
  SaveStrokesFile(FileSystemName(StrokesSaveDialog->FileName), Strokes);
}

void TMainForm::FileOpenStrokes() {
  if (!StrokesOpenDialog->Execute()) return;
  const QString path = StrokesOpenDialog->FileName;
  TStrokesFile file = ReadStrokesFile(path);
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
  TScriptLines lines(file.Fd.Get());
  ForEachScriptLine(lines, path,
                    [&](const std::string&, const std::optional<TScriptLine>& line, int) {
                      if (line) RunSheetLine(*this, *line, pictures);
                    });
  TScriptParser clock;
  const TBrushClock resumed =
      TBrushClock::Learnt(now, BrushClock.LastWasMovement(), BrushClock.LearnedGaps());
  RunSheetLine(*this, *clock.Parse(ClockLine(resumed)), pictures);
  StartPlayback();
}
