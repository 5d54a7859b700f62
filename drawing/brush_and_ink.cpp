#include "app/main_form.h"

void TMainForm::ComboBox1Change() {}
void TMainForm::ComboBox2Change() {}
void TMainForm::SpeedButton9Click() {}
