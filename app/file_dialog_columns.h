// The file dialog's detail view: columns wide enough for what they show.
#pragma once

class QFileDialog;

// Gives the size, type and date columns of `dialog`'s file list the width
// their texts need (Qt sizes them for short English dates, which cuts a
// Japanese date short), and the name column what the list has left at the
// dialog's first size, widening the dialog where that is too little for a
// name. Call before the dialog is shown: the columns are fitted as it
// shows, when its widgets have their first geometry.
void FitFileListColumns(QFileDialog& dialog);
