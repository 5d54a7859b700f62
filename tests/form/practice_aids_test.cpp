// The guides and the model on the real main window: shown on the paper
// control, never in the sheet's pixels or anything made of them, kept in the
// settings file (the guide) and across New (the model).
#include "practice/practice_aids.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "core/bmp_format.h"
#include "documents/print_dialogs.h"
#include "form_fixture.h"
#include "practice/guides.h"
#include "tests/support/pixels.h"

namespace {

QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The pixel data of the one picture on a printed page (the PDF's image
// stream), or empty.
QByteArray PrintedPicture(const QByteArray& pdf) {
  const qsizetype image = pdf.indexOf("/Subtype /Image");
  if (image < 0) return {};
  const qsizetype start = pdf.indexOf("stream\n", image);
  const qsizetype end = pdf.indexOf("endstream", start);
  if (start < 0 || end < 0) return {};
  return pdf.mid(start + 7, end - start - 7);
}

// A pixel of black ink within `area`.
QPoint FirstInk(const TBitmap& paper, const QRect& area) {
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (paper.ColorAt(x, y) == clBlack) return {x, y};
  ADD_FAILURE() << "no ink";
  return {};
}

QImage ClipboardPicture() {
  return QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
}

// The sheet as a screen image.
QImage PaperImage(const TBitmap& paper) {
  return QImage(reinterpret_cast<const uchar*>(paper.Pixels()), paper.Width(), paper.Height(),
                paper.Width() * 4, QImage::Format_RGB32)
      .copy();
}

// No spooler: printing writes its page to a PDF file (as in the print tests).
const bool kNoSpooler = [] { return ::setenv("CUPS_SERVER", "/nonexistent/cups.sock", 1) == 0; }();

class PracticeAidsTest : public FormTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kNoSpooler);
    FormTest::SetUp();
    Printer().UsePdfFileForTesting(dir_.filePath("page.pdf"));
    Show();
  }
  void TearDown() override {
    Printer().UsePdfFileForTesting(QString());
    FormTest::TearDown();
  }
  void Restart() {
    DestroyProgramWindows();
    form_ = CreateProgramWindows();
    Show();
  }
  // Shown, so that the window is laid out once and for all before the paper
  // control is grabbed.
  void Show() {
    form_->show();
    QCoreApplication::processEvents();
  }
  // What the paper control shows.
  QImage Screen() const {
    return form_->Hanshi->grab().toImage().convertToFormat(QImage::Format_RGB32);
  }
  void Stroke(int x0, int y0, int dx, int dy, int steps) {
    Down(x0, y0);
    for (int i = 1; i <= steps; ++i) Move(x0 + dx * i, y0 + dy * i);
    Up(x0 + dx * steps, y0 + dy * steps);
  }
  void SelectDrag(int x0, int y0, int x1, int y1) {
    if (!form_->SelectMode) Run(&TMainForm::SpeedButton8Click);
    Down(x0, y0);
    Move((x0 + x1) / 2, (y0 + y1) / 2);
    Move(x1, y1);
    Up(x1, y1);
  }
  // A dark picture file of the given size for the model.
  QString ModelFile(int w, int h) {
    QImage picture(w, h, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter(&picture).fillRect(w / 4, h / 4, w / 2, h / 2, Qt::black);
    const QString path = dir_.filePath("model.png");
    EXPECT_TRUE(picture.save(path));
    return path;
  }

  // Everything the program makes of the sheet, over one session of strokes,
  // selection frames, copy, cut, undo, save and print.
  struct Outputs {
    QImage shown_before_print;  // the paper control, to show the aid is there
    TBitmap undo_snapshot;
    QImage copied;
    TBitmap after_frames_wiped;
    QImage cut;
    TBitmap after_undo;
    QByteArray saved;
    QByteArray printed;
  };
  Outputs Session() {
    Outputs out;
    Stroke(60, 60, 7, 3, 15);
    Stroke(200, 40, -2, 8, 20);
    out.undo_snapshot = *form_->UndoBitmap;
    SelectDrag(20, 20, 150, 120);
    SelectDrag(30, 40, 170, 130);  // frames drawn and wiped over the guide's lines
    Run(&TMainForm::SpeedButton8Click);
    out.after_frames_wiped = Paper();
    SelectDrag(40, 30, 300, 200);
    Run(&TMainForm::EditCopy);
    out.copied = ClipboardPicture();
    SelectDrag(100, 50, 260, 180);
    Run(&TMainForm::EditCut);
    out.cut = ClipboardPicture();
    Run(&TMainForm::EditUndo);
    out.after_undo = Paper();
    RunAnswering(&TMainForm::FileSaveAs, dir_.filePath("sheet.bmp"));
    out.saved = ReadAll(dir_.filePath("sheet.bmp"));
    out.shown_before_print = Screen();
    QFile::remove(dir_.filePath("page.pdf"));
    RunAnswering(&TMainForm::FilePrint, QString("ok"));
    out.printed = PrintedPicture(ReadAll(dir_.filePath("page.pdf")));
    return out;
  }
};

