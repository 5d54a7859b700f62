// The written model on the 半紙, seen through its zoomed and scrolled view:
// the cells laid out on the sheet with the guide in each at every zoom, the
// model written into the sheet's cells and lying on the same sheet pixels
// as the ink, 書き順 repainted where the view shows it, 添削 of strokes
// written through the view, its marks over the sheet and in the picture of
// the window but never in the sheet or a saved file, and Undo and Redo
// keeping 添削's strokes as the sheet's history has them.
#include <QAction>
#include <QImage>
#include <QPaintEvent>
#include <QRegion>

#include "app/paper_view.h"
#include "app/script_runner.h"
#include "core/model_writer.h"
#include "core/replay_script.h"
#include "core/sheet_view.h"
#include "core/stroke_data.h"
#include "documents/picture_file.h"
#include "practice/guides.h"
#include "practice/practice_aids.h"
#include "practice/tehon.h"
#include "strokes_fixture.h"

namespace {

constexpr int kSheetW = 1458, kSheetH = 2004;

bool IsShu(std::uint32_t c) {
  const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
  return r > 170 && g < 110 && b < 90;
}

bool AllWhite(const TBitmap& paper) {
  for (int y = 0; y < paper.Height(); ++y)
    for (int x = 0; x < paper.Width(); ++x)
      if (paper.ColorAt(x, y) != clWhite) return false;
  return true;
}

int CountShu(const TBitmap& picture) {
  int n = 0;
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x) n += IsShu(picture.Pixel(x, y));
  return n;
}

// The paint events a widget gets, as the region each repaints.
class TPaintSpy : public QObject {
 public:
  explicit TPaintSpy(QWidget* widget) { widget->installEventFilter(this); }
  QRegion Painted;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) Painted += static_cast<QPaintEvent*>(event)->region();
    return false;
  }
};

class TehonHanshiTest : public StrokesTest {
 protected:
  void SetUp() override {
    StrokesTest::SetUp();
    form_->show();
    QCoreApplication::processEvents();
    RunHandler([&] { form_->SetPaperMode(TPaperMode::Hanshi); });
    SetWindow(900, 700);
  }
  void SetWindow(int w, int h) {
    form_->SetClientSize(w, h);
    QCoreApplication::processEvents();
  }
  const TSheetView& View() const { return *form_->Hanshi->SheetView(); }
  TBitmap Shown() { return form_->Hanshi->ShownPicture(); }
  void RunLine(const std::string& text) {
    TScriptParser parser;
    const auto line = parser.Parse(text);
    ASSERT_TRUE(line);
    EXPECT_TRUE(RunViewLine(*form_, *line));
  }
  // A zoom ("zoom fit", "zoom 100") with the sheet point (x, y) scrolled to
  // the middle of the viewport, as far as the scroll goes.
  void ZoomAbout(const std::string& zoom, int x, int y) {
    RunLine(zoom);
    const TSheetView& v = View();
    form_->Hanshi->ScrollViewTo(v.ScrollX() + v.WindowX(x) - v.ViewportWidth() / 2,
                                v.ScrollY() + v.WindowY(y) - v.ViewportHeight() / 2);
  }
  void WriteTehon(const QString& text) { Trigger(form_->TehonWriteItem, text); }
  static std::vector<TCell> Cells(int count) { return LayOutCells(kSheetW, kSheetH, count); }
  // The cell's window rectangle as the view shows the sheet now.
  QRect OnWindow(const TCell& cell) const {
    const TRect r =
        View().WindowRect({cell.Left, cell.Top, cell.Left + cell.Side, cell.Top + cell.Side});
    return {r.Left, r.Top, r.Width(), r.Height()};
  }
  QRect SheetOnWindow() const {
    const TRect r = View().SheetOnWindow();
    return {r.Left, r.Top, r.Width(), r.Height()};
  }
  // The model's own hand for `text` in the sheet's cells.
  static TModelWriting Hand(const std::u32string& text, int count) {
    return WriteModel(FindGlyphs(text), Cells(count));
  }
  // The strokes of `hand` in the order given (1-based; negative: run
  // backwards), each as mouse events on the window where the view shows
  // the stroke's sheet points.
  void WriteThroughView(const TModelWriting& hand, std::initializer_list<int> order) {
    for (int n : order) {
      const TModelStroke& stroke = hand.Strokes[std::size_t(std::abs(n) - 1)];
      std::vector<QPoint> points;
      for (std::size_t i = stroke.FirstEvent; i < stroke.EndEvent; ++i)
        points.emplace_back(View().WindowX(hand.Events[i].X), View().WindowY(hand.Events[i].Y));
      if (n < 0) std::reverse(points.begin(), points.end());
      Mouse(QEvent::MouseButtonPress, points.front().x(), points.front().y());
      for (std::size_t i = 1; i + 1 < points.size(); ++i)
        Mouse(QEvent::MouseMove, points[i].x(), points[i].y());
      Mouse(QEvent::MouseButtonRelease, points.back().x(), points.back().y());
    }
  }
  // The same through the handlers, in sheet pixels.
  void WriteOnSheet(const TModelWriting& hand, std::initializer_list<int> order) {
    for (int n : order) {
      const TModelStroke& stroke = hand.Strokes[std::size_t(n - 1)];
      Down(hand.Events[stroke.FirstEvent].X, hand.Events[stroke.FirstEvent].Y);
      for (std::size_t i = stroke.FirstEvent + 1; i + 1 < stroke.EndEvent; ++i)
        Move(hand.Events[i].X, hand.Events[i].Y);
      Up(hand.Events[stroke.EndEvent - 1].X, hand.Events[stroke.EndEvent - 1].Y);
    }
  }
  std::vector<std::string> Judged() {
    return TensakuLines(*form_->Tehon->Judge(form_->Tehon->Strictness));
  }
  std::string Score() { return Judged().back(); }
};

