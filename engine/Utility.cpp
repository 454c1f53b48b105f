#include "Utility.h"

#include <climits>
#include <sstream>

namespace brimstack {

namespace {

// Whether [a1, a2] and [b1, b2] share a value, endpoints included. Computed in 64 bits
// so that extents near the int limits cannot overflow.
bool rangesOverlap(long long a1, long long a2, long long b1, long long b2) {
  return (b1 <= a1 && a1 <= b2) || (a1 <= b1 && b1 <= a2);
}

}  // namespace

bool binb(Box a, Box b) {
  const long long ax1 = a.getCorner().getX();
  const long long ax2 = ax1 + a.getHorizontal();
  const long long ay1 = a.getCorner().getY();
  const long long ay2 = ay1 + a.getVertical();
  const long long bx1 = b.getCorner().getX();
  const long long bx2 = bx1 + b.getHorizontal();
  const long long by1 = b.getCorner().getY();
  const long long by2 = by1 + b.getVertical();
  return rangesOverlap(ax1, ax2, bx1, bx2) && rangesOverlap(ay1, ay2, by1, by2);
}

int saturateToInt(long long value) {
  return value < INT_MIN ? INT_MIN : (value > INT_MAX ? INT_MAX : static_cast<int>(value));
}

Utility& Utility::getInstance() {
  static Utility instance;
  return instance;
}

bool Utility::positionsIntersect(Position a, Position b) const {
  return a.getX() == b.getX() && a.getY() == b.getY();
}

bool Utility::boxIntersectsBox(Box a, Box b) const { return binb(a, b); }

std::string Utility::intToString(int value) const {
  std::ostringstream text;
  text << value;
  return text.str();
}

}  // namespace brimstack
