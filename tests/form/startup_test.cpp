// Start-up choices made before the application object exists: the platform
// plugin on a Wayland desktop, and which of Qt's messages a headless run
// leaves out.
#include "app/startup.h"

#include <gtest/gtest.h>

#include <QString>

namespace {

TEST(Startup, PlatformIsXcbOnlyWhenUnchosenAndAnXDisplayIsThere) {
  struct Case {
    const char* qpa;
    bool platformArgument;
    const char* wayland;
    const char* display;
    const char* chosen;  // nullptr: Qt's own choice
  };
  const Case cases[] = {
      {"", false, "wayland-0", ":0", "xcb"},           // XWayland: X11
      {"", false, "fake", ":99", "xcb"},               //
      {"", false, "wayland-0", "", nullptr},           // no X display: Wayland
      {"", false, "", ":0", nullptr},                  // plain X11: Qt's default
      {"", false, "", "", nullptr},                    // no display at all
      {"wayland", false, "wayland-0", ":0", nullptr},  // the user's choice
      {"offscreen", false, "wayland-0", ":0", nullptr},
      {"", true, "wayland-0", ":0", nullptr},  // -platform on the command line
  };
  for (const Case& c : cases) {
    const auto chosen = ChosenPlatform(c.qpa, c.platformArgument, c.wayland, c.display);
    const QString what =
        QStringLiteral("QT_QPA_PLATFORM=%1 -platform=%2 WAYLAND_DISPLAY=%3 DISPLAY=%4")
            .arg(c.qpa)
            .arg(c.platformArgument)
            .arg(c.wayland, c.display);
    if (c.chosen) {
      ASSERT_TRUE(chosen.has_value()) << qPrintable(what);
      EXPECT_EQ(chosen->toStdString(), c.chosen) << qPrintable(what);
    } else {
      EXPECT_FALSE(chosen.has_value()) << qPrintable(what) << " chose " << chosen->toStdString();
    }
  }
}

TEST(Startup, HeadlessRunsDropOnlyQtsRemarksOnTheHeadlessPlatform) {
  const struct {
    const char* message;
    bool dropped;
  } cases[] = {
      {"QStandardPaths: XDG_RUNTIME_DIR not set, defaulting to '/tmp/runtime-root'", true},
      {"This plugin does not support propagateSizeHints()", true},
      {"QStandardPaths: wrong permissions on runtime directory /run/user/0, 0755 instead of 0700",
       false},
      {"This plugin does not support propagateSizeHints() and more", false},
      {"QPainter::begin: Paint device returned engine == 0, type: 2", false},
      {"qt.qpa.plugin: Could not load the Qt platform plugin \"xcb\"", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsHarmlessHeadlessWarning(QString::fromUtf8(c.message)), c.dropped) << c.message;
}

}  // namespace
