// The application object's services: its title, the one dispatch point that
// runs handlers and shows what they throw in the error box.
#pragma once

#include <QString>
#include <functional>

inline constexpr char kApplicationTitle[] = "TALVEN";

// The error box text: the message, with "." added when its last character
// sorts after ".".
QString ErrorBoxText(const QString& message);

// Shows an error box (caption "TALVEN", error icon, OK) for the message, or
// hands the text to the sink installed below.
void ShowErrorBox(const QString& message);

// Where error box texts go instead of a modal box; tests and the headless
// replay tool install one. An empty function restores the real box.
void SetErrorSink(std::function<void(const QString& text)> sink);

// Holds back room for the memory message's box (see RunHandler). Call once
// at start.
void ReserveMemoryForErrorBox();

// Runs one handler. An exception that leaves it is shown in the error box and
// the program goes on; exceptions never cross Qt's event loop. A failed
// allocation says "ﾒﾓﾘが不足しています", with room held back for the box
// given back first; a box that still cannot be shown leaves the message on
// stderr. The caller then repaints what the handler changed on the paper.
//
// Every place where Qt calls into the program (event overrides, timers,
// signal connections, dialog callbacks) runs its work through here, directly
// or through THanshi's dispatch; tests/entry_points_check.py holds the list.
void RunHandler(const std::function<void()>& handler);
