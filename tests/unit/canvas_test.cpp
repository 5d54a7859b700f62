#include <gtest/gtest.h>
#include "drawing/canvas.h"
TEST(Smoke, Builds) { TBitmap b(4, 4); TCanvas c(&b); c.LineTo(3, 0); EXPECT_EQ(b.ColorAt(0,0), clBlack); }
