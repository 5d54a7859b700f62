#include "app/application.h"

#include <sys/mman.h>

#include <QApplication>
#include <QMessageBox>
#include <cstdio>
#include <exception>
#include <new>

namespace {
std::function<void(const QString&)>& Sink() {
  static std::function<void(const QString&)> sink;
  return sink;
}

// Address space held back for the memory message: a handler that ran out of
// memory may leave none for the box's window, its icon and its text. Mapped
// without access, it costs no memory, only room under an address-space
// limit; it is given back before the box is shown and taken again after.
constexpr std::size_t kErrorBoxReserve = std::size_t{8} << 20;
void* error_box_reserve = nullptr;

void TakeErrorBoxReserve() {
  if (error_box_reserve) return;
  void* room = ::mmap(nullptr, kErrorBoxReserve, PROT_NONE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (room != MAP_FAILED) error_box_reserve = room;
}

void GiveBackErrorBoxReserve() {
  if (!error_box_reserve) return;
  ::munmap(error_box_reserve, kErrorBoxReserve);
  error_box_reserve = nullptr;
}

// The box, or where it cannot be had either, the message on stderr: an error
// while telling of an error never ends the program.
void TellError(const QString& message) noexcept {
  try {
    ShowErrorBox(message);
  } catch (...) {
    std::fprintf(stderr, "TALVEN: %s\n", message.toLocal8Bit().constData());
  }
}

}  // namespace

void ReserveMemoryForErrorBox() {
  TakeErrorBoxReserve();
}

QString ErrorBoxText(const QString& message) {
  // Compares character codes: a final "a" or kana gains a ".", while "." and "!" do not.
  if (!message.isEmpty() && message.back() > QChar('.')) return message + ".";
  return message;
}

void ShowErrorBox(const QString& message) {
  const QString text = ErrorBoxText(message);
  if (Sink()) {
    Sink()(text);
    return;
  }
  QMessageBox box(QMessageBox::Critical, kApplicationTitle, text, QMessageBox::Ok,
                  QApplication::activeWindow());
  box.exec();
}

void SetErrorSink(std::function<void(const QString&)> sink) {
  Sink() = std::move(sink);
}

void RunHandler(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::bad_alloc&) {
    GiveBackErrorBoxReserve();
    TellError(QStringLiteral("ﾒﾓﾘが不足しています"));
    TakeErrorBoxReserve();
  } catch (const std::exception& e) {
    TellError(QString::fromUtf8(e.what()));
  } catch (...) {
    TellError(QStringLiteral("不明なエラーが発生しました"));
  }
}
