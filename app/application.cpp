/*
 * Catches what a handler throws, turns it into text and sends it to the installed sink or else to
 * a modal box.
 */
#include "app/application.h"

#include <QApplication>
#include <QMessageBox>
#include <exception>
#include <new>

namespace {
std::function<void(const QString&)>& Sink() {
  static std::function<void(const QString&)> sink;
  return sink;
}
}  // namespace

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
    // Handled ahead of std::exception, its base class, which would otherwise catch it and show
    // what().
    ShowErrorBox(QStringLiteral("ﾒﾓﾘが不足しています"));
  } catch (const std::exception& e) {
    ShowErrorBox(QString::fromUtf8(e.what()));
  } catch (...) {
    ShowErrorBox(QStringLiteral("不明なエラーが発生しました"));
  }
}
