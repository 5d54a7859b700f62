// Removing the selection frames from the paper, shared by the selection
// commands and the clipboard commands.
#pragma once

class TMainForm;

// Takes every selection frame off the paper and nothing else: the frames of
// the drag and release steps (by drawing the undo snapshot back, which is the
// paper without them while they are counted in selection mode) and the frame
// of select all (by giving back the pixels that lay under it). Afterwards no
// frame is counted.
void WipeSelectionFrames(TMainForm& form);

// Takes select all's frame off the paper (the pixels that lay under its
// hatch come back); the counted frames and the count stay as they are.
void RemoveSelectAllFrame(TMainForm& form);

// The paper within width x height from its top-left corner was replaced as a
// whole (Undo drew the snapshot back, New whitened the sheet): select all's
// frame is gone there, and what lay under it must not come back.
void ForgetSelectAllFrameWithin(TMainForm& form, int width, int height);

// The whole sheet was replaced (New): select all's frame went with it.
void ForgetSelectAllFrame(TMainForm& form);

// The paper now ends at width x height: positions beyond are gone, and paper
// that grows there later is new.
void ForgetSelectAllFrameBeyond(TMainForm& form, int width, int height);
