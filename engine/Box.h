#ifndef BRIMSTACK_BOX_H
#define BRIMSTACK_BOX_H

#include "Position.h"

namespace brimstack {

/// A rectangle of cells: a corner and two extents. Intersection tests treat it as the
/// closed ranges corner .. corner + extent, so an extent of w covers w + 1 cells.
class Box {
 public:
  Box() = default;
  Box(Position corner, int horizontal, int vertical);

  Position getCorner() const { return corner_; }
  void setCorner(Position corner) { corner_ = corner; }
  int getHorizontal() const { return horizontal_; }
  void setHorizontal(int horizontal) { horizontal_ = horizontal; }
  int getVertical() const { return vertical_; }
  void setVertical(int vertical) { vertical_ = vertical; }

 private:
  Position corner_;
  int horizontal_ = 0;
  int vertical_ = 0;
};

}  // namespace brimstack

#endif
