// Print and Printer set-up on the offscreen platform. Here the printer object
// writes its pages to a PDF file; the real spooler is tested end to end.
#include <sys/resource.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <csignal>
#include <cstdlib>

#include "documents/print_dialogs.h"
#include "form_fixture.h"
#include "tests/support/pixels.h"

namespace {

// No spooler for this binary: a printer list is always empty here, so the
// tests never depend on (or print to) the machine's printers. Set before
// anything asks CUPS, which reads the variable once.
const bool kNoSpooler = [] { return ::setenv("CUPS_SERVER", "/nonexistent/cups.sock", 1) == 0; }();

class PrintTest : public FormTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kNoSpooler);
    FormTest::SetUp();
    ASSERT_TRUE(out_.isValid());
    temp_ = out_.filePath("tmp");
    ASSERT_TRUE(QDir().mkpath(temp_));
    if (const char* old = std::getenv("TMPDIR")) old_tmpdir_ = old;
    ::setenv("TMPDIR", QFile::encodeName(temp_).constData(), 1);
    Printer().UsePdfFileForTesting(PdfPath());
  }
  void TearDown() override {
    Printer().UsePdfFileForTesting(QString());
    if (old_tmpdir_)
      ::setenv("TMPDIR", old_tmpdir_->c_str(), 1);
    else
      ::unsetenv("TMPDIR");
    FormTest::TearDown();
  }

  QString PdfPath() const { return out_.filePath("page.pdf"); }
  QStringList TempEntries() const {
    return QDir(temp_).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                 QDir::NoDotAndDotDot);
  }
  // A stroke, then the canvas as New leaves it: solid black brush.
  void DrawAndLeaveBlackBrush() {
    Down(40, 40);
    for (int i = 1; i <= 20; ++i) Move(40 + 6 * i, 40 + 3 * i);
    Up(160, 100);
    Run(&TMainForm::FileNew);
    Down(30, 200);
    for (int i = 1; i <= 10; ++i) Move(30 + 9 * i, 200 - 4 * i);
    Up(120, 160);
    ASSERT_EQ(Canvas().Brush.Color, clBlack);
  }

  QTemporaryDir out_;
  QString temp_;
  std::optional<std::string> old_tmpdir_;
};

// Confirmed or cancelled, the paper comes back from the file unchanged but
// with a fresh canvas, and the temporary directory is left empty.
TEST_F(PrintTest, ReloadKeepsPixelsResetsCanvasAndLeavesNoFiles) {
  for (const std::optional<QString>& answer :
       {std::optional<QString>(), std::optional<QString>("print")}) {
    SCOPED_TRACE(answer.value_or("cancel").toStdString());
    DrawAndLeaveBlackBrush();
    Canvas().Pen.Width = 9;
    const TBitmap before = Paper();
    const TBitmap undo = *form_->UndoBitmap;

    RunAnswering(&TMainForm::FilePrint, answer);

    EXPECT_TRUE(errors_.isEmpty()) << errors_.join("\n").toStdString();
    EXPECT_TRUE(TempEntries().isEmpty()) << TempEntries().join(" ").toStdString();
    EXPECT_FALSE(Paper().SharesStoreWith(before));  // a new bitmap, read from the file
    EXPECT_TRUE(SamePixels(Paper(), before));
    EXPECT_TRUE(form_->UndoBitmap->SharesStoreWith(undo));
    EXPECT_EQ(Canvas().Pen.Color, clBlack);
    EXPECT_EQ(Canvas().Pen.Width, 1);
    EXPECT_EQ(Canvas().Brush.Style, bsSolid);
    EXPECT_EQ(Canvas().Brush.Color, clWhite);

    // Enlarging now adds white paper, not the black of New.
    const int w = form_->ClientWidth(), h = form_->ClientHeight();
    form_->SetClientSize(w + 20, h + 10);
    EXPECT_EQ(Paper().ColorAt(w + 10, 5), clWhite);
    ASSERT_EQ(Paper().Height(), form_->ClientHeight());
    ASSERT_GT(Paper().Height(), h + 5) << h;
    EXPECT_EQ(Paper().ColorAt(5, h + 5), clWhite);
    form_->SetClientSize(w, h);
  }
}

// The page holds the paper once, as one picture of the paper's own size.
TEST_F(PrintTest, ConfirmedPrintWritesOnePageWithThePaper) {
  RunAnswering(&TMainForm::FilePrint, QString("ok"));
  ASSERT_TRUE(errors_.isEmpty()) << errors_.join("\n").toStdString();
  QFile pdf(PdfPath());
  ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
  const QByteArray content = pdf.readAll();
  EXPECT_EQ(content.count("/Type /Page\n"), 1);
  EXPECT_EQ(content.count("/Subtype /Image"), 1);
  EXPECT_TRUE(content.contains(
      QString("/Width %1\n/Height %2").arg(Paper().Width()).arg(Paper().Height()).toLatin1()));
  EXPECT_FALSE(content.contains("/DCTDecode"));  // not JPEG: the pixels as they are
  EXPECT_FALSE(Printer().Printing());
}

