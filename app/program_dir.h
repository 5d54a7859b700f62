// The directory of the program file, with its trailing separator: where the
// settings file lies.
#pragma once

#include <QString>

QString ProgramDir();
// Tests run the form from a test binary; they point the directory elsewhere
// so that a test run never touches the program's own settings file.
void OverrideProgramDirForTesting(const QString& dir);