// The guide's cells are the sheet's cells wherever the view shows them, with
// a model written or not: the cross's vertical line runs down the middle of
// each cell the window shows.
TEST_F(TehonHanshiTest, TheGuideIsDrawnInEachOfTheSheetsCellsAtEveryZoom) {
  form_->SetGuide(TGuide::Cross);
  const struct {
    QAction* item;
    int count;
    const char* model;  // written into the cells, or none
  } counts[] = {{form_->Cells2Item, 2, nullptr},
                {form_->Cells4Item, 4, "永木水火"},
                {form_->Cells6Item, 6, nullptr},
                {form_->Cells6Item, 6, "永"}};
  const char* zooms[] = {"zoom fit", "zoom 25", "zoom 50", "zoom 100"};
  for (const auto& c : counts) {
    Trigger(c.item);
    if (c.model) WriteTehon(QString::fromUtf8(c.model));
    ASSERT_EQ(form_->Tehon->HasModel(), c.model != nullptr);
    const std::vector<TCell> cells = Cells(c.count);
    for (const char* zoom : zooms) {
      SCOPED_TRACE(std::to_string(c.count) + (c.model ? " with a model, " : ", ") + zoom);
      ZoomAbout(zoom, cells[0].Left + cells[0].Side / 2, cells[0].Top + cells[0].Side / 2);
      const std::vector<QRect> areas =
          form_->Practice->GuideAreas(SheetOnWindow(), QSize(kSheetW, kSheetH));
      ASSERT_EQ(areas.size(), cells.size());
      const TBitmap shown = Shown();
      int checked = 0;
      for (std::size_t i = 0; i < cells.size(); ++i) {
        const QRect cell = OnWindow(cells[i]);
        EXPECT_LE(std::abs(areas[i].left() - cell.left()), 1) << i;
        EXPECT_LE(std::abs(areas[i].top() - cell.top()), 1) << i;
        EXPECT_LE(std::abs(areas[i].right() - cell.right()), 1) << i;
        EXPECT_LE(std::abs(areas[i].bottom() - cell.bottom()), 1) << i;
        const QRect visible = cell.intersected(form_->Hanshi->rect());
        const int x = areas[i].left() + areas[i].width() / 2;
        if (visible.height() < 20 || x < visible.left() || x > visible.right()) continue;
        int pale = 0;
        for (int y = visible.top(); y <= visible.bottom(); ++y)
          pale += shown.Pixel(x, y) == (kGuideColor | 0xFF000000u);
        EXPECT_GT(pale, visible.height() / 4) << "cell " << i << " at column " << x;
        ++checked;
      }
      EXPECT_GT(checked, 0);
    }
  }
}

