/*
 * Finds the folder the program runs from and the settings file that belongs to it; a non-empty
 * override takes the place of Qt's application directory.
 */
#include "app/program_dir.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>

#include "core/settings_location.h"

namespace {
QString& Override() {
  static QString dir;
  return dir;
}
}  // namespace

QString ProgramDir() {
  QString dir = Override().isEmpty() ? QCoreApplication::applicationDirPath() : Override();
  // Callers can append a file name directly: "/opt/x" becomes "/opt/x/", while "/" stays as it is.
  if (!dir.endsWith('/')) dir += '/';
  return dir;
}

void OverrideProgramDirForTesting(const QString& dir) {
  Override() = dir;
}

QString SettingsFileFor(const QString& appDir) {
  const std::string path =
      SettingsFilePath(appDir.toStdString(), qgetenv("XDG_CONFIG_HOME").toStdString(),
                       QDir::homePath().toStdString(), DiskSettingsProbes());
  return QString::fromStdString(path);
}

void MakeSettingsFolder(const QString& path) {
  MakeParentFolders(path.toStdString());
}
