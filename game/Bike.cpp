#include "Bike.h"

#include <vector>

#include "BikeLook.h"
#include "EventBikeDestroy.h"
#include <brimstack/EventCollision.h>
#include <brimstack/EventStep.h>
#include <brimstack/GraphicsManager.h>
#include <brimstack/LogManager.h>
#include "Wall.h"
#include <brimstack/WorldManager.h>

using namespace brimstack;

namespace {

constexpr const char* kWallType = "wall";

struct Heading {
  int dx;
  int dy;
  Direction left;
  Direction right;
  Direction reverse;
  char image;
};

// Indexed by Direction. Rows grow downwards, so UP moves toward row 0.
constexpr Heading kHeadings[] = {
    {0, -1, LEFT, RIGHT, DOWN, '^'},
    {0, 1, RIGHT, LEFT, UP, 'v'},
    {-1, 0, DOWN, UP, RIGHT, '<'},
    {1, 0, UP, DOWN, LEFT, '>'},
};

const Heading& headingOf(Direction direction) { return kHeadings[static_cast<int>(direction) & 3]; }

// The cells a move from one cell to another passes over, both ends left out. A bike moves
// along one axis at a time; a move along both would go along the row first.
std::vector<Position> cellsBetween(Position from, Position to) {
  std::vector<Position> cells;
  const auto toward = [](int value, int target) { return value < target ? value + 1 : value - 1; };
  Position at = from;
  while (at.getX() != to.getX() || at.getY() != to.getY()) {
    if (at.getX() != to.getX()) {
      at.setX(toward(at.getX(), to.getX()));
    } else {
      at.setY(toward(at.getY(), to.getY()));
    }
    if (at.getX() != to.getX() || at.getY() != to.getY()) {
      cells.push_back(at);
    }
  }
  return cells;
}

// Whether an object on one of the cells stops the mover there, as one on the target cell
// would stop it in the world's move test.
bool stoppedOnTheWay(Object* mover, const std::vector<Position>& cells) {
  const WorldManager& world = WorldManager::getInstance();
  for (const Position& cell : cells) {
    const ObjectList colliders = world.isCollision(mover, cell);
    for (ObjectListIterator it(&colliders); !it.isDone(); it.next()) {
      if (mover->getSolidState() == BLOCKING && it.currentItem()->getSolidState() == BLOCKING) {
        return true;
      }
    }
  }
  return false;
}

}  // namespace

Bike::Bike(Direction heading, int bikeColor, Position start, float bikeSpeed)
    : speed(bikeSpeed), direction(heading), color(bikeColor), lastDirection(heading) {
  setDirection(heading);
  lastDirection = heading;
  // The start cell is taken without laying a wall: the bike has left no cell yet.
  Object::setPosition(start);
  setType("bike");
  LogManager::getInstance().log("Bike::cons", "inside bike");
  registerInterest(STEP_EVENT);
}

Bike::~Bike() {
  LogManager::getInstance().log("Bike::~Bike", "go away");
  deleteWalls();
  EventBikeDestroy destroyed(color, getUID());
  WorldManager::getInstance().onEvent(&destroyed);
}

void Bike::setDirection(Direction heading) {
  const Heading& step = headingOf(heading);
  // Along a column a bike goes at half speed: cells are about twice as high as wide.
  setVelX(step.dx * speed);
  setVelY(step.dy * speed / 2);
  direction = heading;
}

Direction Bike::getLeftFrom(Direction direction) { return headingOf(direction).left; }

Direction Bike::getRightFrom(Direction direction) { return headingOf(direction).right; }

Direction Bike::reverseDirection(Direction direction) { return headingOf(direction).reverse; }

Position Bike::getNextSpot(Position position, Direction direction) {
  const Heading& heading = headingOf(direction);
  return Position(position.getX() + heading.dx, position.getY() + heading.dy);
}

bool Bike::isSpotAWall(Position position) {
  // Reads the world's live list: nothing in the world changes during this walk.
  const ObjectList& objects = WorldManager::getInstance().peekAllObjects();
  for (ObjectListIterator it(&objects); !it.isDone(); it.next()) {
    const Object* const object = it.currentItem();
    const Position at = object->getPosition();
    if (at.getX() == position.getX() && at.getY() == position.getY() && object->isType(kWallType)) {
      return true;
    }
  }
  return false;
}

