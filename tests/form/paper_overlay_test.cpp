// What is drawn over the sheet (THanshi::OnPaintOver) shows on the paper in
// paper coordinates and leaves the paper's own pixels as they were.
#include <QPainter>

#include "tests/form/form_fixture.h"
#include "tests/support/pixels.h"

class PaperOverlayTest : public FormTest {};

TEST_F(PaperOverlayTest, DrawingOverTheSheetShowsInPaperCoordinatesAndLeavesThePaper) {
  THanshi* hanshi = form_->Hanshi;
  hanshi->grab();  // the window lays itself out once: the paper takes its size
  Canvas().Pen.Width = 3;
  Canvas().MoveTo(0, 30);
  Canvas().LineTo(hanshi->width(), 30);  // ink under a part of what is drawn over
  const TBitmap paper = Paper();
  QRegion painted;
  hanshi->OnPaintOver = [&](QPainter& painter, const QRect& area) {
    painted += area;
    painter.fillRect(QRect(10, 25, 5, 8), QColor(200, 0, 0));
  };
  const QImage shown = hanshi->grab().toImage().convertToFormat(QImage::Format_RGB32);
  hanshi->OnPaintOver = nullptr;

  EXPECT_EQ(painted, QRegion(hanshi->rect()));
  struct Case {
    int x, y;
    QRgb expected;
  };
  const QRgb red = qRgb(200, 0, 0), white = qRgb(255, 255, 255), black = qRgb(0, 0, 0);
  for (const Case& c : {Case{10, 25, red}, Case{14, 32, red}, Case{12, 30, red}, Case{9, 25, white},
                        Case{15, 32, white}, Case{10, 33, white}, Case{20, 30, black}}) {
    EXPECT_EQ(shown.pixel(c.x, c.y), c.expected) << "at " << c.x << ", " << c.y;
  }
  EXPECT_TRUE(SamePixels(Paper(), paper)) << "the paper's pixels changed";
}
