#include "Sprite.h"

#include <algorithm>

namespace brimstack {

namespace {

constexpr int kDefaultColor = 1;

// A record is a number whose two low bits give its kind and whose other bits its value,
// followed, for a frame of a new size, by the width and the height. Numbers take seven
// bits a byte, low bits first, the high bit set on every byte but the last.
enum RecordKind : unsigned {
  // A frame of the same size as the frame with content before it; value: its length.
  kSameSize = 0,
  // A frame of another size; value: its length; then width and height.
  kNewSize = 1,
  // A run of empty frames; value: how many.
  kEmptyRun = 2,
};
constexpr unsigned kKindBits = 2;
constexpr unsigned kKindMask = (1U << kKindBits) - 1;

// Records between marks: getFrame decodes at most this many.
constexpr int kRecordsPerMark = 64;

// Sizes may be negative; they are stored so that small magnitudes take one byte.
std::uint64_t fromSize(int size) {
  const auto bits = static_cast<std::uint32_t>(size);
  return static_cast<std::uint64_t>((bits << 1) ^ (size < 0 ? 0xFFFFFFFFU : 0U));
}

int toSize(std::uint64_t number) {
  const auto bits = static_cast<std::uint32_t>(number);
  return static_cast<int>((bits >> 1) ^ (0U - (bits & 1U)));
}

std::uint64_t readNumber(const std::vector<std::uint8_t>& records, std::size_t& at) {
  std::uint64_t number = 0;
  for (unsigned shift = 0;; shift += 7) {
    const std::uint8_t byte = records[at++];
    number |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
    if ((byte & 0x80) == 0) {
      return number;
    }
  }
}

}  // namespace

Sprite::Sprite(int maxFrames)
    : width_(1),
      maxFrameCount_(maxFrames > 0 ? maxFrames : 0),
      color_(kDefaultColor),
      label_("nothing") {}

Sprite::Sprite() : label_("") {}

int Sprite::addFrame(Frame frame) {
  if (frameCount_ >= maxFrameCount_) {
    return -1;
  }
  ++frameCount_;
  const std::string& characters = frame.getFrame();
  const int width = frame.getWidth();
  const int height = frame.getHeight();
  if (width == 0 && height == 0 && characters.empty()) {
    return 1;
  }
  // The empty frames counted so far take their places before this one.
  const int empty = frameCount_ - 1 - storedCount_;
  if (empty > 0) {
    addRecord(kEmptyRun, static_cast<std::uint64_t>(empty));
    storedCount_ += empty;
  }
  if (width == lastWidth_ && height == lastHeight_) {
    addRecord(kSameSize, characters.size());
  } else {
    addRecord(kNewSize, characters.size());
    addNumber(fromSize(width));
    addNumber(fromSize(height));
    lastWidth_ = width;
    lastHeight_ = height;
  }
  characters_ += characters;
  ++storedCount_;
  return 1;
}

void Sprite::addRecord(unsigned kind, std::uint64_t value) {
  if (marks_.empty() || recordsSinceMark_ == kRecordsPerMark) {
    marks_.push_back(Mark{storedCount_, lastWidth_, lastHeight_, records_.size(), characters_.size()});
    recordsSinceMark_ = 0;
  }
  ++recordsSinceMark_;
  addNumber(value << kKindBits | kind);
}

void Sprite::addNumber(std::uint64_t number) {
  while (number >= 0x80) {
    records_.push_back(static_cast<std::uint8_t>(number | 0x80));
    number >>= 7;
  }
  records_.push_back(static_cast<std::uint8_t>(number));
}

Frame Sprite::getFrame(int index) const {
  if (index < 0 || index >= storedCount_) {
    return Frame();
  }
  // The last mark at or before the frame.
  const auto after = std::upper_bound(marks_.begin(), marks_.end(), index,
                                      [](int frame, const Mark& mark) { return frame < mark.frame; });
  const Mark& mark = *(after - 1);
  long long frame = mark.frame;
  int width = mark.width;
  int height = mark.height;
  std::size_t at = mark.record;
  std::size_t start = mark.characters;
  for (;;) {
    const std::uint64_t head = readNumber(records_, at);
    const std::uint64_t value = head >> kKindBits;
    const unsigned kind = static_cast<unsigned>(head & kKindMask);
    if (kind == kEmptyRun) {
      frame += static_cast<long long>(value);
      if (index < frame) {
        return Frame();
      }
      continue;
    }
    if (kind == kNewSize) {
      width = toSize(readNumber(records_, at));
      height = toSize(readNumber(records_, at));
    }
    const auto length = static_cast<std::size_t>(value);
    if (frame == index) {
      return Frame(width, height, characters_.substr(start, length));
    }
    start += length;
    ++frame;
  }
}

}  // namespace brimstack