TEST_F(PracticeAidsTest, GuideNamesAndSteppingOrder) {
  const struct {
    TGuide guide;
    const char* name;
    TGuide next;
  } cases[] = {{TGuide::None, "none", TGuide::Cross},
               {TGuide::Cross, "cross", TGuide::Nine},
               {TGuide::Nine, "nine", TGuide::Star},
               {TGuide::Star, "star", TGuide::None}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(GuideName(c.guide), c.name);
    EXPECT_EQ(GuideFromName(c.name), c.guide);
    EXPECT_EQ(NextGuide(c.guide), c.next);
  }
  for (const char* hostile : {"", "Cross", "cross ", "nine\n", "9", "米字", "star;none"})
    EXPECT_EQ(GuideFromName(hostile), std::nullopt) << hostile;
}

// Ctrl+G's item steps through the guides and back to none; the radio items
// follow, and a pick from the menu sets the guide it names.
TEST_F(PracticeAidsTest, NextGuideItemStepsAndTheMenuFollows) {
  EXPECT_EQ(form_->GuideNextItem->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_G));
  QAction* items[] = {form_->GuideNoneItem, form_->GuideCrossItem, form_->GuideNineItem,
                      form_->GuideStarItem};
  const TGuide order[] = {TGuide::Cross, TGuide::Nine, TGuide::Star, TGuide::None};
  for (int i = 0; i < 4; ++i) {
    form_->GuideNextItem->trigger();
    EXPECT_EQ(form_->Guide(), order[i]);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(items[k]->isChecked(), k == (i + 1) % 4) << i << k;
  }
  form_->GuideNineItem->trigger();
  EXPECT_EQ(form_->Guide(), TGuide::Nine);
  EXPECT_TRUE(form_->GuideNineItem->isChecked());
  EXPECT_FALSE(form_->GuideNoneItem->isChecked());
}

// The guide lies on the screen, over the ink, in its pale colour, dashed
// the same way down the whole line; the sheet under it stays as it was.
TEST_F(PracticeAidsTest, GuideShowsOnTheScreenOnlyDashedAndOverTheInk) {
  const QRect paper(QPoint(0, 0), form_->Hanshi->size());
  const int x = paper.width() / 2;
  Stroke(x - 40, paper.height() / 3, 8, 0, 10);  // across the centre line
  const TBitmap sheet = Paper();
  form_->SetGuide(TGuide::Cross);
  const QImage screen = Screen();
  EXPECT_TRUE(SamePixels(Paper(), sheet));
  auto pale = [&](int y) { return screen.pixel(x, y) == kGuideColor; };
  int dashed = 0, over_ink = 0;
  for (int y = 0; y < paper.height(); ++y) {
    if (pale(y)) {
      ++dashed;
      over_ink += Paper().ColorAt(x, y) == clBlack;
    } else {
      EXPECT_EQ(screen.pixel(x, y), Paper().Pixel(x, y)) << y;  // the gaps show the sheet
    }
    if (y + kGuideDash + kGuideGap < paper.height()) {
      EXPECT_EQ(pale(y), pale(y + kGuideDash + kGuideGap)) << y;
    }
  }
  EXPECT_GT(dashed, paper.height() * 4 / 10);
  EXPECT_LT(dashed, paper.height() * 7 / 10);
  EXPECT_GT(over_ink, 0);
  // Off the guide's lines the screen is the sheet.
  EXPECT_EQ(screen.pixel(x + 5, paper.height() / 4), Paper().Pixel(x + 5, paper.height() / 4));
}

