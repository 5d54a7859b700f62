/*
 * Packs a sheet's steps into one growing byte array and unpacks them again in the same order.
 * Pointer positions, times and pressures are stored as differences from running values. The record
 * and its reader each hold their own copy of those values, starting from the same defaults, so
 * steps can only be read from the beginning, one after another. Pictures stay outside the bytes,
 * in a list that the steps refer to by index.
 */
#include "core/stroke_record.h"

#include "core/replay_script.h"

// Each step starts with one byte: its kind in the low two bits; for a
// pointer event the event's kind in the next two, then a flag for a changed
// pressure and one for an event without time. A pointer event goes on with
// its differences from the event before (x, y, time, and the pressure if it
// changed; zig-zag varints); a line with its length and text; a
// picture with its index.
namespace {

constexpr std::uint8_t kPressureChanged = 1 << 4;
constexpr std::uint8_t kNoTime = 1 << 5;
constexpr std::string_view kPointerKinds[] = {"down", "move", "up"};

// Folds the sign into the lowest bit so that small differences of either sign give short varints:
// 0, -1, 1, -2 become 0, 1, 2, 3.
std::uint64_t ZigZag(std::int64_t value) {
  return (std::uint64_t(value) << 1) ^ std::uint64_t(value >> 63);
}

std::int64_t UnZigZag(std::uint64_t value) {
  return std::int64_t(value >> 1) ^ -std::int64_t(value & 1);
}

std::uint64_t GetVarint(const std::vector<std::uint8_t>& bytes, std::size_t& at) {
  std::uint64_t value = 0;
  for (int shift = 0; shift < 64; shift += 7) {
    const std::uint8_t byte = bytes[at++];
    value |= std::uint64_t(byte & 0x7F) << shift;
    if (!(byte & 0x80)) break;
  }
  return value;
}

}  // namespace

// Low seven bits go first, and the high bit marks that more follow: 300 becomes the bytes 0xAC
// 0x02.
void TStrokeRecord::PutVarint(std::uint64_t value) {
  while (value >= 0x80) {
    bytes_.push_back(std::uint8_t(value | 0x80));
    value >>= 7;
  }
  bytes_.push_back(std::uint8_t(value));
}

// Replacing the whole object also resets the running position, pressure and time to the defaults a
// new reader starts from.
void TStrokeRecord::Clear() {
  *this = TStrokeRecord();
}

void TStrokeRecord::AddPointer(std::string_view kind, int x, int y, const TPointerInfo& info) {
  std::uint8_t head = skPointer;
  for (std::uint8_t k = 0; k < 3; ++k)
    if (kind == kPointerKinds[k]) head |= std::uint8_t(k << 2);
  if (info.Pressure != pressure_) head |= kPressureChanged;
  if (!info.TimeMs) head |= kNoTime;
  bytes_.push_back(head);
  // Widened before subtracting, because the difference of two ints may not fit in an int.
  PutVarint(ZigZag(std::int64_t(x) - x_));
  PutVarint(ZigZag(std::int64_t(y) - y_));
  // An event without time leaves time_ alone, so the next timed one is measured from the last
  // timed one; Next skips it likewise.
  if (info.TimeMs) {
    PutVarint(ZigZag(*info.TimeMs - time_));
    time_ = *info.TimeMs;
  }
  if (head & kPressureChanged) PutVarint(ZigZag(std::int64_t(info.Pressure) - pressure_));
  x_ = x, y_ = y, pressure_ = info.Pressure;
  ++steps_;
}

void TStrokeRecord::AddLine(std::string_view line) {
  bytes_.push_back(skLine);
  PutVarint(line.size());
  bytes_.insert(bytes_.end(), line.begin(), line.end());
  ++steps_;
}

void TStrokeRecord::AddPicture(std::string_view command, const TBitmap& picture) {
  bytes_.push_back(skPicture);
  // Taken before the push, the size is the index the new picture will get.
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

bool TStrokeRecord::TReader::Next(TStep& step) {
  const std::vector<std::uint8_t>& bytes = record_->bytes_;
  if (at_ >= bytes.size()) return false;
  const std::uint8_t head = bytes[at_++];
  step = TStep();
  step.Kind = TStepKind(head & 3);
  if (step.Kind == skPointer) {
    step.Text = kPointerKinds[(head >> 2) & 3];
    // The fields must be read in the order AddPointer writes them.
    x_ = int(x_ + UnZigZag(GetVarint(bytes, at_)));
    y_ = int(y_ + UnZigZag(GetVarint(bytes, at_)));
    if (!(head & kNoTime)) time_ += UnZigZag(GetVarint(bytes, at_));
    if (head & kPressureChanged) pressure_ = int(pressure_ + UnZigZag(GetVarint(bytes, at_)));
    step.X = x_, step.Y = y_;
    if (!(head & kNoTime)) step.Pointer.TimeMs = time_;
    step.Pointer.Pressure = pressure_;
  } else if (step.Kind == skLine) {
    const std::size_t size = GetVarint(bytes, at_);
    line_.assign(reinterpret_cast<const char*>(bytes.data() + at_), size);
    at_ += size;
    step.Text = line_;
  } else {
    const std::size_t index = GetVarint(bytes, at_);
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
