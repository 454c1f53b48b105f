/*
 * Picks a bike's heading from the walls and rivals around it. A step event that follows a move
 * runs decide(), which weighs the free cells ahead and to the sides, consults turnIntoEnemy() when
 * the road is open, and passes its choice to setDirection(). The hasMoved flag links the cycle:
 * setPosition() raises it, eventHandler() lowers it.
 */
#include "BikeAI.h"

#include <cstdlib>

#include <brimstack/EventStep.h>
#include <brimstack/LogManager.h>
#include <brimstack/WorldManager.h>

using namespace brimstack;

namespace {

constexpr int kLookAheadLimit = 100;
constexpr int kDangerDistance = 3;
constexpr int kMinimumSideRoom = 2;
constexpr long kTurnChanceOutOf1000 = 500;
// A squared distance, compared strictly: a bike 99 cells off along a row (9801) counts, one 100
// cells off (10000) does not.
constexpr long long kInitialBestDistance = 9999;
constexpr int kReach = 40;

bool chanceToTurn() { return random() % 1000 >= kTurnChanceOutOf1000; }

}  // namespace

BikeAI::BikeAI(Direction direction, int color, Position start, int wallLength, float speed)
    : Bike(direction, color, start, speed) {
  setWallLength(wallLength);
  hasMoved = true;
  setType("bikeai");
}

void BikeAI::setPosition(Position position) {
  hasMoved = true;
  Bike::setPosition(position);
}

int BikeAI::freeSpaces(Direction direction) const {
  return getFreeSpacesFrom(getPosition(), direction, kLookAheadLimit);
}

Direction BikeAI::decide() {
  const Direction heading = getDirection();
  const Direction left = getLeftFrom(heading);
  const Direction right = getRightFrom(heading);
  const int ahead = freeSpaces(heading);
  // The count starts at the bike's own cell: at column 10 heading right, a wall at column 13 gives
  // 3 and lands here. Equal side rooms favour the left.
  if (ahead <= kDangerDistance) {
    const int rightRoom = freeSpaces(right);
    const int leftRoom = freeSpaces(left);
    if (rightRoom > leftRoom) {
      return rightRoom > ahead ? right : heading;
    }
    return leftRoom > ahead ? left : heading;
  }
  const int target = turnIntoEnemy();
  if (target == 1 && chanceToTurn() && freeSpaces(left) > kMinimumSideRoom) {
    return left;
  }
  if (target == 2 && chanceToTurn() && freeSpaces(right) > kMinimumSideRoom) {
    return right;
  }
  return heading;
}

int BikeAI::eventHandler(Event* event) {
  // A move along a column takes two steps; without the flag, two turns on one cell could point the
  // bike back into its own trail.
  if (hasMoved && event->isType(STEP_EVENT)) {
    hasMoved = false;
    setDirection(decide());
  }
  Bike::eventHandler(event);
  return 0;
}

int BikeAI::turnIntoEnemy() {
  const ObjectList& objects = WorldManager::getInstance().peekAllObjects();
  const Position me = getPosition();
  long long best = kInitialBestDistance;
  const Bike* target = nullptr;
  for (ObjectListIterator it(&objects); !it.isDone(); it.next()) {
    const Object* const object = it.currentItem();
    if (!(object->isType("bikeai") || object->isType("bikeplayer")) || object->getUID() == getUID()) {
      continue;
    }
    const long long dx = static_cast<long long>(object->getPosition().getX()) - me.getX();
    const long long dy = static_cast<long long>(object->getPosition().getY()) - me.getY();
    const long long distance = dx * dx + dy * dy;
    if (distance < best) {
      best = distance;
      target = static_cast<const Bike*>(object);
      LogManager::getInstance().log("BikeAI::turn", "ME: %i THEM %i", static_cast<int>(getUID()),
                                    static_cast<int>(object->getUID()));
    }
  }
  // No other bike, or none within the initial bound: nothing to cut off.
  if (target == nullptr) {
    return 0;
  }
  const Direction heading = getDirection();
  const Direction theirs = target->getDirection();
  if (theirs != heading && theirs != reverseDirection(heading)) {
    return 0;
  }
  const Position them = target->getPosition();
  const Direction sides[] = {getLeftFrom(heading), getRightFrom(heading)};
  // Looks for a cell shared by a sideways path and the rival's straight path, ignoring walls. From
  // (10, 10) heading right, with a rival at (15, 6) heading left, four cells up meets five cells
  // of its travel at (10, 6), giving 1.
  for (int side = 0; side < 2; ++side) {
    Position p = me;
    for (int i = 0; i < kReach; ++i) {
      Position q = them;
      for (int k = 0; k <= kReach - i; ++k) {
        if (q.getX() == p.getX() && q.getY() == p.getY()) {
          return side + 1;
        }
        q = getNextSpot(q, theirs);
      }
      p = getNextSpot(p, sides[side]);
    }
  }
  return 0;
}
