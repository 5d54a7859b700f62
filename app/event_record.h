// What the sheet is made of, as it happens, in the lines of a talven-replay
// script: every pointer event on the paper with its time and pressure, the
// pointer leaving the paper, every command with the answer its dialog got,
// the settings of the brush and ink, the paper's size, and the pictures no
// line can redraw (a pasted or opened picture), kept as pictures.
//
// It goes to two places. The main window keeps the current sheet's steps
// since the last New or Open in memory (TMainForm::Strokes: 筆順を保存 and
// the playback read them). With TALVEN_RECORD=FILE in the environment the
// program also writes every step to FILE as it comes, with the pictures as
// BMP files beside it, written at the time; replaying the file gives the
// paper the program showed.
//
// Both hold what the sheet was made of and never a command that writes,
// prints or opens a user's file: a save or a print becomes a comment, an
// opened picture is the picture itself. Only the program's main window
// (MainForm) records; the playback's hidden sheet does not.
#pragma once

#include <QString>
#include <cstddef>
#include <optional>

#include "core/bitmap.h"
#include "core/brush_clock.h"

class TMainForm;
struct TCommand;

// Starts the record file named by TALVEN_RECORD, if it is set: creates or
// truncates it and writes the state the sheet is in. It never waits: a named
// pipe with no reader is refused, and lines a slow reader has not taken yet
// wait in memory up to a bound; past it the record stops, said once on
// stderr. A file that cannot be written is reported on stderr and the
// program goes on without a record.
void StartEventRecord(TMainForm* form);
void StopEventRecord();

// The main window's kept strokes start afresh on the sheet as it is now:
// its size, the brush and ink in force, and the pointer's last movements
// the brush's clock learnt its pace from.
void StartKeptStrokes(TMainForm& form);

// The kept strokes' memory bound (0: the program's own, 64 MB). Past it,
// at the press of a stroke, the sheet so far becomes the picture they
// start with.
void SetKeptStrokesBoundForTesting(std::size_t bytes);

// A pointer event on the main window's paper, before its handler runs.
void RecordPointerEvent(const char* kind, int x, int y, const TPointerInfo& info);
// A line that changed the brush or the sheet (hane, brush, density, leave,
// reload) on the main window.
void RecordLine(const QString& line);
// A picture drawn onto the sheet ("paste") or opened as the sheet ("open":
// the kept strokes start afresh with it), or the undo snapshot a sheet
// begins with ("snapshot").
void RecordPicture(TMainForm& form, const char* command, const TBitmap& picture);
// The paper was switched (window or 半紙) and a new sheet began on it.
void RecordPaper(TMainForm& form);
// New's sheet replaced the old one (the 半紙's question may keep it).
void RecordSheetReplaced();
// The paper's size after a change of the window.
void RecordSize(TMainForm& form);

// A command around its handler: BeginCommand first, EndCommand once the
// handler has returned (completed) or failed.
void BeginCommand();
void EndCommand(TMainForm& form, const TCommand& command, bool completed);
// The answer a dialog got from the user (nullopt: cancelled) while a
// command runs; the command's line carries it.
void RecordDialogAnswer(const std::optional<QString>& answer);
