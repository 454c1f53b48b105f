#ifndef BRIMSTACK_UTILITY_H
#define BRIMSTACK_UTILITY_H

#include <string>

#include "Box.h"
#include "Position.h"

namespace brimstack {

/// True when the closed cell ranges of the two boxes overlap on both axes; boxes that
/// only touch along an edge or at a corner intersect.
bool binb(Box a, Box b);

/// The value, or the int limit it lies beyond. Coordinates and counters that would pass
/// a limit stop at it instead of overflowing.
int saturateToInt(long long value);

/// Stateless helpers for collision tests and number formatting.
class Utility {
 public:
  /// The one instance.
  static Utility& getInstance();
  Utility(const Utility&) = delete;
  Utility& operator=(const Utility&) = delete;

  /// True when both positions are the same cell.
  bool positionsIntersect(Position a, Position b) const;
  /// True when the boxes overlap, as binb.
  bool boxIntersectsBox(Box a, Box b) const;
  /// The value in decimal, with a minus sign when negative.
  std::string intToString(int value) const;

 private:
  Utility() = default;
};

}  // namespace brimstack

#endif
