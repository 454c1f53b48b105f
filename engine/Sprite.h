#ifndef BRIMSTACK_SPRITE_H
#define BRIMSTACK_SPRITE_H

#include <cstddef>
#include <string>
#include <vector>

#include "Frame.h"

// An animation: a label, a size, a colour number and a fixed-capacity sequence of
// frames. Sprites are built by the resource manager, which keeps them for the life of
// the program; objects only point at them, so a sprite is never copied.
//
// The capacity is a limit, not an allocation: a sprite file may declare far more frames
// than it holds. Frames are kept as their sizes and one string of all their characters,
// so a frame costs a few bytes beyond its characters, and empty frames added after the
// last frame with content cost nothing at all.
class Sprite {
 public:
  // Room for maxFrames frames; a negative capacity is taken as 0.
  explicit Sprite(int maxFrames);
  Sprite();
  Sprite(const Sprite&) = delete;
  Sprite& operator=(const Sprite&) = delete;

  // 1 when added, -1 when the sprite is full.
  int addFrame(Frame frame);
  // A copy of the frame, or an empty frame for an index outside 0 .. count - 1.
  Frame getFrame(int index) const;
  int getFrameCount() const { return frameCount_; }
  int getWidth() const { return width_; }
  void setWidth(int width) { width_ = width; }
  int getHeight() const { return height_; }
  void setHeight(int height) { height_ = height; }
  int getColor() const { return color_; }
  void setColor(int color) { color_ = color; }
  std::string getLabel() const { return label_; }
  void setLabel(std::string label) { label_ = std::move(label); }

 private:
  int width_ = 0;
  int height_ = 0;
  int maxFrameCount_ = 0;
  int frameCount_ = 0;
  int color_ = 0;
  std::string label_;
  struct StoredFrame {
    int width;
    int height;
    // Where the frame's characters end in characters_; they start where the previous
    // frame's end.
    std::size_t end;
  };
  // Frames 0 .. frames_.size() - 1; the frames counted beyond them are empty.
  std::vector<StoredFrame> frames_;
  std::string characters_;
};

#endif
