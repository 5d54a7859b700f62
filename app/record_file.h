// The file TALVEN_RECORD names, written line by line as the program runs.
// The window must never wait for it: it is opened without blocking (a named
// pipe with no reader is refused at once), and a line the file cannot take
// now (a reader that is slow or stopped reading) waits in memory and goes out
// when the file can take it again. Past kMaxPending bytes waiting, the record
// stops: said once on stderr, and the program goes on without it.
#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

#include "core/bitmap.h"
#include "core/file_io.h"

class QSocketNotifier;

class TRecordFile {
 public:
  static constexpr qsizetype kMaxPending = 8 << 20;

  TRecordFile();
  ~TRecordFile();

  // Creates or truncates the file. False (and said on stderr) when it cannot
  // be written.
  bool Open(const QByteArray& path);
  bool Active() const { return fd_.Valid(); }
  void Close();
  void Write(const QString& line);
  // Writes a picture beside the file as a BMP, "<name>-N.bmp" after the
  // record's own name without its extension; returns the name the script
  // gives it (relative to the record's folder). An empty name: it could not
  // be written, and the record has stopped.
  QString WritePicture(const TBitmap& picture);

 private:
  void Flush();
  void Stop(const char* why);

  fileio::UniqueFd fd_;
  QByteArray path_;
  QByteArray pending_;
  std::unique_ptr<QSocketNotifier> writable_;
  int pictures_ = 0;
};
