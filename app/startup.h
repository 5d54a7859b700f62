// Start-up and shut-down of the program, shared by the program itself and
// the headless replay tool.
#pragma once

class TMainForm;

// Creates the main window (running its creation handler) and the hidden
// about box; the window is not shown yet.
TMainForm* CreateProgramWindows();

// Hides and destroys the main window: runs its destruction handler, which
// writes the window placement.
void DestroyProgramWindows();
