#include "core/stroke_record.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <bit>

#include "core/replay_script.h"

// Each step starts with one byte: its kind in the low two bits; for a
// pointer event the event's kind in the next two, then a flag for a changed
// pressure, one for an event without time and one for a changed pen angle
// (tilt, rotation, or whether the event has them). A pointer event goes on
// with its differences from the event before (x, y, time, and the pressure
// if it changed; zig-zag varints), then, when an angle changed, a byte
// saying which angles the event has and the differences of those that moved
// from the last ones kept; a line with its length and text; a picture with its index.
// A mouse's events never carry angles: they cost nothing for them.
namespace {

constexpr std::uint8_t kPressureChanged = 1 << 4;
constexpr std::uint8_t kNoTime = 1 << 5;
constexpr std::uint8_t kAnglesChanged = 1 << 6;
// The byte after a changed angle's flag: which angles the event has, which
// moved from the last ones kept, and whether the tilt's two differences fit
// in a byte (each -8 to 7, as a hand's lean wavers from report to report).
constexpr std::uint8_t kHasTilt = 1 << 0;
constexpr std::uint8_t kHasRotation = 1 << 1;
constexpr std::uint8_t kTiltMoved = 1 << 2;
constexpr std::uint8_t kRotationMoved = 1 << 3;
constexpr std::uint8_t kTiltSmall = 1 << 4;
constexpr std::string_view kPointerKinds[] = {"down", "move", "up"};

// Folds the sign into the lowest bit so that small differences of either sign give short varints:
// 0, -1, 1, -2 become 0, 1, 2, 3.
std::uint64_t ZigZag(std::int64_t value) {
  return (std::uint64_t(value) << 1) ^ std::uint64_t(value >> 63);
}

std::int64_t UnZigZag(std::uint64_t value) {
  return std::int64_t(value >> 1) ^ -std::int64_t(value & 1);
}

// The chunk that holds byte `at`, and where in it: chunks double from
// the first one's size up to the last one's, then stay at that.
std::pair<std::size_t, std::size_t> ChunkOf(std::size_t at, std::size_t first, std::size_t last) {
  const std::size_t growing = last - first;  // the bytes of the chunks below `last`
  if (at >= growing) {
    const std::size_t chunks = std::size_t(std::bit_width(last / first)) - 1;
    return {chunks + (at - growing) / last, (at - growing) % last};
  }
  const std::size_t chunk = std::size_t(std::bit_width(at / first + 1)) - 1;
  return {chunk, at - first * ((std::size_t{1} << chunk) - 1)};
}

}  // namespace

void TStrokeRecord::PutByte(std::uint8_t byte) {
  if (size_ == reserved_) {
    const std::size_t size =
        std::min(kFirstChunk << std::min(chunks_.size(), std::size_t{20}), kLastChunk);
    chunks_.emplace_back(size);
    reserved_ += size;
  }
  const auto [chunk, at] = ChunkOf(size_++, kFirstChunk, kLastChunk);
  chunks_[chunk][at] = byte;
}

std::uint8_t TStrokeRecord::ByteAt(std::size_t at) const {
  const auto [chunk, offset] = ChunkOf(at, kFirstChunk, kLastChunk);
  return chunks_[chunk][offset];
}

void TStrokeRecord::PutVarint(std::uint64_t value) {
  while (value >= 0x80) {
    PutByte(std::uint8_t(value | 0x80));
    value >>= 7;
  }
  PutByte(std::uint8_t(value));
}

void TStrokeRecord::Clear() {
  const bool held = reserved_ > 0;
  *this = TStrokeRecord();
  // A long record's chunks leave gaps the allocator would keep for itself.
#if defined(__GLIBC__)
  if (held) malloc_trim(0);
#endif
}

void TStrokeRecord::AddPointer(std::string_view kind, int x, int y, const TPointerInfo& info) {
  std::uint8_t head = skPointer;
  for (std::uint8_t k = 0; k < 3; ++k)
    if (kind == kPointerKinds[k]) head |= std::uint8_t(k << 2);
  if (info.Pressure != pressure_) head |= kPressureChanged;
  if (!info.TimeMs) head |= kNoTime;
  if (info.Tilt != angles_.Tilt || info.Rotation != angles_.Rotation) head |= kAnglesChanged;
  PutByte(head);
  PutVarint(ZigZag(std::int64_t(x) - x_));
  PutVarint(ZigZag(std::int64_t(y) - y_));
  if (info.TimeMs) {
    PutVarint(ZigZag(*info.TimeMs - time_));
    time_ = *info.TimeMs;
  }
  if (head & kPressureChanged) PutVarint(ZigZag(std::int64_t(info.Pressure) - pressure_));
  if (head & kAnglesChanged) PutAngles(info);
  x_ = x, y_ = y, pressure_ = info.Pressure;
  ++steps_;
}

