#include "app/about_box.h"

#include "app/main_form.h"

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {}

void TMainForm::About1Click() {}
