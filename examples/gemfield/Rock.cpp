/*
 * Draws a one-cell obstacle as a plain character, so it needs no sprite loaded beforehand.
 */
#include "Rock.h"

namespace gemfield {

namespace {
constexpr int kWhite = 7;
constexpr char kLook = '%';
}  // namespace

Rock::Rock(Position cell) {
  setType("rock");
  setPosition(cell);
}

void Rock::draw() { GraphicsManager::getInstance().drawCh(getPosition(), kLook, kWhite); }

}  // namespace gemfield
