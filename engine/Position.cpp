/*
 * Stores a grid cell; setXY saves the old coordinates before overwriting them, so its log line
 * shows both.
 */
#include "Position.h"

#include "LogManager.h"

namespace brimstack {

Position::Position(int x, int y) : x_(x), y_(y) {}

void Position::setXY(int x, int y) {
  const int oldX = x_;
  const int oldY = y_;
  x_ = x;
  y_ = y;
  LogManager::getInstance().log("Position::setXY()", "setting pos to (%i %i) from (%i %i)", x_, y_, oldX, oldY);
}

}  // namespace brimstack
