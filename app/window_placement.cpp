// The main window's position and size, kept in the settings file beside the
// program file from one run to the next.
#include "core/ini_file.h"
#include "app/main_form.h"

namespace {
constexpr char kSection[] = "WINDOW";
}

// Each value is applied before the next one is read, as a user would see the
// window move and then change size.
void TMainForm::ReadWindowPlacement() {
  const TIniFile settings(SettingsPath().toStdString());
  SetTop(settings.ReadInteger(kSection, "TOP", 30));
  SetLeft(settings.ReadInteger(kSection, "LEFT", 30));
  SetWidth(settings.ReadInteger(kSection, "WIDTH", 588));
  SetHeight(settings.ReadInteger(kSection, "HEIGHT", 464));
}

void TMainForm::WriteWindowPlacement() {
  // A minimised window stores the rectangle it had before.
  int left = Left(), top = Top(), width = Width(), height = Height();
  if (isMinimized()) {
    const QRect normal = normalGeometry();
    const QSize frame = FrameExtra();
    left = normal.x(), top = normal.y();
    width = normal.width() + frame.width(), height = normal.height() + frame.height();
  }
  TIniFile settings(SettingsPath().toStdString());
  settings.WriteInteger(kSection, "TOP", top);
  settings.WriteInteger(kSection, "LEFT", left);
  settings.WriteInteger(kSection, "WIDTH", width);
  settings.WriteInteger(kSection, "HEIGHT", height);
}
