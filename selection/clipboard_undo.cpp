#include "app/main_form.h"

void TMainForm::EditUndo() {}
void TMainForm::EditCut() {}
void TMainForm::EditCopy() {}
void TMainForm::EditPaste() {}