// Every guide and the model, alone or together, leave save, copy, cut,
// print, the undo snapshot and the selection frames' wipe exactly as they
// are with no aid at all; on the screen they do show.
TEST_F(PracticeAidsTest, NoAidReachesAnythingMadeOfTheSheet) {
  const QString model = ModelFile(120, 80);
  const Outputs plain = Session();
  ASSERT_TRUE(errors_.isEmpty()) << errors_.join('\n').toStdString();
  ASSERT_FALSE(plain.saved.isEmpty());
  ASSERT_FALSE(plain.printed.isEmpty());
  ASSERT_FALSE(plain.copied.isNull());
  ASSERT_FALSE(plain.cut.isNull());
  EXPECT_EQ(plain.shown_before_print,
            PaperImage(plain.after_undo).copy(plain.shown_before_print.rect()));

  const struct {
    const char* name;
    TGuide guide;
    bool model;
  } cases[] = {{"cross", TGuide::Cross, false},
               {"nine", TGuide::Nine, false},
               {"star", TGuide::Star, false},
               {"model", TGuide::None, true},
               {"star and model", TGuide::Star, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    form_->SetGuide(c.guide);
    if (c.model) form_->OpenModelFile(model);
    const Outputs aided = Session();
    ASSERT_TRUE(errors_.isEmpty()) << errors_.join('\n').toStdString();
    EXPECT_NE(aided.shown_before_print, plain.shown_before_print) << "the aid shows on the screen";
    EXPECT_TRUE(SamePixels(aided.undo_snapshot, plain.undo_snapshot));
    EXPECT_TRUE(SamePixels(aided.after_frames_wiped, plain.after_frames_wiped));
    EXPECT_EQ(aided.copied, plain.copied);
    EXPECT_EQ(aided.cut, plain.cut);
    EXPECT_TRUE(SamePixels(aided.after_undo, plain.after_undo));
    EXPECT_EQ(aided.saved, plain.saved);
    EXPECT_EQ(aided.printed, plain.printed);
  }
}

// The guide is kept in [PRACTICE] GUIDE; anything but the four names means
// no guide.
TEST_F(PracticeAidsTest, GuideSettingRoundTripAndHostileValues) {
  form_->SetGuide(TGuide::Nine);
  Restart();
  EXPECT_TRUE(ReadAll(SettingsPath()).contains("[PRACTICE]\nGUIDE=nine\n"));
  EXPECT_EQ(form_->Guide(), TGuide::Nine);
  EXPECT_TRUE(form_->GuideNineItem->isChecked());

  const struct {
    QByteArray text;
    TGuide guide;
  } cases[] = {{"[PRACTICE]\nGUIDE=star\n", TGuide::Star},
               {"[PRACTICE]\nGUIDE=cross\n", TGuide::Cross},
               {"[PRACTICE]\nGUIDE=none\n", TGuide::None},
               {"[PRACTICE]\nGUIDE=STAR\n", TGuide::None},
               {"[PRACTICE]\nGUIDE=nine2\n", TGuide::None},
               {"[PRACTICE]\nGUIDE=\n", TGuide::None},
               {"[PRACTICE]\nGUIDE=" + QByteArray(5000, 'x') + "\n", TGuide::None},
               {"[PRACTICE]\nGUIDE=\xe4\xb9\x9d\xe5\xae\xae\n", TGuide::None},
               {"[PRACTICE]\n", TGuide::None},
               {"\x00\xff garbage", TGuide::None}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.left(40).toStdString());
    form_->SetGuide(TGuide::Cross);  // written on close, then replaced below
    DestroyProgramWindows();
    QFile file(SettingsPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(c.text);
    file.close();
    form_ = CreateProgramWindows();
    EXPECT_EQ(form_->Guide(), c.guide);
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join('\n').toStdString();
  }
}

// Where a picture lands on the paper: scaled to fit, proportions kept,
// centred.
TEST_F(PracticeAidsTest, ModelFitsTheScreenPaperCentred) {
  const struct {
    QSize picture;
    QRect paper;
    QRect fitted;
  } cases[] = {
      {{100, 50}, {0, 0, 400, 300}, {0, 50, 400, 200}},    // wide: fills the width
      {{50, 100}, {0, 0, 400, 300}, {125, 0, 150, 300}},   // tall: fills the height
      {{400, 300}, {0, 0, 400, 300}, {0, 0, 400, 300}},    // same size: 1:1
      {{4000, 3000}, {0, 0, 400, 300}, {0, 0, 400, 300}},  // larger: scaled down
      {{10000, 1}, {0, 0, 400, 300}, {0, 149, 400, 1}},    // a line keeps a pixel
      {{1, 1}, {0, 0, 561, 312}, {124, 0, 312, 312}},      // one pixel: a square
      {{0, 10}, {0, 0, 400, 300}, {}},                     // nothing to show
      {{10, 10}, {0, 0, 0, 300}, {}},                      // no paper
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.picture.width() << "x" << c.picture.height());
    EXPECT_EQ(FitCentred(c.picture, c.paper), c.fitted);
  }
}