// お手本を書く on the 半紙 writes the model into the sheet's cells at the
// sheet's size, whatever the window; at every zoom and window size its
// pixels show on the same sheet pixels as the ink written there.
TEST_F(TehonHanshiTest, TheModelIsWrittenInTheSheetsCellsAndStaysWithTheInk) {
  SetWindow(561, 366);  // a small window: the model is the sheet's all the same
  Trigger(form_->Cells2Item);
  WriteTehon(QStringLiteral("永木"));
  ASSERT_TRUE(errors_.isEmpty()) << errors_.join('\n').toStdString();
  const QImage model = form_->Practice->Model();
  ASSERT_EQ(model.size(), QSize(kSheetW, kSheetH));
  EXPECT_EQ(model, ModelPicture(Hand(U"永木", 2), QSize(kSheetW, kSheetH)));
  // A spot deep inside the model's ink (its 11x11 pixels all dark), and
  // the learner's ink laid on another part of the model.
  const std::vector<TCell> cells = Cells(2);
  QPoint deep(-1, -1);
  for (int y = cells[0].Top; y < cells[0].Top + cells[0].Side && deep.x() < 0; y += 3)
    for (int x = cells[0].Left; x < cells[0].Left + cells[0].Side && deep.x() < 0; x += 3) {
      bool dark = true;
      for (int dy = -5; dy <= 5 && dark; ++dy)
        for (int dx = -5; dx <= 5 && dark; ++dx) dark = qGray(model.pixel(x + dx, y + dy)) < 20;
      if (dark) deep = QPoint(x, y);
    }
  ASSERT_GE(deep.x(), 0);
  const QPoint ink(deep.x() + 60, deep.y());
  Down(ink.x() - 40, ink.y());
  for (int i = -39; i <= 40; ++i) Move(ink.x() + i, ink.y());
  Up(ink.x() + 40, ink.y());
  ASSERT_EQ(Paper().ColorAt(ink.x(), ink.y()), clBlack);
  const std::uint32_t tint = ModelTint(model.pixel(deep)) | 0xFF000000u;
  const struct {
    const char* zoom;
    int w, h;
  } cases[] = {{"zoom fit", 561, 366},
               {"zoom 100", 900, 700},
               {"zoom 400", 1200, 900},
               {"zoom 33", 1600, 1000},
               {"zoom fit", 1900, 1200}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.zoom) + " " + std::to_string(c.w));
    SetWindow(c.w, c.h);
    ZoomAbout(c.zoom, deep.x(), deep.y());
    const TBitmap shown = Shown();
    const TSheetView& v = View();
    EXPECT_EQ(shown.Pixel(v.WindowX(deep.x()), v.WindowY(deep.y())), tint);
    const QPoint at(v.WindowX(ink.x()), v.WindowY(ink.y()));
    if (form_->Hanshi->rect().contains(at)) {
      EXPECT_EQ(shown.ColorAt(at.x(), at.y()), clBlack);
    }
  }
  // The sheet holds the learner's ink alone.
  EXPECT_EQ(Paper().ColorAt(deep.x(), deep.y()), clWhite);
}

// A model written on the window paper is written again into the 半紙's
// cells when the 半紙 is chosen, and back.
TEST_F(TehonHanshiTest, ChoosingThePaperWritesTheModelIntoItsCells) {
  RunHandler([&] { form_->SetPaperMode(TPaperMode::Window); });
  Trigger(form_->Cells2Item);
  WriteTehon(QStringLiteral("永木"));
  const QSize window = form_->Hanshi->size();
  ASSERT_EQ(form_->Practice->Model().size(), window);
  RunHandler([&] { form_->SetPaperMode(TPaperMode::Hanshi); });
  EXPECT_EQ(form_->Tehon->Text(), "永木");
  EXPECT_EQ(form_->Practice->Model(), ModelPicture(Hand(U"永木", 2), QSize(kSheetW, kSheetH)));
  RunHandler([&] { form_->SetPaperMode(TPaperMode::Window); });
  EXPECT_EQ(
      form_->Practice->Model(),
      ModelPicture(WriteModel(FindGlyphs(U"永木"), LayOutCells(window.width(), window.height(), 2)),
                   window));
}

