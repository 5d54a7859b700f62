// The about box: modal, ended by OK, Enter or the close box, and centred on
// the screen the first time it shows.
#include "app/about_box.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <cstdlib>

#include "form_fixture.h"

namespace {

using AboutBoxTest = FormTest;

// Enter and the close box end it, Escape does not.
TEST_F(AboutBoxTest, ClosesByOkAndCloseBoxOnly) {
  ASSERT_NE(AboutBox, nullptr);
  EXPECT_FALSE(AboutBox->isVisible());
  bool stillShownAfterEscape = false;
  QTimer::singleShot(0, [&] {
    Key(AboutBox, Qt::Key_Escape);
    stillShownAfterEscape = AboutBox->isVisible();
    Key(AboutBox, Qt::Key_Return);
  });
  Run(&TMainForm::About1Click);
  EXPECT_TRUE(stillShownAfterEscape);
  EXPECT_FALSE(AboutBox->isVisible());

  QTimer::singleShot(0, [&] { AboutBox->close(); });
  Run(&TMainForm::About1Click);
  EXPECT_FALSE(AboutBox->isVisible());
}

// The first showing puts the box's centre on the screen's; later showings
// open it where it was left, not centred again.
TEST_F(AboutBoxTest, CentredOnItsFirstShowingOnly) {
  auto show = [&] {
    QRect shownAt;
    QTimer::singleShot(0, [&] {
      shownAt = AboutBox->frameGeometry();
      AboutBox->OKButton->click();
    });
    Run(&TMainForm::About1Click);
    return shownAt;
  };
  const QRect first = show();
  const QPoint centre = QGuiApplication::primaryScreen()->geometry().center();
  EXPECT_LE(std::abs(first.center().x() - centre.x()), 1) << first.x();
  EXPECT_LE(std::abs(first.center().y() - centre.y()), 1) << first.y();
  EXPECT_EQ(AboutBox->windowTitle(), QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報"));

  const QPoint dragged = first.topLeft() + QPoint(40, -30);
  AboutBox->move(dragged);
  EXPECT_EQ(show().topLeft(), dragged);
}

}  // namespace