// The model shows as its tint on white paper and leaves the ink as dark as
// it is; New keeps it, お手本を消す takes it away.
TEST_F(PracticeAidsTest, ModelShowsFaintlyUnderTheInkAndStaysAcrossNew) {
  const QRect paper(QPoint(0, 0), form_->Hanshi->size());
  QImage black(paper.size(), QImage::Format_RGB32);
  black.fill(Qt::black);
  const QString path = dir_.filePath("black.png");
  ASSERT_TRUE(black.save(path));
  Stroke(40, 40, 10, 0, 10);
  RunAnswering(&TMainForm::ModelOpen, path);
  ASSERT_TRUE(errors_.isEmpty()) << errors_.join('\n').toStdString();

  const QPoint ink = FirstInk(Paper(), paper);
  const QImage shown = Screen();
  EXPECT_EQ(shown.pixel(paper.width() - 5, paper.height() - 5), kModelTint);
  EXPECT_EQ(shown.pixel(ink), qRgb(0, 0, 0)) << "ink stays black";
  EXPECT_EQ(Paper().ColorAt(paper.width() - 5, paper.height() - 5), clWhite);

  Run(&TMainForm::FileNew);
  EXPECT_TRUE(form_->Practice->HasModel());
  EXPECT_EQ(Screen().pixel(ink), kModelTint);

  Run(&TMainForm::ModelClear);
  EXPECT_FALSE(form_->Practice->HasModel());
  EXPECT_EQ(Screen().pixel(ink), qRgb(255, 255, 255));
}

