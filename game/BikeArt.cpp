/*
 * Shows a centred, animated sprite and skips the inherited drawing while it is hidden.
 */
#include "BikeArt.h"

using namespace brimstack;

BikeArt::BikeArt(Position position, std::string label) {
  setType("bikeart");
  setPosition(position);
  setUpSprite(std::move(label), true);
  setSpriteSlowDown(2);
}

void BikeArt::draw() {
  if (shown) {
    Object::draw();
  }
}
