#include "app/about_box.h"

#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include "app/application.h"
#include "app/main_form.h"
#include "app/ui_font.h"
#include "resources/program_resources.h"

// Designed at 96 pixels per inch; on other screens positions, sizes and
// fonts scale in proportion (the main window does not).
TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  scale_ = screen ? screen->logicalDotsPerInch() / 96.0 : 1.0;
  auto px = [this](int v) { return int(v * scale_ + 0.5); };
  auto place = [&](QWidget* w, int x, int y, int width, int height) {
    w->setGeometry(px(x), px(y), px(width), px(height));
  };

  setWindowTitle(QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報"));
  // Fixed dialog frame with a close box only.
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
  setFont(JapaneseUiFont(px(12)));
  setFixedSize(px(234), px(207));

  Panel1 = new QFrame(this);
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  place(Panel1, 4, 4, 225, 161);

  ProgramIcon = new QLabel(Panel1);
  const QImage picture = AboutPicture();
  ProgramIcon->setPixmap(QPixmap::fromImage(picture));
  place(ProgramIcon, 32, 12, picture.isNull() ? 163 : picture.width(),
        picture.isNull() ? 92 : picture.height());

  Comments = new QLabel(QStringLiteral("書道シミュレーション"), Panel1);
  Comments->setFont(JapaneseUiFont(px(21)));
  place(Comments, 24, 120, 180, 21);

  Label1 = new QLabel(QStringLiteral("Copyright (C) TALVEN developers"), Panel1);
  place(Label1, 12, 144, 198, 12);

  Label2 = new QLabel(QStringLiteral("Version 1.4"), Panel1);
  place(Label2, 84, 108, 57, 12);

  // Labels size themselves to their text from their top-left corner. The
  // subtitle has no blank to wrap at, so it stays on one line.
  for (QLabel* label : {Comments, Label1, Label2}) label->adjustSize();

  OKButton = new QPushButton(QStringLiteral("OK"), this);
  OKButton->setDefault(true);
  OKButton->setAutoDefault(true);
  place(OKButton, 83, 176, 75, 25);
  connect(OKButton, &QPushButton::clicked, this,
          [this] { RunHandler([this] { OKButtonClick(); }); });
}

void TAboutBox::OKButtonClick() {
  done(QDialog::Accepted);
}

// Centred on the screen the first time; afterwards it opens where it was.
void TAboutBox::showEvent(QShowEvent* event) {
  RunHandler([&] {
    if (!shown_before_) {
      shown_before_ = true;
      if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        const QSize box = frameGeometry().size();
        move(std::max((area.width() - box.width()) / 2, 0) + area.x(),
             std::max((area.height() - box.height()) / 2, 0) + area.y());
      }
    }
    QDialog::showEvent(event);
  });
}

// No button is the cancel button: Escape does nothing.
void TAboutBox::keyPressEvent(QKeyEvent* event) {
  RunHandler([&] {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
      event->accept();
      return;
    }
    QDialog::keyPressEvent(event);
  });
}

void TMainForm::About1Click() {
  AboutBox->exec();
}
