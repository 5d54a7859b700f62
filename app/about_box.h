// The about box: the program's name as a brush-written picture, subtitle,
// version and an OK button.
#pragma once

#include <QDialog>

class TAboutBox : public QDialog {
 public:
  explicit TAboutBox(QWidget* parent);
};