int Bike::getFreeSpacesFrom(Position position, Direction direction, int limit) {
  // Bounded by the limit: outside a closed border (a bike on the border, or a terminal
  // too small for the arena) no wall may ever come. The count is that of a cell-by-cell
  // walk asking isSpotAWall, found in one pass over the world instead of one pass per
  // cell: the nearest wall on the line ahead, at most limit cells away.
  const Heading& heading = headingOf(direction);
  long long free = limit > 0 ? limit : 0;
  const ObjectList& objects = WorldManager::getInstance().peekAllObjects();
  for (ObjectListIterator it(&objects); !it.isDone(); it.next()) {
    const Object* const object = it.currentItem();
    const Position at = object->getPosition();
    long long distance = -1;
    if (heading.dx != 0 && at.getY() == position.getY()) {
      distance = (static_cast<long long>(at.getX()) - position.getX()) * heading.dx;
    } else if (heading.dy != 0 && at.getX() == position.getX()) {
      distance = (static_cast<long long>(at.getY()) - position.getY()) * heading.dy;
    }
    if (distance >= 0 && distance < free && object->isType(kWallType)) {
      free = distance;
    }
  }
  return static_cast<int>(free);
}

void Bike::deleteWalls() {
  WorldManager& world = WorldManager::getInstance();
  const ObjectList objects = world.getAllObjects();
  for (ObjectListIterator it(&objects); !it.isDone(); it.next()) {
    Object* const object = it.currentItem();
    if (object->isType(kWallType) && static_cast<Wall*>(object)->getOwner() == this) {
      world.markForDelete(object);
    }
  }
}

int Bike::eventHandler(Event* event) {
  LogManager& log = LogManager::getInstance();
  log.log("Bike::eventHandler()", "... uid = %i", static_cast<int>(getUID()));
  if (event->isType(STEP_EVENT)) {
    log.log("Bike::eventHandler()", "made a wall!!!");
    return 1;
  }
  if (event->isType(COLLISION_EVENT)) {
    const auto* const collision = static_cast<EventCollision*>(event);
    Object* const mover = collision->getObj1();
    // Run into by a move that a wall stops on its way here: the mover never comes this far.
    const bool reached = collision->getObj2() != this || mover == nullptr ||
                         !stoppedOnTheWay(mover, cellsBetween(mover->getPosition(), collision->getPosition()));
    if (reached) {
      WorldManager::getInstance().markForDelete(this);
    }
  }
  return 0;
}

bool Bike::crashesOnTheWay(const std::vector<Position>& cells) {
  const WorldManager& world = WorldManager::getInstance();
  for (const Position& cell : cells) {
    const ObjectList colliders = world.isCollision(this, cell);
    bool stopped = false;
    for (ObjectListIterator it(&colliders); !it.isDone(); it.next()) {
      Object* const other = it.currentItem();
      EventCollision collision(this, other, cell);
      eventHandler(&collision);
      other->eventHandler(&collision);
      stopped = stopped || (getSolidState() == BLOCKING && other->getSolidState() == BLOCKING);
    }
    if (stopped) {
      return true;
    }
  }
  return false;
}

void Bike::setPosition(Position position) {
  const Position old = getPosition();
  // The world tests only the target cell, but a move can cover more than one cell (the
  // first step of a new velocity covers two). The cells between are tested here, in the
  // order the bike reaches them, and get their walls too: a trail has no gaps, and a
  // bike never jumps a wall. A move stopped on the way is refused whole, as the world
  // refuses one stopped at its target: the bike stays, lays nothing, and has its crash.
  const std::vector<Position> passed = cellsBetween(old, position);
  if (isSolid() && crashesOnTheWay(passed)) {
    return;
  }
  const TrailChars trail = BikeLook::trailOf(color);
  const bool xChanged = old.getX() != position.getX();
  const bool yChanged = old.getY() != position.getY();
  char straight = '#';
  if (xChanged && !yChanged) {
    straight = trail.row;
  } else if (yChanged && !xChanged) {
    straight = trail.column;
  }
  Wall* const wall = new Wall(this, old, wallLength);
  wall->setImageChar(lastDirection != direction ? trail.corner : straight);
  for (const Position& cell : passed) {
    (new Wall(this, cell, wallLength))->setImageChar(straight);
  }
  lastDirection = direction;
  Object::setPosition(position);
}

void Bike::draw() {
  GraphicsManager::getInstance().drawCh(getPosition(), headingOf(direction).image, color);
}
