#ifndef BRIMSTACK_FRAME_H
#define BRIMSTACK_FRAME_H

#include <string>
#include <utility>

namespace brimstack {

/// One text picture. Nothing ties the string's length to the width and height; frames
/// read from sprite files hold each row followed by its carriage return.
class Frame {
 public:
  Frame() = default;
  /// A frame of the given size holding the characters of frame.
  Frame(int width, int height, std::string frame);

  /// The width in cells.
  ///@{
  int getWidth() const { return width_; }
  void setWidth(int width) { width_ = width; }
  ///@}
  /// The height in cells.
  ///@{
  int getHeight() const { return height_; }
  void setHeight(int height) { height_ = height; }
  ///@}
  /// The characters, row after row.
  ///@{
  std::string getFrame() const { return frame_; }
  void setFrame(std::string frame) { frame_ = std::move(frame); }
  ///@}

 private:
  int width_ = 0;
  int height_ = 0;
  std::string frame_;
};

}  // namespace brimstack

#endif
