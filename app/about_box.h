// The about box: the program's name as a brush-written picture, the
// subtitle, the version, a credit line and a default OK button.
#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

class TAboutBox : public QDialog {
 public:
  explicit TAboutBox(QWidget* parent);

  QFrame* Panel1 = nullptr;
  QLabel* ProgramIcon = nullptr;
  QLabel* Comments = nullptr;
  QPushButton* OKButton = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;

  void OKButtonClick();

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  bool shown_before_ = false;
  double scale_ = 1.0;
};
