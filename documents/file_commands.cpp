#include "app/main_form.h"

void TMainForm::FileNew() {}
void TMainForm::FileOpen() {}
void TMainForm::FileSave() {}
void TMainForm::FileSaveAs() {}
