#include "Sprite.h"

namespace {
constexpr int kDefaultColor = 1;
}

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
  if (frame.getWidth() == 0 && frame.getHeight() == 0 && characters.empty()) {
    return 1;
  }
  // The empty frames counted so far take their places before this one.
  const std::size_t index = static_cast<std::size_t>(frameCount_ - 1);
  frames_.resize(index, StoredFrame{0, 0, characters_.size()});
  characters_ += characters;
  frames_.push_back(StoredFrame{frame.getWidth(), frame.getHeight(), characters_.size()});
  return 1;
}

Frame Sprite::getFrame(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= frames_.size()) {
    return Frame();
  }
  const std::size_t slot = static_cast<std::size_t>(index);
  const std::size_t start = slot == 0 ? 0 : frames_[slot - 1].end;
  const StoredFrame& stored = frames_[slot];
  return Frame(stored.width, stored.height, characters_.substr(start, stored.end - start));
}
