// Start-up and shut-down of the program, shared by the program itself and
// the headless replay tool.
#pragma once

class TMainForm;

// Settings of the application object that must follow its construction;
// call right after the QApplication exists, before any window is made.
// Every reported pointer movement stays its own event (no merging), Qt's
// own dialogs and buttons speak Japanese, and the colour dialog starts
// without the custom colours a previous run left in Qt's settings.
void SetUpApplication();

// Creates the main window (running its creation handler) and the hidden
// about box; the window is not shown yet.
TMainForm* CreateProgramWindows();

// Hides and destroys the main window: runs its destruction handler, which
// writes the window placement.
void DestroyProgramWindows();
