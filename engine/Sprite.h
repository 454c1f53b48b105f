#ifndef BRIMSTACK_SPRITE_H
#define BRIMSTACK_SPRITE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Frame.h"

namespace brimstack {

/// An animation: a label, a size, a colour number and a fixed-capacity sequence of
/// frames. Sprites are built by the resource manager, which keeps them for the life of
/// the program; objects only point at them, so a sprite is never copied.
///
/// The capacity is a limit, not an allocation: a sprite file may declare far more frames
/// than it holds. The frames are kept compactly, so that a sprite never takes much more
/// memory than its file: the characters of all frames in one string, and for each frame
/// a record of a byte or two (its length, and its size where it differs from the frame
/// before). A run of empty frames is one record, and empty frames after the last frame
/// with content take none. A mark every few dozen records lets getFrame start near the
/// frame it looks for.
class Sprite {
 public:
  /// Room for maxFrames frames; a negative capacity is taken as 0.
  explicit Sprite(int maxFrames);
  Sprite();
  Sprite(const Sprite&) = delete;
  Sprite& operator=(const Sprite&) = delete;

  /// 1 when added, -1 when the sprite is full.
  int addFrame(Frame frame);
  /// A copy of the frame, or an empty frame for an index outside 0 .. count - 1.
  Frame getFrame(int index) const;
  /// The frames added so far.
  int getFrameCount() const { return frameCount_; }
  /// The size declared for the frames, in cells.
  ///@{
  int getWidth() const { return width_; }
  void setWidth(int width) { width_ = width; }
  int getHeight() const { return height_; }
  void setHeight(int height) { height_ = height; }
  ///@}
  /// The colour number it is drawn in (see GraphicsManager).
  ///@{
  int getColor() const { return color_; }
  void setColor(int color) { color_ = color; }
  ///@}
  /// The label it is looked up by.
  ///@{
  std::string getLabel() const { return label_; }
  void setLabel(std::string label) { label_ = std::move(label); }
  ///@}

 private:
  // Where decoding can start: the first frame of a record, with the size in force and
  // the offsets of that record and of the frame's characters.
  struct Mark {
    int frame;
    int width;
    int height;
    std::size_t record;
    std::size_t characters;
  };

  void addRecord(unsigned kind, std::uint64_t value);
  void addNumber(std::uint64_t number);

  int width_ = 0;
  int height_ = 0;
  int maxFrameCount_ = 0;
  int frameCount_ = 0;
  int color_ = 0;
  std::string label_;
  /// Frames 0 .. storedCount_ - 1 have records; the frames counted beyond them are empty.
  int storedCount_ = 0;
  /// The size of the last frame with content, which the next one is recorded against.
  int lastWidth_ = 0;
  int lastHeight_ = 0;
  int recordsSinceMark_ = 0;
  std::vector<std::uint8_t> records_;
  std::vector<Mark> marks_;
  std::string characters_;
};

}  // namespace brimstack

#endif
