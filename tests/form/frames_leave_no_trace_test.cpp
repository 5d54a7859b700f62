// Selection frames leave no trace: a run of commands with the frames of
// select all and of the selection steps must end, after a press that takes
// frames off, on the same paper (and with the same clipboard pictures) as the
// same run in which those frames are never drawn. The run without frames
// keeps everything else the frame-making steps do: the selection rectangle,
// the frame count, the brush they leave, and the drag step's drawing of the
// undo snapshot.
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <algorithm>
#include <random>
#include <sstream>

#include "core/bmp_format.h"
#include "tests/form/form_fixture.h"
#include "tests/support/pixels.h"

namespace {

constexpr int kW = 160, kH = 120;  // the paper's size at the start of each run

enum class Op {
  Down,
  Move,
  Up,
  Stroke,  // a press, twelve movements to the right and the release: a full ramp
  SelectAll,
  Mode,
  Copy,
  Cut,
  PutPicture,  // another program puts a picture on the clipboard
  Paste,
  Undo,
  New,
  OpenCancel,
  OpenFail,
  OpenPicture,
  Leave,
  Shrink,
  Grow,
  kCount
};

struct Command {
  Op op;
  int x = 0, y = 0;
};

const char* Name(Op op) {
  static const char* const names[] = {"Down",  "Move",   "Up",         "Stroke",     "SelectAll",
                                      "Mode",  "Copy",   "Cut",        "PutPicture", "Paste",
                                      "Undo",  "New",    "OpenCancel", "OpenFail",   "OpenPicture",
                                      "Leave", "Shrink", "Grow"};
  return names[static_cast<int>(op)];
}

bool TakesPoint(Op op) {
  return op == Op::Down || op == Op::Move || op == Op::Up || op == Op::Stroke;
}

std::string Describe(const std::vector<Command>& commands) {
  std::ostringstream out;
  for (const Command& c : commands) {
    out << Name(c.op);
    if (TakesPoint(c.op)) out << '(' << c.x << ',' << c.y << ')';
    out << ' ';
  }
  return out.str();
}

// Points gather at the paper's edges, where select all's frame lies.
int Coordinate(std::mt19937& random, int size) {
  const int near = std::uniform_int_distribution<>(-4, 4)(random);
  switch (std::uniform_int_distribution<>(0, 4)(random)) {
    case 0:
    case 1:
      return near;
    case 2:
    case 3:
      return size + near;
    default:
      return std::uniform_int_distribution<>(0, size)(random);
  }
}

// A sequence whose presses and releases alternate, as a real button gives.
std::vector<Command> RandomCommands(unsigned seed, int length) {
  std::mt19937 random(seed);
  std::vector<Command> commands;
  bool held = false;
  while (int(commands.size()) < length) {
    Op op = static_cast<Op>(std::uniform_int_distribution<>(0, int(Op::kCount) - 1)(random));
    // Pointer events come more often than commands.
    if (std::uniform_int_distribution<>(0, 2)(random) == 0) op = held ? Op::Move : Op::Down;
    if (held && (op == Op::Down || op == Op::Stroke)) op = Op::Up;
    if (!held && op == Op::Up) op = Op::Down;
    if (op == Op::Down) held = true;
    if (op == Op::Up) held = false;
    commands.push_back({op, Coordinate(random, kW), Coordinate(random, kH)});
  }
  return commands;
}

struct Outcome {
  TBitmap paper;
  std::vector<QImage> copied;
  friend bool operator==(const Outcome& a, const Outcome& b) {
    return SamePixels(a.paper, b.paper) && a.copied == b.copied;
  }
};

}  // namespace

class FramesLeaveNoTraceTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    ASSERT_TRUE(files_.isValid());
    TBitmap picture = Pattern(70, 50, 3);
    for (int y = 0; y < 50; ++y)
      for (int x = 0; x < 70; x += 3) picture.SetPixel(x, y, clBlack);
    picture_path_ = files_.filePath("picture.bmp");
    SaveBmpFile(QFile::encodeName(picture_path_).toStdString(), picture);
    bad_path_ = files_.filePath("bad.bmp");
    QFile bad(bad_path_);
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a picture");
    // White, crossed by black and coloured lines.
    clipboard_picture_ = QImage(60, 40, QImage::Format_RGB32);
    clipboard_picture_.fill(Qt::white);
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 60; ++x)
        if ((x + y) % 5 == 0)
          clipboard_picture_.setPixel(x, y, (x + y) % 10 ? qRgb(x * 4, 0, 200) : 0);
  }

  // Plays `commands` on a fresh main window, with or without the frames, and
  // ends with a press that takes the frames off.
  Outcome Play(const std::vector<Command>& commands, bool frames) {
    StartAfresh();
    form_->CheckBox1->setChecked(true);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        Paper().MutableRow(y)[x] = (x + y) % 4 == 0 ? ToPixel(clBlack) : PatternPixel(x, y);
    QGuiApplication::clipboard()->clear();
    Outcome outcome;
    bool held = false;
    int lastX = 0, lastY = 0;
    for (const Command& c : commands) {
      if (TakesPoint(c.op)) lastX = c.x, lastY = c.y;
      switch (c.op) {
        case Op::Down:
          Down(c.x, c.y), held = true;
          break;
        case Op::Move:
          Move(c.x, c.y, frames);
          break;
        case Op::Up:
          Up(c.x, c.y, frames), held = false;
          break;
        case Op::Stroke:
          Down(c.x, c.y);
          for (int i = 1; i <= 12; ++i) Move(c.x + 6 * i, c.y, frames);
          Up(c.x + 72, c.y, frames);
          lastX = c.x + 72;
          break;
        case Op::SelectAll:
          SelectAll(frames);
          break;
        case Op::Mode:
          Run(&TMainForm::SpeedButton8Click);
          break;
        case Op::Copy:
        case Op::Cut:
          Run(c.op == Op::Copy ? &TMainForm::EditCopy : &TMainForm::EditCut);
          outcome.copied.push_back(QGuiApplication::clipboard()->image());
          break;
        case Op::PutPicture:
          QGuiApplication::clipboard()->setImage(clipboard_picture_);
          break;
        case Op::Paste:
          Run(&TMainForm::EditPaste);
          break;
        case Op::Undo:
          Run(&TMainForm::EditUndo);
          break;
        case Op::New:
          Run(&TMainForm::FileNew);
          break;
        case Op::OpenCancel:
          RunAnswering(&TMainForm::FileOpen, std::nullopt);
          break;
        case Op::OpenFail:
          RunAnswering(&TMainForm::FileOpen, bad_path_);
          break;
        case Op::OpenPicture:
          RunAnswering(&TMainForm::FileOpen, picture_path_);
          break;
        case Op::Leave:
          RunHandler([&] { form_->HanshiMouseLeave(); });
          break;
        case Op::Shrink:
          form_->SetClientSize(kW - 23, kH - 17);
          break;
        case Op::Grow:
          form_->SetClientSize(kW, kH);
          break;
        case Op::kCount:
          break;
      }
    }
    if (held) Up(lastX, lastY, frames);
    Down(kW / 2, kH / 2);
    outcome.paper = Paper();
    return outcome;
  }

  // The failure message: the sequence, and the shortest part of it found
  // that still fails.
  std::string Difference(std::vector<Command> commands) {
    const std::string whole = Describe(commands);
    for (std::size_t i = 0; i < commands.size();) {
      std::vector<Command> shorter = commands;
      shorter.erase(shorter.begin() + i);
      if (!Balanced(shorter) || Play(shorter, true) == Play(shorter, false))
        ++i;
      else
        commands = std::move(shorter);
    }
    return "commands: " + whole + "\nshortest found: " + Describe(commands);
  }

  void Expect(const std::vector<Command>& commands) {
    if (!(Play(commands, true) == Play(commands, false)))
      ADD_FAILURE() << "the frames left a trace\n" << Difference(commands);
  }

 private:
  // The editor state as at start-up (a new window would also write its
  // placement on every run, which is slow).
  void StartAfresh() {
    form_->SelectionReset();
    form_->UnderFrames.clear();
    form_->StrokeState = ssIdle;
    form_->StrokeWidth = 0;
    form_->LastX = 0, form_->LastY = 0;
    *form_->UndoBitmap = TBitmap();
    form_->CurrentFileName.clear();
    Canvas().Pen.SetWidth(30);
    Canvas().Pen.Color = clBlack;
    Canvas().Brush = {};
    form_->SetClientSize(kW, kH);
  }
  static bool Balanced(const std::vector<Command>& commands) {
    bool held = false;
    for (const Command& c : commands) {
      if (c.op == Op::Down || c.op == Op::Stroke) {
        if (held) return false;
        held = c.op == Op::Down;
      }
      if (c.op == Op::Up) {
        if (!held) return false;
        held = false;
      }
    }
    return true;
  }

  void SelectionRectTo(int x, int y) {
    form_->SelLeft = std::min(x, form_->LastX), form_->SelRight = std::max(x, form_->LastX);
    form_->SelTop = std::min(y, form_->LastY), form_->SelBottom = std::max(y, form_->LastY);
  }
  // Without frames, the selection steps keep their other effects.
  void Move(int x, int y, bool frames) {
    if (frames || !form_->SelectMode || form_->StrokeState == ssIdle) return FormTest::Move(x, y);
    Canvas().Draw(0, 0, *form_->UndoBitmap);
    SelectionRectTo(x, y);
    ++form_->SelFrameCount;
    Canvas().Brush = {clWhite, bsSolid};
  }
  void Up(int x, int y, bool frames) {
    if (frames || !form_->SelectMode) return FormTest::Up(x, y);
    SelectionRectTo(x, y);
    ++form_->SelFrameCount;
    Canvas().Brush = {clWhite, bsDiagCross};
    form_->SelectMode = false;  // the rest of the release as outside the mode
    FormTest::Up(x, y);
    form_->SelectMode = true;
  }
  void SelectAll(bool frames) {
    if (frames) return form_->N6->trigger();
    form_->SelLeft = 0, form_->SelTop = 0;
    form_->SelRight = Paper().Width(), form_->SelBottom = Paper().Height();
    Canvas().Brush = {clBlack, bsDiagCross};
  }

  QTemporaryDir files_;
  QString picture_path_, bad_path_;
  QImage clipboard_picture_;
};

