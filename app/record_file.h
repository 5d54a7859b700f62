// The file TALVEN_RECORD names, written line by line as the program runs.
// The window must never wait for it: it is opened without blocking (a named
// pipe with no reader is refused at once), and a line the file cannot take
// now (a reader that is slow or stopped reading) waits in memory and goes out
// when the file can take it again. Past kMaxPending bytes waiting, the record
// stops: said once on stderr, and the program goes on without it. A record
// that stops on an error (a full disk) is cut back to its last whole line.
//
// Its pictures lie in a folder of the record's own beside it (see
// core/picture_folder.h), made at the first picture; opening the record
// removes the folders earlier records of that name left.
#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

#include "core/bitmap.h"
#include "core/file_io.h"
#include "core/picture_folder.h"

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
  // Writes a picture into the record's picture folder as a BMP, "N.bmp";
  // returns the name the script gives it (relative to the record's
  // folder, quoted where it must be). An empty name: it could not be
  // written, and the record has stopped.
  QString WritePicture(const TBitmap& picture);

 private:
  void Flush();
  void Stop(const char* why);

  fileio::UniqueFd fd_;
  QByteArray path_;
  QByteArray pending_;
  std::unique_ptr<QSocketNotifier> writable_;
  // Bytes in the file, and where its last whole line ends.
  std::uint64_t written_ = 0;
  std::uint64_t whole_ = 0;
  fileio::TPictureFolder folder_;
  int pictures_ = 0;
};
