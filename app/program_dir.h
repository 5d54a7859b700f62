// The directory of the program file, with its trailing separator, and the
// settings file that goes with it.
#pragma once

#include <QString>

QString ProgramDir();
// Tests run the form from a test binary; they point the directory elsewhere
// so that a test run never touches the program's own settings file.
void OverrideProgramDirForTesting(const QString& dir);

// The settings file for a program in `appDir`: beside the program where that
// folder may be written or already holds one, else TALVEN/TALVEN.ini in the
// user's configuration folder ($XDG_CONFIG_HOME, by default ~/.config).
QString SettingsFileFor(const QString& appDir);
// Makes the folders the settings file at `path` needs (mode 0700).
void MakeSettingsFolder(const QString& path);