void TStrokeRecord::PutAngles(const TPointerInfo& info) {
  std::uint8_t has = (info.Tilt ? kHasTilt : 0) | (info.Rotation ? kHasRotation : 0);
  const int dx = info.Tilt ? info.Tilt->X - angles_.TiltX : 0;
  const int dy = info.Tilt ? info.Tilt->Y - angles_.TiltY : 0;
  const int turn = info.Rotation ? *info.Rotation - angles_.Turn : 0;
  const bool small = dx >= -8 && dx <= 7 && dy >= -8 && dy <= 7;
  if (dx || dy) has |= kTiltMoved | (small ? kTiltSmall : 0);
  if (turn) has |= kRotationMoved;
  PutByte(has);
  if (has & kTiltSmall) {
    PutByte(std::uint8_t((dx + 8) | (dy + 8) << 4));
  } else if (has & kTiltMoved) {
    PutVarint(ZigZag(dx));
    PutVarint(ZigZag(dy));
  }
  if (has & kRotationMoved) PutVarint(ZigZag(turn));
  if (info.Tilt) angles_.TiltX = info.Tilt->X, angles_.TiltY = info.Tilt->Y;
  if (info.Rotation) angles_.Turn = *info.Rotation;
  angles_.Tilt = info.Tilt, angles_.Rotation = info.Rotation;
}

void TStrokeRecord::TReader::GetAngles() {
  const std::uint8_t has = record_->ByteAt(at_++);
  if (has & kTiltSmall) {
    const std::uint8_t both = record_->ByteAt(at_++);
    angles_.TiltX += (both & 15) - 8, angles_.TiltY += (both >> 4) - 8;
  } else if (has & kTiltMoved) {
    angles_.TiltX = int(angles_.TiltX + UnZigZag(GetVarint()));
    angles_.TiltY = int(angles_.TiltY + UnZigZag(GetVarint()));
  }
  if (has & kRotationMoved) angles_.Turn = int(angles_.Turn + UnZigZag(GetVarint()));
  angles_.Tilt.reset(), angles_.Rotation.reset();
  if (has & kHasTilt) angles_.Tilt = TPenTilt{angles_.TiltX, angles_.TiltY};
  if (has & kHasRotation) angles_.Rotation = angles_.Turn;
}

void TStrokeRecord::AddLine(std::string_view line) {
  PutByte(skLine);
  PutVarint(line.size());
  for (const char c : line) PutByte(std::uint8_t(c));
  ++steps_;
}

void TStrokeRecord::AddPicture(std::string_view command, const TBitmap& picture) {
  PutByte(skPicture);
  PutVarint(pictures_.size());
  pictures_.push_back({std::string(command), picture});
  ++steps_;
}

std::size_t TStrokeRecord::PictureBytes() const {
  std::size_t bytes = 0;
  for (const TPicture& picture : pictures_)
    bytes += std::size_t(picture.Bitmap.Width()) * std::size_t(picture.Bitmap.Height()) * 4;
  return bytes;
}

std::uint64_t TStrokeRecord::TReader::GetVarint() {
  std::uint64_t value = 0;
  for (int shift = 0; shift < 64; shift += 7) {
    const std::uint8_t byte = record_->ByteAt(at_++);
    value |= std::uint64_t(byte & 0x7F) << shift;
    if (!(byte & 0x80)) break;
  }
  return value;
}

bool TStrokeRecord::TReader::Next(TStep& step) {
  if (at_ >= record_->size_) return false;
  const std::uint8_t head = record_->ByteAt(at_++);
  step = TStep();
  step.Kind = TStepKind(head & 3);
  if (step.Kind == skPointer) {
    step.Text = kPointerKinds[(head >> 2) & 3];
    x_ = int(x_ + UnZigZag(GetVarint()));
    y_ = int(y_ + UnZigZag(GetVarint()));
    if (!(head & kNoTime)) time_ += UnZigZag(GetVarint());
    if (head & kPressureChanged) pressure_ = int(pressure_ + UnZigZag(GetVarint()));
    if (head & kAnglesChanged) GetAngles();
    step.X = x_, step.Y = y_;
    if (!(head & kNoTime)) step.Pointer.TimeMs = time_;
    step.Pointer.Pressure = pressure_;
    step.Pointer.Tilt = angles_.Tilt;
    step.Pointer.Rotation = angles_.Rotation;
  } else if (step.Kind == skLine) {
    const std::size_t size = GetVarint();
    line_.resize(size);
    for (char& c : line_) c = char(record_->ByteAt(at_++));
    step.Text = line_;
  } else {
    const std::size_t index = GetVarint();
    const TPicture& picture = record_->pictures_[index];
    step.Text = picture.Command;
    step.Picture = &picture.Bitmap;
    step.PictureNumber = index + 1;
  }
  ++count_;
  return true;
}

std::string TStrokeRecord::Line(const TStep& step, std::string_view pictureName) {
  switch (step.Kind) {
    case skPointer:
      return PointerLine(step.Text, step.X, step.Y, step.Pointer);
    case skPicture:
      return std::string(step.Text) + ' ' + std::string(pictureName);
    default:
      return std::string(step.Text);
  }
}
