/*
 * Queues lines as UTF-8 bytes and pushes as much of the queue as a non-blocking descriptor
 * accepts, at once and again whenever a socket notifier reports room. The valid descriptor is what
 * marks the record as active, so Stop, by closing it, turns later calls of Write and WritePicture
 * into no-ops. Pictures become numbered BMP files beside the record.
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
  return true;
}

void TRecordFile::Close() {
  // The notifier watches the descriptor, so it goes before the descriptor is closed.
  writable_.reset();
  pending_.clear();
  fd_.Reset();
}

void TRecordFile::Stop(const char* why) {
  std::fprintf(stderr, "TALVEN: the event record stopped: %s\n", why);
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
  while (!pending_.isEmpty()) {
    const ssize_t written = ::write(fd_.Get(), pending_.constData(), std::size_t(pending_.size()));
    if (written > 0) {
      // A partial write keeps its tail: if 60 of 100 bytes are taken, the other 40 are tried next.
      pending_.remove(0, written);
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      break;
    } else {
      Stop(written < 0 ? std::strerror(errno) : "nothing more can be written");
      return;
    }
  }
  // Checked only once the file has refused more, so a line above the limit still passes if the
  // file takes it whole.
  if (pending_.size() > kMaxPending) {
    Stop("its reader does not keep up");
    return;
  }
  if (!pending_.isEmpty() && !writable_) {
    writable_ = std::make_unique<QSocketNotifier>(fd_.Get(), QSocketNotifier::Write);
    QObject::connect(writable_.get(), &QSocketNotifier::activated,
                     [this] { RunHandler([this] { Flush(); }); });
  }
  // Left enabled with nothing waiting, the notifier would wake the event loop continually, as the
  // file stays writable.
  if (writable_) writable_->setEnabled(!pending_.isEmpty());
}

QString TRecordFile::WritePicture(const TBitmap& picture) {
  if (!Active()) return {};
  const QFileInfo record(QFile::decodeName(path_));
  // For "run.a.txt" the first picture is "run.a-1.bmp"; Open starts the numbers over.
  const QString name = QStringLiteral("%1-%2.bmp").arg(record.completeBaseName()).arg(++pictures_);
  try {
    SaveBmpFile(QFile::encodeName(record.dir().filePath(name)).toStdString(), picture);
  } catch (const std::exception& e) {
    Stop(e.what());
    return {};
  }
  return name;
}
