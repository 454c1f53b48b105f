#include "HardBikeAI.h"

#include <algorithm>

#include <brimstack/LogManager.h>
#include <brimstack/ObjectList.h>
#include <brimstack/ObjectListIterator.h>
#include <brimstack/WorldManager.h>
#include "RoomGrid.h"

using namespace brimstack;

namespace {

// Rooms this close to the best one are near-equals: the larger of a few cells and an
// eighth of the best room.
constexpr int kNearEqualCells = 2;
constexpr int kNearEqualShare = 8;
// The race for the arena covers every cell the world can hold.
constexpr int kRaceBound = 5000;

bool isBike(const Object* object) { return object->isType("bikeai") || object->isType("bikeplayer"); }

bool nextTo(Position a, Position b) {
  const long long dx = static_cast<long long>(a.getX()) - b.getX();
  const long long dy = static_cast<long long>(a.getY()) - b.getY();
  return dx * dx + dy * dy == 1;
}

int worth(const HardBikeAI::Weighed& move) { return move.nearRival ? move.room / 2 : move.room; }

}  // namespace

HardBikeAI::HardBikeAI(Direction direction, int color, Position start, int wallLength, float speed)
    : BikeAI(direction, color, start, wallLength, speed) {}

const Bike* HardBikeAI::nearestRival() const {
  const ObjectList& objects = WorldManager::getInstance().peekAllObjects();
  const Position me = getPosition();
  const Bike* nearest = nullptr;
  long long best = 0;
  for (ObjectListIterator it(&objects); !it.isDone(); it.next()) {
    const Object* const object = it.currentItem();
    if (!isBike(object) || object->getUID() == getUID()) {
      continue;
    }
    const long long dx = static_cast<long long>(object->getPosition().getX()) - me.getX();
    const long long dy = static_cast<long long>(object->getPosition().getY()) - me.getY();
    const long long distance = dx * dx + dy * dy;
    if (nearest == nullptr || distance < best) {
      best = distance;
      nearest = static_cast<const Bike*>(object);
    }
  }
  return nearest;
}

std::vector<HardBikeAI::Weighed> HardBikeAI::weighMoves() const {
  const RoomGrid grid = RoomGrid::ofWorld();
  const Bike* const rival = nearestRival();
  const Direction heading = getDirection();
  std::vector<Weighed> moves;
  for (const Direction direction : {heading, getLeftFrom(heading), getRightFrom(heading)}) {
    const Position cell = getNextSpot(getPosition(), direction);
    Weighed move{direction, grid.roomFrom(cell, ROOM_BOUND), false, -1};
    if (rival != nullptr) {
      move.nearRival = nextTo(cell, rival->getPosition());
      move.rivalShare = grid.race(cell, rival->getPosition(), kRaceBound).theirs;
    }
    moves.push_back(move);
  }
  return moves;
}

Direction HardBikeAI::choose(const std::vector<Weighed>& moves) {
  if (moves.empty()) {
    return UP;
  }
  int best = 0;
  for (const Weighed& move : moves) {
    best = std::max(best, worth(move));
  }
  const int nearEqual = best - std::max(kNearEqualCells, best / kNearEqualShare);
  const Weighed* chosen = nullptr;
  for (const Weighed& move : moves) {
    if (worth(move) < nearEqual || worth(move) <= 0) {
      continue;
    }
    // The fewest cells left to the rival, then the most room; the earlier move on a tie.
    if (chosen == nullptr || move.rivalShare < chosen->rivalShare ||
        (move.rivalShare == chosen->rivalShare && worth(move) > worth(*chosen))) {
      chosen = &move;
    }
  }
  // Every move crashes at once: going on is as good as any.
  return chosen != nullptr ? chosen->direction : moves.front().direction;
}

Direction HardBikeAI::decide() {
  const std::vector<Weighed> moves = weighMoves();
  const Direction chosen = choose(moves);
  for (const Weighed& move : moves) {
    if (move.direction == chosen) {
      LogManager::getInstance().log("HardBikeAI::decide", "ME: %i ROOM %i RIVAL %i", static_cast<int>(getUID()),
                                    move.room, move.rivalShare);
    }
  }
  return chosen;
}
