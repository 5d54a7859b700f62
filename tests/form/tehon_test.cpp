// The written model on the real main window: 字数 and the guides per cell,
// お手本を書く, 書き順, 添削 with its marks and score, the settings kept, and
// the record keeping the cells and the model. Nothing of it ever reaches
// the sheet's pixels.
#include "practice/tehon.h"

#include <QAction>
#include <QImage>
#include <QInputDialog>
#include <QLineEdit>

#include "core/ini_file.h"
#include "core/model_writer.h"
#include "core/stroke_data.h"
#include "practice/guides.h"
#include "practice/practice_aids.h"
#include "strokes_fixture.h"

namespace {

// A pixel that is clearly vermilion: red well above green and blue, as
// neither ink, paper, the faint model nor the pale guide is.
bool IsShu(QRgb c) {
  return qRed(c) > 170 && qGreen(c) < 110 && qBlue(c) < 90;
}

int CountShu(const QImage& image) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) n += IsShu(image.pixel(x, y));
  return n;
}

int CountDark(const TBitmap& picture) {
  int n = 0;
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x) n += (picture.ColorAt(x, y) & 0xFF) < 128;
  return n;
}

bool AllWhite(const TBitmap& paper) {
  for (int y = 0; y < paper.Height(); ++y)
    for (int x = 0; x < paper.Width(); ++x)
      if (paper.ColorAt(x, y) != clWhite) return false;
  return true;
}

class TehonTest : public StrokesTest {
 protected:
  void SetUp() override {
    StrokesTest::SetUp();
    form_->show();
    QCoreApplication::processEvents();
  }
  QImage Screen() const {
    return form_->Hanshi->grab().toImage().convertToFormat(QImage::Format_RGB32);
  }
  void WriteTehon(const QString& text) { Trigger(form_->TehonWriteItem, text); }
  QSize PaperSize() const { return form_->Hanshi->size(); }
  std::vector<TCell> Cells(int count) const {
    return LayOutCells(PaperSize().width(), PaperSize().height(), count);
  }
  // The model's own hand for `text`, as the learner would write it.
  TModelWriting Hand(const std::u32string& text, int count) const {
    return WriteModel(FindGlyphs(text), Cells(count));
  }
  // The strokes of `hand` in the order given (1-based), each through the
  // paper's handlers; a negative number is that stroke run backwards.
  void WriteStrokes(const TModelWriting& hand, std::initializer_list<int> order) {
    for (int n : order) {
      const TModelStroke& stroke = hand.Strokes[std::size_t(std::abs(n) - 1)];
      std::vector<QPoint> points;
      for (std::size_t i = stroke.FirstEvent; i < stroke.EndEvent; ++i)
        points.emplace_back(hand.Events[i].X, hand.Events[i].Y);
      if (n < 0) std::reverse(points.begin(), points.end());
      Down(points.front().x(), points.front().y());
      for (std::size_t i = 1; i + 1 < points.size(); ++i) Move(points[i].x(), points[i].y());
      Up(points.back().x(), points.back().y());
    }
  }
  std::vector<std::string> Judged() {
    return TensakuLines(*form_->Tehon->Judge(form_->Tehon->Strictness));
  }
  void Restart() {
    DestroyProgramWindows();
    form_ = CreateProgramWindows();
    form_->SetClientSize(400, 300);
  }
};

