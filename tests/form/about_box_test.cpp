// The about box: modal, ended by OK, Enter or the close box, and centred on
// the screen the first time it shows.
#include "app/about_box.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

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

TEST_F(AboutBoxTest, IsCentredOnItsFirstShowing) {
  QRect shownAt;
  QTimer::singleShot(0, [&] {
    shownAt = AboutBox->frameGeometry();
    AboutBox->OKButton->click();
  });
  Run(&TMainForm::About1Click);
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  EXPECT_EQ(shownAt.x(), std::max((screen.width() - shownAt.width()) / 2, 0));
  EXPECT_EQ(shownAt.y(), std::max((screen.height() - shownAt.height()) / 2, 0));
  EXPECT_EQ(AboutBox->windowTitle(), QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報"));
}

}  // namespace
