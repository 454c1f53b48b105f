#include "Sprite.h"

namespace {
constexpr int kDefaultColor = 1;
}

Sprite::Sprite(int maxFrames)
    : width_(1),
      maxFrameCount_(maxFrames > 0 ? maxFrames : 0),
      color_(kDefaultColor),
      label_("nothing"),
      frames_(std::make_unique<Frame[]>(static_cast<size_t>(maxFrameCount_))) {}

Sprite::Sprite() : label_("") {}

int Sprite::addFrame(Frame frame) {
  if (frameCount_ >= maxFrameCount_) {
    return -1;
  }
  frames_[static_cast<size_t>(frameCount_)] = std::move(frame);
  ++frameCount_;
  return 1;
}

Frame Sprite::getFrame(int index) const {
  if (index < 0 || index >= frameCount_) {
    return Frame();
  }
  return frames_[static_cast<size_t>(index)];
}
