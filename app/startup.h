// Start-up and shut-down of the program, shared by the program itself and
// the headless replay tool.
#pragma once

#include <QByteArray>
#include <optional>

class TMainForm;

// The platform plugin the program asks Qt for when the user has chosen none
// (QT_QPA_PLATFORM unset or empty, no -platform argument): on a Wayland
// desktop that also offers an X display (XWayland), "xcb", because a native
// Wayland window cannot be placed at stored screen coordinates and pen input
// on Qt's Wayland plugin is unreliable. Nothing means Qt's own choice.
std::optional<QByteArray> ChosenPlatform(const QByteArray& qpaPlatform, bool platformArgument,
                                         const QByteArray& waylandDisplay,
                                         const QByteArray& display);

// The environment Qt reads while the application object is built, set for
// the program: the platform of ChosenPlatform, and a Japanese system locale,
// so that Qt's own dialogs show dates, sizes and numbers the Japanese way
// whatever the user's locale. The locale variable is put back once the
// application object exists (call ApplicationBuilt), so the C library and
// anything started later see the user's own locale.
class TApplicationEnvironment {
 public:
  TApplicationEnvironment(int argc, char** argv);
  void ApplicationBuilt();

 private:
  std::optional<QByteArray> userLcAll_;
  bool restored_ = false;
};

// Drops the warnings Qt prints on a headless run that say nothing about the
// run ("QStandardPaths: XDG_RUNTIME_DIR not set, ..." and "This plugin does
// not support propagateSizeHints()"); every other message reaches stderr as
// before.
void QuietHeadlessQtWarnings();
// True for a message QuietHeadlessQtWarnings drops.
bool IsHarmlessHeadlessWarning(const QString& message);

// Settings of the application object that must follow its construction;
// call right after the QApplication exists, before any window is made.
// Every reported pointer movement stays its own event (no merging), Qt's
// own dialogs and buttons speak Japanese (with the program's own texts for
// the few Qt's translation lacks) and format in the Japanese locale, every
// window carries the brush icon, and the colour dialog starts without the
// custom colours a previous run left in Qt's settings.
void SetUpApplication();

// Creates the main window (running its creation handler) and the hidden
// about box; the window is not shown yet.
TMainForm* CreateProgramWindows();

// Makes SIGTERM (a session ending, kill), SIGHUP (the terminal or session
// gone) and SIGINT (Ctrl+C) end the program as a close of its windows does,
// so that the window placement is written. Call once, before the event loop
// runs.
void EndOnTerminationSignal();

// Makes an end through exit() while the main window exists (the X server
// gone: Qt and Xlib then exit) write the settings as a close does. Call once,
// after the main window is made.
void WriteSettingsAtLostDisplay();

// Hides and destroys the main window: runs its destruction handler, which
// writes the window placement.
void DestroyProgramWindows();
