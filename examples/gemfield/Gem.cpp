#include "Gem.h"

#include "Field.h"

namespace gemfield {

namespace {
constexpr int kYellow = 3;
constexpr char kLook = '*';
}  // namespace

Gem::Gem(Position cell) {
  setType("gem");
  setSolidState(PASSABLE);
  setPosition(cell);
}

// Collision events come straight from the world's move, without a registration.
int Gem::eventHandler(Event* event) {
  if (!event->isType(COLLISION_EVENT) || taken_) {
    return 0;
  }
  taken_ = true;
  WorldManager& world = WorldManager::getInstance();
  world.markForDelete(this);
  EventView found(GEMS_LABEL, 1, true);
  world.onEvent(&found);
  return 1;
}

void Gem::draw() { GraphicsManager::getInstance().drawCh(getPosition(), kLook, kYellow); }

}  // namespace gemfield
