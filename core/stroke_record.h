// How a sheet came to be, in memory: every pointer event with its time,
// pressure and a pen's angles, every other replay-script line (commands with
// their answers, settings, sizes) and the pictures a line cannot redraw (a
// pasted or an opened picture, the undo snapshot the sheet began with), in
// order.
//
// Pointer events are most of it (an hour of a 1000 Hz mouse is 3.6 million),
// so they are kept as differences from the event before, a few bytes each;
// the rest is kept as its text. The bytes lie in chunks that grow to 1 MB
// and are never moved: the record grows without copying itself, and what a
// cleared record held goes back to the system. Pictures share their pixels with whoever
// else holds them (the paper, the undo snapshot) until either changes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/bitmap.h"
#include "core/brush_clock.h"

class TStrokeRecord {
  // The pen's angles of the last pointer event, and the last of each it
  // had, which the next ones are kept as differences from.
  struct TPenAngles {
    std::optional<TPenTilt> Tilt;
    std::optional<int> Rotation;
    int TiltX = 0, TiltY = 0, Turn = 0;
  };

 public:
  enum TStepKind { skPointer, skLine, skPicture };
  struct TStep {
    TStepKind Kind = skLine;
    // Pointer: "down", "move" or "up"; Picture: its command ("paste",
    // "open", "snapshot"); Line: the whole line.
    std::string_view Text;
    int X = 0;
    int Y = 0;
    TPointerInfo Pointer;
    const TBitmap* Picture = nullptr;
    std::size_t PictureNumber = 0;  // 1 for the record's first picture
  };

  // Reads the steps in order.
  class TReader {
   public:
    explicit TReader(const TStrokeRecord& record) : record_(&record) {}
    // The next step; false at the end. The step's text and picture stay
    // valid while the record is not changed.
    bool Next(TStep& step);
    // Steps read so far.
    std::size_t Count() const { return count_; }

   private:
    const TStrokeRecord* record_;
    std::size_t at_ = 0;
    std::size_t count_ = 0;
    std::uint64_t GetVarint();
    void GetAngles();
    int x_ = 0, y_ = 0, pressure_ = kPressureOne;
    TPenAngles angles_;
    std::int64_t time_ = 0;
    std::string line_;
  };

  void Clear();
  // kind: "down", "move" or "up".
  void AddPointer(std::string_view kind, int x, int y, const TPointerInfo& info);
  void AddLine(std::string_view line);
  void AddPicture(std::string_view command, const TBitmap& picture);

  bool Empty() const { return steps_ == 0; }
  std::size_t StepCount() const { return steps_; }
  std::size_t PictureCount() const { return pictures_.size(); }
  // The memory the steps take (reserved included), and the pictures' pixels.
  std::size_t StepBytes() const { return reserved_; }
  std::size_t PictureBytes() const;

  TReader Read() const { return TReader(*this); }

  // The step as a script line; a picture named `pictureName`.
  static std::string Line(const TStep& step, std::string_view pictureName = {});

 private:
  struct TPicture {
    std::string Command;
    TBitmap Bitmap;
  };
  void PutByte(std::uint8_t byte);
  void PutVarint(std::uint64_t value);
  std::uint8_t ByteAt(std::size_t at) const;
  void PutAngles(const TPointerInfo& info);

  // Chunk i holds kFirstChunk << i bytes, up to kLastChunk.
  static constexpr std::size_t kFirstChunk = 1024, kLastChunk = std::size_t{1} << 20;
  std::vector<std::vector<std::uint8_t>> chunks_;
  std::size_t size_ = 0;      // bytes used
  std::size_t reserved_ = 0;  // bytes of all chunks
  std::vector<TPicture> pictures_;
  std::size_t steps_ = 0;
  // The last pointer event, which the next is kept as a difference from.
  int x_ = 0, y_ = 0, pressure_ = kPressureOne;
  std::int64_t time_ = 0;
  TPenAngles angles_;
};