// お手本にする: the sheet as shown, without selection frames, becomes the
// model exactly where it was drawn, and the paper is a blank sheet as New
// leaves it.
TEST_F(PracticeAidsTest, SheetBecomesTheModelThenABlankSheet) {
  Stroke(50, 50, 9, 4, 12);
  const TBitmap written = Paper();
  Run(&TMainForm::N6Click);  // select all's frame on the paper
  SelectDrag(10, 10, 90, 90);

  Run(&TMainForm::ModelFromSheet);

  ASSERT_TRUE(errors_.isEmpty()) << errors_.join('\n').toStdString();
  const QSize shown = form_->Hanshi->size();
  EXPECT_EQ(form_->Practice->Model().size(), shown);
  EXPECT_EQ(form_->Practice->Model(), PaperImage(written).copy(QRect(QPoint(0, 0), shown)));
  EXPECT_TRUE(SamePixels(Paper(), TBitmap(Paper().Width(), Paper().Height(), clWhite)));
  EXPECT_FALSE(form_->SelectMode);
  EXPECT_EQ(Canvas().Brush.Color, clBlack) << "as New leaves the canvas";
  // The stroke's ink shows as the tint at its place.
  EXPECT_EQ(Screen().pixel(FirstInk(written, QRect(QPoint(0, 0), shown))), kModelTint);
}

// The model lies on the sheet where it was set, as the ink does: a window
// grown or shrunk and grown again shows both where they were, the model
// under the ink, never fitted anew to the window's new size.
TEST_F(PracticeAidsTest, ModelStaysWithTheInkWhenTheWindowIsResized) {
  form_->SetClientSize(400, 300);
  QCoreApplication::processEvents();
  Stroke(60, 150, 4, 0, 10);                                 // across the model's left edge
  RunAnswering(&TMainForm::ModelOpen, ModelFile(100, 100));  // 300 x 300 at (50, 0)
  ASSERT_TRUE(errors_.isEmpty()) << errors_.join('\n').toStdString();
  const QImage before = Screen();
  const QRect kept(0, 0, 380, 240);  // within the paper at every size below
  for (const QSize size : {QSize(640, 480), QSize(300, 200), QSize(560, 420)}) {
    SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
    form_->SetClientSize(size.width(), size.height());
    QCoreApplication::processEvents();
    const QImage shown = Screen();
    const QRect common = kept.intersected(shown.rect());
    EXPECT_TRUE(shown.copy(common) == before.copy(common)) << "the model or the ink moved";
  }
}

// Whatever the ink's density, the model never looks like ink: ink is grey,
// the model a vermilion tint, the more so the darker it is.
TEST_F(PracticeAidsTest, ModelIsToldApartFromInkOfAnyDensity) {
  for (const int darkness : {255, 128, 64}) {
    SCOPED_TRACE(darkness);
    const QRgb model = ModelTint(qRgb(255 - darkness, 255 - darkness, 255 - darkness));
    EXPECT_GE(qRed(model) - qBlue(model), darkness / 5) << "too little hue to see";
  }
  EXPECT_EQ(ModelTint(qRgb(255, 255, 255)), qRgb(255, 255, 255)) << "white paper shows nothing";

  RunAnswering(&TMainForm::ModelOpen, ModelFile(40, 40));
  Run(&TMainForm::BrushSumiClick);
  const struct {
    const char* name;
    void (TMainForm::*pick)();
    int y;
  } densities[] = {{"濃墨", &TMainForm::DensityDarkClick, 20},
                   {"中墨", &TMainForm::DensityMidClick, 110},
                   {"淡墨", &TMainForm::DensityPaleClick, 200}};
  for (const auto& density : densities) {
    SCOPED_TRACE(density.name);
    Run(density.pick);
    Stroke(4, density.y, 0, 3, 8);  // on white paper, left of the model
    const QRgb ink = Screen().pixel(4, density.y + 12);
    ASSERT_NE(ink, qRgb(255, 255, 255));
    EXPECT_TRUE(qRed(ink) == qGreen(ink) && qGreen(ink) == qBlue(ink)) << "ink is grey";
  }
  const QPoint centre =
      form_->Practice->ShownModelAt() +
      QPoint(form_->Practice->ShownModel().width() / 2, form_->Practice->ShownModel().height() / 2);
  const QRgb model = Screen().pixel(centre);
  EXPECT_EQ(model, kModelTint);
  EXPECT_GE(qRed(model) - qBlue(model), 60) << "the model is as grey as ink";
}

}  // namespace
