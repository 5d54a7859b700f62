// The main window's position and size, kept in the settings file (beside the
// program file, or in the user's configuration folder where that cannot be
// written) from one run to the next.
//
// Whatever the file holds, the window opens usable (core/window_fit.h): the
// stored rectangle is placed among the screens' available areas before the
// window is shown, and once more when the window manager's frame is known (it
// adds its frame only when the window is first shown). A placement whose
// caption row lies on a screen stays exactly as stored.
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <utility>
#include <vector>

#include "app/application.h"
#include "app/main_form.h"
#include "core/ini_file.h"

namespace {
constexpr char kSection[] = "WINDOW";

// The available areas of all screens, and which of them is the primary one.
std::pair<std::vector<WindowRect>, std::size_t> AvailableAreas() {
  std::vector<WindowRect> areas;
  std::size_t primary = 0;
  for (QScreen* screen : QGuiApplication::screens()) {
    if (screen == QGuiApplication::primaryScreen()) primary = areas.size();
    const QRect area = screen->availableGeometry();
    areas.push_back({area.x(), area.y(), area.width(), area.height()});
  }
  return {std::move(areas), primary};
}
}  // namespace

void TMainForm::ReadWindowPlacement() {
  WindowRect stored;
  {
    const TIniFile settings(SettingsPath().toStdString());
    stored.top = settings.ReadInteger(kSection, "TOP", 30);
    stored.left = settings.ReadInteger(kSection, "LEFT", 30);
    stored.width = settings.ReadInteger(kSection, "WIDTH", 588);
    stored.height = settings.ReadInteger(kSection, "HEIGHT", 464);
  }
  ApplyPlacement(stored);
  if (FrameExtra().isNull()) placement_before_frame_ = stored;
}

// Moves and sizes the window to the stored outer rectangle made usable, with
// the margins between outer edges and client area as they are now.
void TMainForm::ApplyPlacement(const WindowRect& stored) {
  LayOutWhileHidden();  // the margins need the bars laid out
  const auto [areas, primary] = AvailableAreas();
  const WindowRect fitted = PlaceWindow(stored, ClientMargins(), areas, primary);
  if (frameGeometry().topLeft() != QPoint(fitted.left, fitted.top)) move(fitted.left, fitted.top);
  const QSize frame = FrameExtra();
  resize(fitted.width - frame.width(), fitted.height - frame.height());
  LayOutWhileHidden();
}

// The window manager's frame, and the menu bar above the client area (before
// the window is first shown the menu bar is not laid out yet: its height
// hint stands in).
FrameMargins TMainForm::ClientMargins() const {
  const QRect outer = frameGeometry(), inner = geometry();
  const int menu = MainMenu->isVisible() ? MainMenu->height() : MainMenu->sizeHint().height();
  return {inner.left() - outer.left(), inner.top() - outer.top() + menu,
          outer.x() + outer.width() - inner.x() - inner.width(),
          outer.y() + outer.height() - inner.y() - inner.height()};
}

void TMainForm::WriteWindowPlacement() {
  // A minimised window stores the outer rectangle it had before.
  QRect outer = frameGeometry();
  if (isMinimized() && outer_before_minimised_) outer = *outer_before_minimised_;
  WriteSettings(outer);
}

// The rectangle kept on every move and resize of the shown window is the
// server's last word on it.
void TMainForm::WriteSettingsWithoutDisplay() {
  WriteSettings(outer_before_minimised_ ? *outer_before_minimised_ : frameGeometry());
}

void TMainForm::WriteSettings(const QRect& outer) {
  const QString path = SettingsPath();
  MakeSettingsFolder(path);
  // One update (the brush, practice and paper settings with it): a copy of
  // the program ending at the same time cannot mix its placement into this
  // one.
  TIniFile settings(path.toStdString());
  std::vector<TIniFile::SectionValues> sections = {{kSection,
                                                    {{"TOP", std::to_string(outer.y())},
                                                     {"LEFT", std::to_string(outer.x())},
                                                     {"WIDTH", std::to_string(outer.width())},
                                                     {"HEIGHT", std::to_string(outer.height())}}}};
  for (auto& each : BrushSettingsValues(*this, settings)) sections.push_back(std::move(each));
  for (auto& each : PracticeSettingsValues(*this, settings)) sections.push_back(std::move(each));
  for (auto& each : PaperSettingsValues(*this, settings)) sections.push_back(std::move(each));
  settings.WriteSections(sections);
}

// Once the window manager's frame is known the placement is fitted again with
// it. While the window is not minimised its outer rectangle is kept, for a
// close while minimised.
bool TMainForm::event(QEvent* event) {
  const bool handled = QMainWindow::event(event);
  const QEvent::Type type = event->type();
  if (type != QEvent::Move && type != QEvent::Resize) return handled;
  RunHandler([this] {
    if (placement_before_frame_ && !FrameExtra().isNull() && windowState() == Qt::WindowNoState)
      ApplyPlacement(*std::exchange(placement_before_frame_, std::nullopt));
    if (isVisible() && !isMinimized()) outer_before_minimised_ = frameGeometry();
  });
  return handled;
}