// The paths found by hand, each once with the frames and once without.
TEST_F(FramesLeaveNoTraceTest, ReportedCases) {
  struct Case {
    const char* name;
    std::vector<Command> commands;
  };
  const Case cases[] = {
      {"paste and select all while a selection drag is held",
       {{Op::Stroke, 4, 2},
        {Op::PutPicture},
        {Op::Mode},
        {Op::Down, 50, 60},
        {Op::Move, 80, 90},
        {Op::Paste},
        {Op::SelectAll},
        {Op::Move, 90, 100},
        {Op::Up, 90, 100}}},
      {"pending tail, select all, mode on, Undo, mode off",
       {{Op::Stroke, 10, 3},
        {Op::SelectAll},
        {Op::Mode},
        {Op::Undo},
        {Op::Mode},
        {Op::Down, 30, 30},
        {Op::Up, 30, 30}}},
      {"Open cancelled in the mode, then a stroke",
       {{Op::Mode},
        {Op::Down, 10, 10},
        {Op::Move, 40, 30},
        {Op::Up, 40, 30},
        {Op::OpenCancel},
        {Op::Stroke, 60, 80}}},
      {"Open failing in the mode, then Copy",
       {{Op::Mode},
        {Op::Down, 10, 10},
        {Op::Move, 40, 30},
        {Op::Up, 40, 30},
        {Op::OpenFail},
        {Op::Copy}}},
      {"the window grows while a selection drag is held",
       {{Op::Shrink},
        {Op::Mode},
        {Op::Down, 10, 10},
        {Op::Grow},
        {Op::Move, 155, 116},
        {Op::Up, 155, 116},
        {Op::Copy}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Expect(c.commands);
  }
}

TEST_F(FramesLeaveNoTraceTest, RandomCommandSequences) {
  for (unsigned seed = 1; seed <= 300; ++seed) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    Expect(RandomCommands(seed, 40));
    if (HasFailure()) break;  // one sequence to look at is enough
  }
}
