#include "app/main_form.h"

void TMainForm::SpeedButton8Click() {}
void TMainForm::N6Click() {}
void TMainForm::SelectionDragStep(int, int) {}
void TMainForm::SelectionReleaseStep(int, int) {}
void TMainForm::SelectionReset() {}
