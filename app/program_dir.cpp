#include "app/program_dir.h"

#include <QCoreApplication>

namespace {
QString& Override() {
  static QString dir;
  return dir;
}
}  // namespace

QString ProgramDir() {
  QString dir = Override().isEmpty() ? QCoreApplication::applicationDirPath() : Override();
  if (!dir.endsWith('/')) dir += '/';
  return dir;
}

void OverrideProgramDirForTesting(const QString& dir) {
  Override() = dir;
}