// A practice on the 半紙 saved as strokes opens again with its model in the
// sheet's cells and its strokes there for 添削.
TEST_F(TehonHanshiTest, TheStrokesFileKeepsTheModelOfTheSheet) {
  Trigger(form_->Cells2Item);
  WriteTehon(QStringLiteral("永木"));
  WriteThroughView(Hand(U"永木", 2), {1, 2});
  SaveStrokes(Path("practice.txt"));
  const TBitmap sheet = Paper();
  RunHandler([&] { form_->NewSheet(); });  // nothing unsaved to ask about
  Trigger(form_->Cells1Item);
  ASSERT_FALSE(form_->Tehon->HasModel());
  OpenStrokes(Path("practice.txt"));
  EXPECT_TRUE(errors_.isEmpty()) << errors_.join('\n').toStdString();
  EXPECT_TRUE(form_->OnHanshi());
  EXPECT_EQ(form_->CellCount(), 2);
  EXPECT_EQ(form_->Tehon->Text(), "永木");
  EXPECT_EQ(form_->Practice->Model(), ModelPicture(Hand(U"永木", 2), QSize(kSheetW, kSheetH)));
  EXPECT_TRUE(SamePixels(Paper(), sheet));
  EXPECT_EQ(form_->Tehon->WrittenCount(), 2u) << "the strokes are the learner's again";
}

