// The event record: with TALVEN_RECORD=FILE in the environment the program
// writes what it handles as a talven-replay script, one line per event, as
// the events come: every pointer event on the paper with its time and
// pressure, the pointer leaving the paper, every command (with the answer a
// dialog got), a brush-size pick, the tail box and the paper's size.
// Replaying the file gives the same paper. Each line goes to the file with
// one write, so that a crash keeps everything before it and another program
// can read the file while the window is open.
#pragma once

#include <QString>
#include <optional>

#include "core/brush_clock.h"

class TMainForm;

// Starts the record named by TALVEN_RECORD, if it is set: creates or
// truncates the file, writes the paper's size and follows the window's
// controls. A file that cannot be written is reported on stderr, once, and
// the program goes on without a record.
void StartEventRecord(TMainForm* form);
void StopEventRecord();

// "down|move|up X Y @MS", with " p=P" unless the pressure is full.
QString PointerEventLine(const char* kind, int x, int y, const TPointerInfo& info);

// Appends a line while a record is running; nothing otherwise.
void RecordPointerEvent(const char* kind, int x, int y, const TPointerInfo& info);
void RecordLine(const QString& line);
// The answer a dialog got from the user (nullopt: cancelled) while a
// command runs; the command's line carries it.
void RecordDialogAnswer(const std::optional<QString>& answer);
