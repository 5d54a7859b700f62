// Print and Printer set-up. Print first sends the paper through a temporary
// BMP file and back, so that the paper becomes the picture read from that
// file (with a fresh canvas); then the print dialog, then one page with the
// paper unscaled at the top-left corner of the printable area. The 半紙
// prints at its size on paper, centred, or scaled down to fit the area.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QImage>
#include <QPainter>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "app/event_record.h"
#include "app/main_form.h"
#include "core/bmp_format.h"
#include "core/file_io.h"
#include "core/page_fit.h"
#include "documents/print_dialogs.h"

namespace {

std::optional<unsigned> next_number_for_testing;

// The temporary directory, with its trailing separator.
std::string TempDirectory() {
  const char* dir = std::getenv("TMPDIR");
  std::string path = dir && *dir ? dir : "/tmp";
  if (path.back() != '/') path += '/';
  return path;
}

// Where the search for a free name starts: 1..0xFFFF, not guessable.
unsigned FirstNumber() {
  if (next_number_for_testing) return std::exchange(next_number_for_testing, std::nullopt).value();
  std::random_device random;
  return random() % 0xFFFF + 1;
}

// A file this command created. The guard closes it and removes it, but only
// while its name still leads to this very file: never a file or link that
// someone else has put under the name since.
class TOwnedFile {
 public:
  TOwnedFile() = default;
  TOwnedFile(const TOwnedFile&) = delete;
  TOwnedFile& operator=(const TOwnedFile&) = delete;
  ~TOwnedFile() { Remove(); }

  // Creates `path`, empty, only if nothing (not even a dangling link) has
  // that name. Returns 0 or the errno (EEXIST: the name is taken).
  int Create(const std::string& path) {
    fileio::UniqueFd fd(
        ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    struct stat st;
    if (!fd.Valid() || ::fstat(fd.Get(), &st) != 0) return errno;
    path_ = path;
    fd_ = std::move(fd);
    device_ = st.st_dev;
    inode_ = st.st_ino;
    return 0;
  }

  void Remove() {
    if (!fd_.Valid()) return;
    struct stat st;
    if (::lstat(path_.c_str(), &st) == 0 && st.st_dev == device_ && st.st_ino == inode_)
      ::unlink(path_.c_str());
    fd_.Reset();
  }

  int Fd() const { return fd_.Get(); }

 private:
  std::string path_;
  fileio::UniqueFd fd_;
  dev_t device_ = 0;
  ino_t inode_ = 0;
};

// The name holder "~TV<hex>.TMP" and the picture copy "~TV<hex>.BMP" beside
// it in the temporary directory. A number is used only when both names are
// free; if the picture copy's name is taken, our name holder goes and the
// next number is tried. Both files are gone when this object is.
class TPrintTempFiles {
 public:
  TPrintTempFiles() {
    const std::string dir = TempDirectory();
    unsigned number = FirstNumber();
    std::string stem;
    for (unsigned tried = 0; tried < 0xFFFF; ++tried, number = number % 0xFFFF + 1) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "%X", number);
      stem = dir + "~TV" + hex;
      int error = holder_.Create(stem + ".TMP");
      if (error == EEXIST) continue;
      if (error == 0) {
        error = picture_.Create(stem + ".BMP");
        if (error == 0) return;
        holder_.Remove();
        if (error == EEXIST) continue;
      }
      break;
    }
    throw std::runtime_error("ﾌｧｲﾙ " + stem + ".BMP を作成できません");
  }

  // Writes the picture into the picture copy and reads it back from there.
  TBitmap WriteAndReadBack(const TBitmap& picture) {
    const std::vector<std::uint8_t> bytes = EncodeBmp(picture);
    if (!fileio::WriteAll(picture_.Fd(), bytes.data(), bytes.size()))
      throw std::runtime_error("ｽﾄﾘｰﾑへの書き込みｴﾗｰ");
    struct stat st;
    if (::fstat(picture_.Fd(), &st) != 0) throw std::runtime_error("ｽﾄﾘｰﾑからの読み込みｴﾗｰ");
    std::vector<std::uint8_t> file(std::size_t(st.st_size));
    if (fileio::PreadFull(picture_.Fd(), file.data(), file.size(), 0) != ssize_t(file.size()))
      throw std::runtime_error("ｽﾄﾘｰﾑからの読み込みｴﾗｰ");
    return DecodeBmp(file.data(), file.size());
  }

  // The picture copy first, then the name holder.
  ~TPrintTempFiles() { picture_.Remove(); }

 private:
  TOwnedFile holder_;
  TOwnedFile picture_;
};

// The paper on the page: pixel for pixel from the printable area's top-left
// corner, cut off at the area's right and bottom edges.
void DrawPaper(QPainter& page, const TBitmap& paper) {
  if (paper.Empty()) return;
  const QImage view(reinterpret_cast<const uchar*>(paper.Pixels()), paper.Width(), paper.Height(),
                    paper.Width() * 4, QImage::Format_RGB32);
  page.setClipRect(QRect(0, 0, page.device()->width(), page.device()->height()));
  page.drawImage(QPoint(0, 0), view);
}

// The 半紙 on the page: 243 x 334 mm where the printable area holds it, else
// as large as it fits; centred either way.
void DrawHanshi(QPainter& page, const TBitmap& sheet) {
  if (sheet.Empty()) return;
  const QImage view(reinterpret_cast<const uchar*>(sheet.Pixels()), sheet.Width(), sheet.Height(),
                    sheet.Width() * 4, QImage::Format_RGB32);
  QPaintDevice& device = *page.device();
  const TPagePlace place =
      PlaceSheetOnPage(kHanshiWidthMm, kHanshiHeightMm, device.width(), device.height(),
                       device.logicalDpiX(), device.logicalDpiY());
  page.setRenderHint(QPainter::SmoothPixmapTransform);
  page.drawImage(QRectF(place.Left, place.Top, place.Width, place.Height), view);
}

// Ends a document left open by a failure while drawing the page.
struct TOpenDocumentGuard {
  ~TOpenDocumentGuard() {
    if (Printer().Printing()) Printer().Abort();
  }
};

}  // namespace

void SetNextPrintTempNumberForTesting(unsigned number) {
  next_number_for_testing = number;
}

void TMainForm::FilePrint() {
  {
    // The paper through a temporary file and back: the old bitmap is replaced
    // only once the copy has been read. Both files go, failures included.
    TPrintTempFiles temp;
    Hanshi->SetPicture(temp.WriteAndReadBack(Hanshi->Sheet()));
  }
  RecordLine(QStringLiteral("reload"));  // the same pixels, on a fresh canvas
  if (!PrintDialog) PrintDialog = new TPrintDialog(this);
  if (!PrintDialog->Execute()) return;
  QPainter& page = Printer().BeginDoc();  // one page
  const TOpenDocumentGuard guard;
  if (OnHanshi())
    DrawHanshi(page, Hanshi->Sheet());
  else
    DrawPaper(page, Hanshi->Sheet());
  Printer().EndDoc();
}

void TMainForm::FilePrintSetup() {
  if (!PrintSetupDialog) PrintSetupDialog = new TPrinterSetupDialog(this);
  PrintSetupDialog->Execute();
}
