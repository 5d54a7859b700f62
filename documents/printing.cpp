#include "app/main_form.h"

void TMainForm::FilePrint() {}
void TMainForm::FilePrintSetup() {}