// 字数's radio items set the cells; with more than one, the guide is drawn
// in each cell, centred on it; one character keeps the guide across the
// whole paper as before.
TEST_F(TehonTest, CellCountPutsTheGuideInEachCell) {
  form_->SetGuide(TGuide::Cross);
  const struct {
    QAction* item;
    int count;
  } cases[] = {{form_->Cells2Item, 2},
               {form_->Cells4Item, 4},
               {form_->Cells6Item, 6},
               {form_->Cells1Item, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    Trigger(c.item);
    EXPECT_EQ(form_->CellCount(), c.count);
    EXPECT_TRUE(c.item->isChecked());
    const QImage screen = Screen();
    const std::vector<QRect> areas = form_->Practice->GuideAreas(QRect(QPoint(0, 0), PaperSize()));
    ASSERT_EQ(int(areas.size()), c.count);
    for (const QRect& area : areas) {
      // The vertical line of the cross through the cell's middle: dashed,
      // so a good share of its pixels are the guide's colour.
      const int x = area.left() + area.width() / 2;
      int pale = 0;
      for (int y = area.top(); y <= area.bottom(); ++y) pale += screen.pixel(x, y) == kGuideColor;
      EXPECT_GT(pale, area.height() / 3) << x;
    }
    if (c.count == 1) {
      EXPECT_EQ(areas.front(), QRect(QPoint(0, 0), PaperSize()));
    } else {
      std::vector<QRect> expected;
      for (const TCell& cell : Cells(c.count))
        expected.emplace_back(cell.Left, cell.Top, cell.Side, cell.Side);
      EXPECT_EQ(areas, expected);
    }
  }
  EXPECT_TRUE(AllWhite(Paper()));
}

// The count and the strictness are kept in [PRACTICE]; a missing or hostile
// value gives one character and 普通.
TEST_F(TehonTest, CellsAndStrictnessAreKeptAndHostileValuesFallBack) {
  Trigger(form_->Cells4Item);
  Trigger(form_->StrictStrictItem);
  Restart();
  EXPECT_EQ(form_->CellCount(), 4);
  EXPECT_TRUE(form_->Cells4Item->isChecked());
  EXPECT_EQ(form_->Tehon->Strictness, TStrictness::Strict);
  EXPECT_TRUE(form_->StrictStrictItem->isChecked());

  const struct {
    const char* cells;
    const char* strict;
  } hostile[] = {
      {"3", "Strict"}, {"", ""}, {"-6", "Easy"}, {"6x", "hard"}, {"99999999999", "normal;strict"},
      {"6.0", "2"}};
  for (const auto& h : hostile) {
    SCOPED_TRACE(h.cells);
    DestroyProgramWindows();
    TIniFile(SettingsPath().toStdString())
        .WriteValues("PRACTICE", {{"CELLS", h.cells}, {"STRICT", h.strict}});
    form_ = CreateProgramWindows();
    EXPECT_EQ(form_->CellCount(), 1);
    EXPECT_TRUE(form_->Cells1Item->isChecked());
    EXPECT_EQ(form_->Tehon->Strictness, TStrictness::Normal);
  }
}

// A user who never picks a count or a strictness gets neither written.
TEST_F(TehonTest, DefaultsAreNotWrittenIntoAFileWithoutThem) {
  Restart();
  const TIniFile settings(SettingsPath().toStdString());
  EXPECT_EQ(settings.ReadString("PRACTICE", "CELLS", "none"), "none");
  EXPECT_EQ(settings.ReadString("PRACTICE", "STRICT", "none"), "none");
}

// お手本を書く writes the typed characters into their cells as the model:
// the same characters give the same pixels, the sheet stays blank, and at
// most as many characters as there are cells are taken.
TEST_F(TehonTest, WritingTheModelShowsItAndLeavesTheSheet) {
  EXPECT_EQ(form_->TehonWriteItem->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_T));
  Trigger(form_->Cells2Item);
  WriteTehon(QStringLiteral("永木水"));
  ASSERT_TRUE(errors_.isEmpty()) << errors_.join('\n').toStdString();
  EXPECT_EQ(form_->Tehon->Text(), "永木");
  ASSERT_TRUE(form_->Practice->HasModel());
  const QImage first = form_->Practice->Model();
  EXPECT_EQ(first.size(), PaperSize());
  EXPECT_TRUE(AllWhite(Paper()));
  // The model's ink lies inside the cells only.
  const std::vector<TCell> cells = Cells(2);
  int inside = 0, outside = 0;
  for (int y = 0; y < first.height(); ++y)
    for (int x = 0; x < first.width(); ++x) {
      if (qGray(first.pixel(x, y)) > 128) continue;
      const bool in =
          cells[0].Contains({double(x), double(y)}) || cells[1].Contains({double(x), double(y)});
      (in ? inside : outside)++;
    }
  EXPECT_GT(inside, 500);
  EXPECT_EQ(outside, 0);
  // It shows on the screen, faintly: grey, not black, where the model is.
  EXPECT_NE(Screen(), QImage(Screen().size(), QImage::Format_RGB32));

  WriteTehon(QStringLiteral("木"));
  EXPECT_NE(form_->Practice->Model(), first);
  WriteTehon(QStringLiteral("永木"));
  EXPECT_EQ(form_->Practice->Model(), first) << "the same characters, the same pixels";
}