// Names already in the temporary directory are never touched: a name holder
// that exists is skipped, and when the picture copy's name exists (a file or
// a link) our name holder goes and the next number is taken.
TEST_F(PrintTest, ExistingTemporaryNamesAreLeftAlone) {
  const QString victim = out_.filePath("victim.txt");
  const auto write = [](const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
  };
  ASSERT_TRUE(write(victim, "victim"));
  ASSERT_TRUE(write(temp_ + "/~TV2B.TMP", "someone's holder"));
  ASSERT_TRUE(write(temp_ + "/~TV2C.BMP", "someone's picture"));
  ASSERT_TRUE(QFile::link(victim, temp_ + "/~TV2D.BMP"));
  const QStringList before = TempEntries();

  SetNextPrintTempNumberForTesting(0x2B);
  RunAnswering(&TMainForm::FilePrint, std::nullopt);

  EXPECT_TRUE(errors_.isEmpty()) << errors_.join("\n").toStdString();
  EXPECT_EQ(TempEntries(), before);
  const auto read = [](const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
  };
  EXPECT_EQ(read(temp_ + "/~TV2B.TMP"), "someone's holder");
  EXPECT_EQ(read(temp_ + "/~TV2C.BMP"), "someone's picture");
  EXPECT_TRUE(QFileInfo(temp_ + "/~TV2D.BMP").isSymLink());
  EXPECT_EQ(read(victim), "victim");
  EXPECT_EQ(Canvas().Brush.Color, clWhite);  // the reload went through
}

// A temporary directory that is not there: the picture copy's name is
// reported, as for any picture file that cannot be created.
TEST_F(PrintTest, MissingTemporaryDirectory) {
  const QString unwritable = out_.filePath("missing");
  ::setenv("TMPDIR", QFile::encodeName(unwritable).constData(), 1);
  SetNextPrintTempNumberForTesting(0xFFFF);
  RunAnswering(&TMainForm::FilePrint, std::nullopt);
  EXPECT_EQ(errors_, QStringList{"ﾌｧｲﾙ " + unwritable + "/~TVFFFF.BMP を作成できません."});
}

// A failure before the print dialog removes both temporary files and leaves
// the paper and its canvas as they were.
TEST_F(PrintTest, WriteFailureLeavesNoFilesAndTheOldPaper) {
  DrawAndLeaveBlackBrush();
  const TBitmap before = Paper();
  // Files may not grow beyond 1 KiB: the picture copy cannot be written.
  struct rlimit old_limit;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old_limit;
  small.rlim_cur = 1024;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  RunAnswering(&TMainForm::FilePrint, QString("print"));
  ::setrlimit(RLIMIT_FSIZE, &old_limit);
  std::signal(SIGXFSZ, old_handler);

  EXPECT_EQ(errors_, QStringList{"ｽﾄﾘｰﾑへの書き込みｴﾗｰ."});
  EXPECT_TRUE(TempEntries().isEmpty()) << TempEntries().join(" ").toStdString();
  EXPECT_TRUE(Paper().SharesStoreWith(before));
  EXPECT_EQ(Canvas().Brush.Color, clBlack);
  EXPECT_FALSE(QFile::exists(PdfPath()));
}

// Without any printer both dialogs refuse to open; Print has reloaded the
// paper by then and left no files.
TEST_F(PrintTest, NoPrinterInstalled) {
  Printer().UsePdfFileForTesting(QString());  // back to the (empty) spooler
  for (auto handler : {&TMainForm::FilePrint, &TMainForm::FilePrintSetup}) {
    errors_.clear();
    Canvas().Brush.Color = clBlack;
    RunAnswering(handler, QString("ok"));
    EXPECT_EQ(errors_, QStringList{"ﾃﾞﾌｫﾙﾄ ﾌﾟﾘﾝﾀが存在しません."});
  }
  EXPECT_EQ(Canvas().Brush.Color, clBlack);  // set-up leaves the paper alone
  EXPECT_TRUE(TempEntries().isEmpty());
}

// A printer that cannot be opened, and a document already open: the command
// fails with the message and the printer object is usable again afterwards.
TEST_F(PrintTest, PrinterThatCannotBeOpenedOrIsBusy) {
  Printer().UsePdfFileForTesting(out_.filePath("no/such/dir/page.pdf"));
  RunAnswering(&TMainForm::FilePrint, QString("print"));
  EXPECT_EQ(errors_, QStringList{"選択したﾌﾟﾘﾝﾀは有効ではありません."});
  EXPECT_FALSE(Printer().Printing());

  errors_.clear();
  Printer().UsePdfFileForTesting(PdfPath());
  Printer().BeginDoc();
  RunAnswering(&TMainForm::FilePrint, QString("print"));
  EXPECT_EQ(errors_, QStringList{"印刷中."});
  Printer().Abort();
  EXPECT_TRUE(TempEntries().isEmpty());

  errors_.clear();
  QFile::remove(PdfPath());
  RunAnswering(&TMainForm::FilePrint, QString("print"));
  EXPECT_TRUE(errors_.isEmpty()) << errors_.join("\n").toStdString();
  EXPECT_TRUE(QFile::exists(PdfPath()));
}

}  // namespace
