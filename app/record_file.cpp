/*
 * Appends lines to a file through a queue in memory, so a slow reader does not hold up the caller.
 * Write queues a line and Flush sends what the descriptor takes, leaving the rest to a notifier
 * that calls Flush again. A failed write, an overfull queue or a failed picture ends in Stop,
 * which closes the record; from then on Write and WritePicture do nothing.
 */
#include "app/record_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>

#include "app/application.h"
#include "core/bmp_format.h"
#include "core/replay_script.h"

TRecordFile::TRecordFile() = default;

TRecordFile::~TRecordFile() {
  Close();
}

bool TRecordFile::Open(const QByteArray& path) {
  Close();
  // A reader that goes away must not end the program: the write says so.
  std::signal(SIGPIPE, SIG_IGN);
  fd_.Reset(::open(path.constData(),
                   O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0644));
  if (!fd_.Valid()) {
    std::fprintf(stderr, "TALVEN: cannot write the event record %s: %s\n", path.constData(),
                 std::strerror(errno));
    return false;
  }
  path_ = path;
  pictures_ = 0;
  written_ = whole_ = 0;
  // The pictures of the record this one replaces.
  const QFileInfo record(QFile::decodeName(path));
  // Failing to open the folder only skips the clean-up; the record still opens.
  const fileio::UniqueFd dir(::open(QFile::encodeName(record.absolutePath()).constData(),
                                    O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.Valid())
    fileio::RemoveOldPictureFolders(dir.Get(), QFile::encodeName(record.fileName()).toStdString(),
                                    {});
  return true;
}

// The notifier goes before the descriptor it watches is closed. Lines still waiting are dropped,
// not written.
void TRecordFile::Close() {
  writable_.reset();
  pending_.clear();
  fd_.Reset();
  folder_.Keep();
}

// The cut needs the open descriptor, so it comes before Close.
void TRecordFile::Stop(const char* why) {
  std::fprintf(stderr, "TALVEN: the event record stopped: %s\n", why);
  // A line cut off by the error goes: the record ends on a whole line.
  if (written_ > whole_) ::ftruncate(fd_.Get(), off_t(whole_));
  Close();
}

void TRecordFile::Write(const QString& line) {
  if (!Active()) return;
  pending_ += (line + '\n').toUtf8();
  Flush();
}

// Writes what waits as far as the file takes it now; the rest goes out when
// the file is writable again.
void TRecordFile::Flush() {
  std::size_t written = 0;
  const fileio::WriteNowStatus status = fileio::WriteAvailable(
      fd_.Get(), pending_.constData(), std::size_t(pending_.size()), written);
  if (written > 0) {
    // Looks only at the bytes just taken, and uses written_ before it grows: with 100 bytes in the
    // file, 30 taken and their last newline at index 19, whole_ becomes 120 and written_ 130. Stop
    // would then cut 10 bytes.
    const qsizetype lineEnd = pending_.lastIndexOf('\n', qsizetype(written) - 1);
    if (lineEnd >= 0) whole_ = written_ + std::uint64_t(lineEnd) + 1;
  }
  written_ += written;
  pending_.remove(0, qsizetype(written));
  if (status == fileio::WriteNowStatus::kFailed) {
    Stop(std::strerror(errno));
    return;
  }
  // Checked after the write, so only bytes the file did not take count against the limit.
  if (pending_.size() > kMaxPending) {
    Stop("its reader does not keep up");
    return;
  }
  if (!pending_.isEmpty() && !writable_) {
    writable_ = std::make_unique<QSocketNotifier>(fd_.Get(), QSocketNotifier::Write);
    QObject::connect(writable_.get(), &QSocketNotifier::activated,
                     [this] { RunHandler([this] { Flush(); }); });
  }
  // Enabled only while something waits; a writable descriptor would otherwise wake the event loop
  // again and again.
  if (writable_) writable_->setEnabled(!pending_.isEmpty());
}

QString TRecordFile::WritePicture(const TBitmap& picture) {
  if (!Active()) return {};
  const QFileInfo record(QFile::decodeName(path_));
  try {
    if (!folder_.Made() && !folder_.Create(QFile::encodeName(record.absolutePath()).toStdString(),
                                           QFile::encodeName(record.fileName()).toStdString()))
      throw std::runtime_error(std::strerror(errno));
    // Counted up before use, so the first picture after Open is number 1.
    const std::string name = folder_.Write(std::size_t(++pictures_), picture);
    return QString::fromUtf8(ScriptText(name));
  } catch (const std::exception& e) {
    Stop(e.what());
    return {};
  }
}