// A character without stroke data is named, and nothing changes; a cancel
// or an empty answer changes nothing either.
TEST_F(TehonTest, ACharacterOutsideTheDataChangesNothing) {
  WriteTehon(QStringLiteral("永"));
  const QImage model = form_->Practice->Model();
  const struct {
    std::optional<QString> answer;
    const char* error;
  } cases[] = {{QStringLiteral("A"), "「A」の筆順データがありません."},
               {QStringLiteral("😀"), "「😀」の筆順データがありません."},
               {std::nullopt, nullptr},
               {QStringLiteral("  "), nullptr}};
  for (const auto& c : cases) {
    errors_.clear();
    Trigger(form_->TehonWriteItem, c.answer);
    if (c.error)
      EXPECT_EQ(errors_, QStringList{QString::fromUtf8(c.error)});
    else
      EXPECT_TRUE(errors_.isEmpty());
    EXPECT_EQ(form_->Tehon->Text(), "永");
    EXPECT_EQ(form_->Practice->Model(), model);
  }
  // Another model takes the written one's place.
  Trigger(form_->ModelClearItem);
  EXPECT_FALSE(form_->Tehon->HasModel());
  EXPECT_FALSE(form_->Practice->HasModel());
}

// 書き順 draws the model stroke by stroke over the sheet at the writer's
// pace, numbering each stroke's start in 朱; it never touches the sheet,
// and a key ends it with the model shown whole.
TEST_F(TehonTest, StrokeOrderWritesItselfStrokeByStrokeAndAKeyEndsIt) {
  EXPECT_EQ(form_->KakijunItem->shortcut(), QKeySequence(Qt::Key_F6));
  Trigger(form_->KakijunItem);
  EXPECT_FALSE(form_->Tehon->KakijunRunning()) << "no model, nothing to write";

  WriteTehon(QStringLiteral("永"));
  Trigger(form_->KakijunItem);
  ASSERT_TRUE(form_->Tehon->KakijunRunning());
  const TModelWriting hand = Hand(U"永", 1);
  int begun = form_->Tehon->KakijunStrokesBegun(), dark = 0;
  EXPECT_EQ(begun, 1);
  std::vector<int> seen = {begun};
  for (std::int64_t t = 0; form_->Tehon->KakijunRunning(); t += 100) {
    form_->Tehon->StepKakijun(t);
    if (!form_->Tehon->KakijunRunning()) break;
    const int now = form_->Tehon->KakijunStrokesBegun();
    const int ink = CountDark(*form_->Tehon->KakijunPicture());
    EXPECT_GE(ink, dark) << t;
    EXPECT_LE(now - begun, 1) << "one stroke at a time at " << t;
    if (now != begun) seen.push_back(now);
    begun = now, dark = ink;
    if (now == 3 && seen.size() == 3) {
      EXPECT_GT(CountShu(Screen()), 20) << "the numbers in 朱";
      EXPECT_TRUE(AllWhite(Paper()));
    }
    ASSERT_LT(t, hand.Events.back().TimeMs + 1000) << "it ends after the last stroke";
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(CountShu(Screen()), 0) << "done: the model alone";

  Trigger(form_->KakijunItem);
  form_->Tehon->StepKakijun(1500);
  ASSERT_TRUE(form_->Tehon->KakijunRunning());
  Key(form_, Qt::Key_A, "a");
  EXPECT_FALSE(form_->Tehon->KakijunRunning());
  EXPECT_EQ(CountShu(Screen()), 0);
  EXPECT_TRUE(form_->Practice->HasModel());
  EXPECT_TRUE(AllWhite(Paper()));
}

// A click on the paper ends the stroke order and is the learner's stroke.
TEST_F(TehonTest, AStrokeEndsTheStrokeOrderAndDrawsAtOnce) {
  WriteTehon(QStringLiteral("永"));
  Trigger(form_->KakijunItem);
  ASSERT_TRUE(form_->Tehon->KakijunRunning());
  Stroke(150, 100, 250, 100);
  EXPECT_FALSE(form_->Tehon->KakijunRunning());
  EXPECT_FALSE(AllWhite(Paper()));
  EXPECT_EQ(form_->Tehon->WrittenCount(), 1u);
}

// 添削 judges the strokes written since the model was set, from the pointer
// events on the paper, one line per model stroke.
TEST_F(TehonTest, TensakuJudgesTheLearnersStrokes) {
  const TModelWriting hand = Hand(U"永", 1);
  const struct {
    const char* what;
    std::initializer_list<int> order;
    std::vector<std::string> lines;
  } cases[] = {
      {"as the model writes it",
       {1, 2, 3, 4, 5},
       {"cell 1 stroke 1: ok", "cell 1 stroke 2: ok", "cell 1 stroke 3: ok", "cell 1 stroke 4: ok",
        "cell 1 stroke 5: ok", "score 5/5"}},
      {"the third left out",
       {1, 2, 4, 5},
       {"cell 1 stroke 1: ok", "cell 1 stroke 2: ok", "cell 1 stroke 3: missing",
        "cell 1 stroke 4: ok", "cell 1 stroke 5: ok", "score 4/5"}},
      {"the first written backwards",
       {-1, 2, 3, 4, 5},
       {"cell 1 stroke 1: backwards", "cell 1 stroke 2: ok", "cell 1 stroke 3: ok",
        "cell 1 stroke 4: ok", "cell 1 stroke 5: ok", "score 4/5"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteTehon(QStringLiteral("永"));  // the strokes start afresh with the model
    Trigger(form_->FileNewItem);
    WriteStrokes(hand, c.order);
    EXPECT_EQ(Judged(), c.lines);
  }
}

// The marks lie over the sheet in 朱 with the score in the status bar;
// the next input takes both away, and the sheet never holds them.
TEST_F(TehonTest, MarksShowUntilTheNextInput) {
  EXPECT_EQ(form_->TensakuItem->shortcut(), QKeySequence(Qt::Key_F7));
  const TModelWriting hand = Hand(U"永", 1);
  WriteTehon(QStringLiteral("永"));
  WriteStrokes(hand, {1, 2, 3, 5});  // the fourth left out: drawn in 朱
  const TBitmap sheet = Paper();
  EXPECT_EQ(CountShu(Screen()), 0);

  const struct {
    const char* what;
    std::function<void()> input;
  } inputs[] = {
      {"a key", [&] { Key(form_, Qt::Key_A, "a"); }},
      {"a command", [&] { Trigger(form_->GuideCrossItem); }},
      {"a click",
       [&] {
         Mouse(QEvent::MouseButtonPress, 5, 5);
         Mouse(QEvent::MouseButtonRelease, 5, 5);
       }},
  };
  for (const auto& each : inputs) {
    SCOPED_TRACE(each.what);
    Trigger(form_->TensakuItem);
    EXPECT_TRUE(form_->Tehon->ShowsMarks());
    EXPECT_EQ(form_->StatusBar1->PanelText(2), QStringLiteral("5画中4画"));
    EXPECT_GT(CountShu(Screen()), 100);
    EXPECT_TRUE(SamePixels(Paper(), sheet));
    each.input();
    EXPECT_FALSE(form_->Tehon->ShowsMarks());
    EXPECT_EQ(form_->StatusBar1->PanelText(2), QString());
    EXPECT_EQ(CountShu(Screen()), 0);
  }
}

// Undo takes the last stroke back from 添削 as from the sheet; strokes of
// the selection mode are no writing.
TEST_F(TehonTest, UndoAndSelectionAreNotWriting) {
  const TModelWriting hand = Hand(U"永", 1);
  WriteTehon(QStringLiteral("永"));
  WriteStrokes(hand, {1, 2, 3, 4, 5});
  Trigger(form_->EditUndoItem);
  Trigger(form_->EditUndoItem);  // the same snapshot: one stroke only
  EXPECT_EQ(Judged().back(), "score 4/5");
  Trigger(form_->N5);  // selection mode
  WriteStrokes(hand, {5});
  Trigger(form_->N5);
  EXPECT_EQ(form_->Tehon->WrittenCount(), 4u);
}

// The sheet's strokes keep the cells and the model: opened again, the
// practice comes back with its model.
TEST_F(TehonTest, TheStrokesFileKeepsTheCellsAndTheModel) {
  Trigger(form_->Cells2Item);
  WriteTehon(QStringLiteral("永木"));
  Trigger(form_->FileNewItem);  // a new sheet over the same model
  Stroke(150, 40, 250, 40);
  SaveStrokes(Path("practice.txt"));
  const QByteArray text = ReadText("practice.txt");
  EXPECT_TRUE(text.contains("\ncells 2\n")) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("\ntehon 永木\n").toUtf8())) << text.toStdString();
  const QImage model = form_->Practice->Model();

  Trigger(form_->Cells1Item);
  EXPECT_FALSE(form_->Tehon->HasModel()) << "a model no longer fits other cells";
  OpenStrokes(Path("practice.txt"));
  EXPECT_TRUE(errors_.isEmpty()) << errors_.join('\n').toStdString();
  EXPECT_EQ(form_->CellCount(), 2);
  EXPECT_EQ(form_->Tehon->Text(), "永木");
  EXPECT_EQ(form_->Practice->Model(), model);
}

}  // namespace