// 書き順 through the view: the strokes begin one by one, each change on the
// window is repainted where the view shows it, the writing darkens the model
// as ink does (once), and the sheet is never touched.
TEST_F(TehonHanshiTest, TheStrokeOrderAppearsStrokeByStrokeThroughTheView) {
  WriteTehon(QStringLiteral("永"));
  const TModelWriting hand = Hand(U"永", 1);
  const TCell cell = Cells(1)[0];
  // Zoomed in, the numbers of the strokes beyond the window show later.
  const struct {
    const char* zoom;
    int numbersSeen;
  } zooms[] = {{"zoom fit", 4}, {"zoom 100", 1}};
  for (const auto& [zoom, numbersSeen] : zooms) {
    SCOPED_TRACE(zoom);
    ZoomAbout(zoom, cell.Left + cell.Side / 2, cell.Top + cell.Side / 2);
    Trigger(form_->KakijunItem);
    ASSERT_TRUE(form_->Tehon->KakijunRunning());
    QCoreApplication::processEvents();
    TPaintSpy spy(form_->Hanshi);
    std::vector<int> seen = {form_->Tehon->KakijunStrokesBegun()};
    int grewShu = 0;
    for (std::int64_t t = 100; form_->Tehon->KakijunRunning(); t += 100) {
      const TBitmap before = Shown();
      spy.Painted = QRegion();
      form_->Tehon->StepKakijun(t);
      if (!form_->Tehon->KakijunRunning()) break;
      QCoreApplication::processEvents();
      const TBitmap after = Shown();
      for (int y = 0; y < after.Height(); ++y)
        for (int x = 0; x < after.Width(); ++x)
          if (after.Pixel(x, y) != before.Pixel(x, y)) {
            ASSERT_TRUE(spy.Painted.contains(QPoint(x, y)))
                << "changed but not repainted: " << x << "," << y << " at " << t;
          }
      grewShu += CountShu(after) > CountShu(before);
      if (form_->Tehon->KakijunStrokesBegun() != seen.back())
        seen.push_back(form_->Tehon->KakijunStrokesBegun());
      ASSERT_LT(t, hand.Events.back().TimeMs + 1000);
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_GE(grewShu, numbersSeen) << "a number in 朱 as each stroke begins";
    EXPECT_EQ(CountShu(Shown()), 0) << "done: the model alone";
  }
  // At 100 % a window pixel is a sheet pixel: where the writing has laid
  // ink, the window shows the model's tint times the writing, as a single
  // layer of ink over the sheet would.
  ZoomAbout("zoom 100", hand.Strokes[0].Start.X, hand.Strokes[0].Start.Y);
  Trigger(form_->KakijunItem);
  // The first stroke written whole, the second not begun.
  form_->Tehon->StepKakijun(hand.Events[hand.Strokes[1].FirstEvent].TimeMs -
                            hand.Events.front().TimeMs - 1);
  ASSERT_TRUE(form_->Tehon->KakijunRunning());
  const TBitmap& writing = *form_->Tehon->KakijunPicture();
  const QImage& model = form_->Practice->Model();
  const TBitmap shown = Shown();
  const TSheetView& v = View();
  int grey = 0;
  for (int y = 0; y < shown.Height(); y += 2)
    for (int x = 0; x < shown.Width(); x += 2) {
      const int sx = v.SheetX(x), sy = v.SheetY(y);
      if (sx < 0 || sy < 0 || sx >= kSheetW || sy >= kSheetH) continue;
      const int ink = int(writing.Pixel(sx, sy) & 0xFF);
      if (ink < 60 || ink > 200) continue;  // the brush's soft edge
      const int expected = (qBlue(ModelTint(model.pixel(sx, sy))) * ink + 127) / 255;
      const int actual = int(shown.Pixel(x, y) & 0xFF);
      ASSERT_NEAR(actual, expected, 3) << x << "," << y << " ink " << ink;
      ++grey;
    }
  EXPECT_GT(grey, 20);
  Key(form_, Qt::Key_Escape);
  EXPECT_FALSE(form_->Tehon->KakijunRunning());
  EXPECT_TRUE(AllWhite(Paper()));
}

// 添削 of strokes written through the view: they come in sheet pixels, so
// the same hand is judged the same at every zoom.
TEST_F(TehonHanshiTest, StrokesWrittenThroughTheViewAreJudgedAlikeAtEveryZoom) {
  SetWindow(1000, 850);
  Trigger(form_->Cells4Item);  // a cell that fits the window at 100 %
  const TModelWriting hand = Hand(U"永", 4);
  const TCell cell = Cells(4)[0];
  const std::vector<std::string> expected = {
      "cell 1 stroke 1: backwards", "cell 1 stroke 2: ok", "cell 1 stroke 3: ok",
      "cell 1 stroke 4: missing",   "cell 1 stroke 5: ok", "score 3/5"};
  for (const char* zoom : {"zoom fit", "zoom 25", "zoom 50", "zoom 100"}) {
    SCOPED_TRACE(zoom);
    WriteTehon(QStringLiteral("永"));
    RunHandler([&] { form_->NewSheet(); });
    ZoomAbout(zoom, cell.Left + cell.Side / 2, cell.Top + cell.Side / 2);
    ASSERT_TRUE(form_->Hanshi->rect().contains(OnWindow(cell)));
    WriteThroughView(hand, {-1, 2, 3, 5});
    EXPECT_EQ(Judged(), expected);
    // The strokes' ink is in the cell, in sheet pixels.
    const TModelStroke& second = hand.Strokes[1];
    const TPenEvent& mid = hand.Events[(second.FirstEvent + second.EndEvent) / 2];
    EXPECT_EQ(Paper().ColorAt(mid.X, mid.Y), clBlack);
  }
}

// The marks show over the sheet at any zoom, in the window and in what the
// `view` line writes; the sheet never holds them, and a file saved while
// they show holds neither them nor the model.
TEST_F(TehonHanshiTest, MarksShowOverTheSheetAndNeverReachItOrASavedFile) {
  WriteTehon(QStringLiteral("永"));
  const TModelWriting hand = Hand(U"永", 1);
  WriteOnSheet(hand, {1, 2, 3, 5});  // the fourth left out: drawn in 朱
  const TBitmap sheet = Paper();
  const TCell cell = Cells(1)[0];
  for (const char* zoom : {"zoom fit", "zoom 50", "zoom 200"}) {
    SCOPED_TRACE(zoom);
    ZoomAbout(zoom, cell.Left + cell.Side / 2, cell.Top + cell.Side / 2);
    EXPECT_EQ(CountShu(Shown()), 0);
    Trigger(form_->TensakuItem);
    ASSERT_TRUE(form_->Tehon->ShowsMarks());
    EXPECT_EQ(form_->StatusBar1->PanelText(2), QStringLiteral("5画中4画"));
    const TBitmap shown = Shown();
    EXPECT_GT(CountShu(shown), 100);
    // Only on the sheet: the surround stays the desk's colour.
    const QRect on = SheetOnWindow();
    for (int y = 0; y < shown.Height(); ++y)
      for (int x = 0; x < shown.Width(); ++x)
        if (!on.contains(x, y)) {
          ASSERT_EQ(shown.Pixel(x, y), kSurroundPixel) << x << "," << y;
        }
    // The ○ of the second stroke, about its middle on the window.
    const TModelStroke& second = hand.Strokes[1];
    const TPenEvent& mid = hand.Events[(second.FirstEvent + second.EndEvent) / 2];
    const int r = int(cell.Side * 0.06 * View().Percent() / 100) + 2;
    int near = 0;
    for (int y = View().WindowY(mid.Y) - r; y <= View().WindowY(mid.Y) + r; ++y)
      for (int x = View().WindowX(mid.X) - r; x <= View().WindowX(mid.X) + r; ++x)
        if (form_->Hanshi->rect().contains(x, y)) near += IsShu(shown.Pixel(x, y));
    EXPECT_GT(near, 4);

    // The window's picture as a script writes it has the marks; the marks
    // stay on.
    const QString viewPath = Path("view.bmp");
    RunLine("view " + viewPath.toStdString());
    const TBitmap written = LoadBmpFile(viewPath.toStdString());
    EXPECT_TRUE(SamePixels(written, shown));
    EXPECT_TRUE(form_->Tehon->ShowsMarks());

    // Saved while they show: the sheet's own pixels.
    const QString saved = Path("saved.png");
    RunHandler([&] { form_->WriteSheetFile(saved); });
    EXPECT_TRUE(form_->Tehon->ShowsMarks());
    EXPECT_TRUE(SamePixels(LoadPictureFile(saved, kSheetW, kSheetH), sheet));
    EXPECT_TRUE(SamePixels(Paper(), sheet));
    Key(form_, Qt::Key_A, "a");
    EXPECT_FALSE(form_->Tehon->ShowsMarks());
  }
}

// Undo on the 半紙 takes back the strokes of the step it undoes, and only
// those; Redo brings them back; a new stroke after Undo leaves nothing to
// redo, on the sheet as in 添削.
TEST_F(TehonHanshiTest, UndoAndRedoKeepTheJudgedStrokesWithTheSheet) {
  WriteTehon(QStringLiteral("永"));
  const TModelWriting hand = Hand(U"永", 1);
  WriteOnSheet(hand, {1, 2, 3, 4, 5});
  TBitmap dot(3, 3);
  dot.Fill(clBlack);
  const struct {
    const char* what;
    std::function<void()> act;
    std::size_t strokes;
    const char* score;
  } steps[] = {
      {"all five", [] {}, 5, "score 5/5"},
      {"undo", [&] { Trigger(form_->EditUndoItem); }, 4, "score 4/5"},
      {"undo again", [&] { Trigger(form_->EditUndoItem); }, 3, "score 3/5"},
      {"redo", [&] { Trigger(form_->EditRedoItem); }, 4, "score 4/5"},
      {"redo again", [&] { Trigger(form_->EditRedoItem); }, 5, "score 5/5"},
      {"redo with nothing to redo", [&] { Trigger(form_->EditRedoItem); }, 5, "score 5/5"},
      {"a paste", [&] { RunHandler([&] { form_->PastePicture(dot); }); }, 5, "score 5/5"},
      {"the paste undone", [&] { Trigger(form_->EditUndoItem); }, 5, "score 5/5"},
      {"the fifth undone", [&] { Trigger(form_->EditUndoItem); }, 4, "score 4/5"},
      {"the fourth undone", [&] { Trigger(form_->EditUndoItem); }, 3, "score 3/5"},
      {"the fifth written again", [&] { WriteOnSheet(hand, {5}); }, 4, "score 4/5"},
      {"redo after a new stroke", [&] { Trigger(form_->EditRedoItem); }, 4, "score 4/5"},
      {"the new fifth undone", [&] { Trigger(form_->EditUndoItem); }, 3, "score 3/5"},
      {"and redone", [&] { Trigger(form_->EditRedoItem); }, 4, "score 4/5"},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.what);
    s.act();
    EXPECT_EQ(form_->Tehon->WrittenCount(), s.strokes);
    EXPECT_EQ(Score(), s.score);
  }
  // What the sheet shows after it all: the fourth stroke's ink is gone.
  const TModelStroke& fourth = hand.Strokes[3];
  const TPenEvent& mid = hand.Events[(fourth.FirstEvent + fourth.EndEvent) / 2];
  EXPECT_EQ(Judged()[3], "cell 1 stroke 4: missing");
  EXPECT_NE(Paper().ColorAt(mid.X, mid.Y), clBlack);
}

}  // namespace
