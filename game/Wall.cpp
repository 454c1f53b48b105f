/*
 * Builds one wall cell, counts it down on step events until it marks itself for deletion, and
 * draws it in its owner's colour.
 */
#include "Wall.h"

#include "Bike.h"
#include <brimstack/EventStep.h>
#include <brimstack/GraphicsManager.h>
#include <brimstack/WorldManager.h>

using namespace brimstack;

namespace {
constexpr int kBorderColor = 7;
constexpr const char* kWallType = "wall";
}  // namespace

// liveForever is decided from the steps as passed: 0 stays endless, while 200 is cut to 80.
Wall::Wall(Bike* wallOwner, Position cell, int steps)
    : owner(wallOwner), lifetime(steps), liveForever(steps <= 0) {
  Object::setPosition(cell);
  if (lifetime > MAX_WALL_LIFETIME) {
    lifetime = MAX_WALL_LIFETIME;
  }
  setType(kWallType);
  registerInterest(STEP_EVENT);
}

int Wall::eventHandler(Event* event) {
  if (event->isType(STEP_EVENT)) {
    // Endless walls keep counting; saturating keeps the count defined however long they
    // stand.
    if (lifetime > -MAX_WALL_LIFETIME) {
      --lifetime;
    }
    // Turning liveForever off once the count is spent marks the wall on its next step.
    if (lifetime <= 0 && !liveForever) {
      WorldManager::getInstance().markForDelete(this);
    }
  }
  return 1;
}

void Wall::draw() {
  GraphicsManager::getInstance().drawCh(getPosition(), imageChar, owner != nullptr ? owner->getColor() : kBorderColor);
}