namespace {

// The real dialog: its field takes no more characters than there are cells,
// each counted as one however QString stores it, and OK writes what it
// holds.
class TehonDialogTest : public ModalDialogTest {};

TEST_F(TehonDialogTest, TheFieldHoldsAsManyCharactersAsCells) {
  form_->SetClientSize(400, 300);
  const struct {
    int cells;
    const char* typed;
    bool fits;
  } cases[] = {{2, "永木", true}, {2, "永木水", false}, {1, "𠮟", true}, {1, "𠮟𠮟", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    form_->SetCellCount(c.cells);
    bool fits = false;
    WhenShown<QInputDialog>([&](QInputDialog& dialog) {
      auto* field = dialog.findChild<QLineEdit*>();
      ASSERT_TRUE(field);
      field->selectAll();
      field->insert(QString::fromUtf8(c.typed));  // validated as typing is
      fits = field->text() == QString::fromUtf8(c.typed);
      dialog.accept();
    });
    form_->TehonWriteItem->trigger();
    EXPECT_EQ(fits, c.fits);
    if (c.fits) {
      EXPECT_EQ(form_->Tehon->Text(), c.typed);
    }
  }
  EXPECT_TRUE(errors_.isEmpty()) << errors_.join('\n').toStdString();
}

}  // namespace
