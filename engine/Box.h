#ifndef BRIMSTACK_BOX_H
#define BRIMSTACK_BOX_H

#include "Position.h"

namespace brimstack {

/// A rectangle of cells: a corner and two extents. Intersection tests treat it as the
/// closed ranges corner .. corner + extent, so an extent of w covers w + 1 cells.
class Box {
 public:
  Box() = default;
  /// A box with the given corner and extents.
  Box(Position corner, int horizontal, int vertical);

  /// The top left cell.
  ///@{
  Position getCorner() const { return corner_; }
  void setCorner(Position corner) { corner_ = corner; }
  ///@}
  /// The extent along x, in cells.
  ///@{
  int getHorizontal() const { return horizontal_; }
  void setHorizontal(int horizontal) { horizontal_ = horizontal; }
  ///@}
  /// The extent along y, in cells.
  ///@{
  int getVertical() const { return vertical_; }
  void setVertical(int vertical) { vertical_ = vertical; }
  ///@}

 private:
  Position corner_;
  int horizontal_ = 0;
  int vertical_ = 0;
};

}  // namespace brimstack

#endif
