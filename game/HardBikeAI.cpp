#include "HardBikeAI.h"

#include <algorithm>
#include <cstdlib>

#include <brimstack/LogManager.h>
#include <brimstack/ObjectList.h>
#include <brimstack/ObjectListIterator.h>
#include <brimstack/WorldManager.h>
#include "RoomGrid.h"

using namespace brimstack;

namespace {

// Rooms this close to the best one are near-equals: the larger of a few cells and a
// quarter of the best room.
constexpr int kNearEqualCells = 2;
constexpr int kNearEqualShare = 4;
// A move clear of the rival's reach is taken over closer ones down to this part of the
// best room.
constexpr int kClearRoomShare = 2;
// A move is clear of the rival with more steps than this to spare.
constexpr int kClearSteps = 0;
// How far ahead the rival's reach is looked at, in steps.
constexpr int kHorizon = 6;
// A world of at most this many cells is close quarters (80 x 24 holds 1920, 99 x 50
// holds 4950), where the rival is never far.
constexpr int kCloseQuartersCells = 3000;
// The race for the arena covers every cell the world can hold.
constexpr int kRaceBound = 5000;

bool isBike(const Object* object) { return object->isType("bikeai") || object->isType("bikeplayer"); }

}  // namespace

// The steps to spare before the rival could come onto the bike's cell while the bike is
// still on it, or onto the move's cell while the bike is on that. A bike leaves a cell a
// step after deciding to go along its row, up to two steps after deciding to go along
// its column; the rival may come a cell a step. Bikes move in the order of the world's
// walk, the order they were made in: a rival that moves after this bike and comes onto
// the bike's cell in the step the bike leaves it runs into the wall left there, so that
// step is spare too. One that moves before it comes onto a cell before the bike leaves
// it in the same step: in close quarters the bike's stay on the move's cell counts as
// well, a step where it can go on along a row from there, else two.
void HardBikeAI::spareSteps(const RoomGrid& grid, Position rival, bool rivalMovesFirst, Weighed& move) const {
  const Direction direction = move.direction;
  const Position cell = getNextSpot(getPosition(), direction);
  const int leaving = direction == LEFT || direction == RIGHT ? 1 : 2;
  const auto steps = [&](Position to) {
    const int found = grid.stepsBetween(rival, to, kHorizon);
    return found < 0 ? kHorizon + 1 : found;
  };
  int staying = 0;
  if (rivalMovesFirst && grid.cellCount() <= kCloseQuartersCells) {
    const bool onAlongRow = grid.isFree(getNextSpot(cell, LEFT)) || grid.isFree(getNextSpot(cell, RIGHT));
    staying = onAlongRow ? 1 : 2;
  }
  move.spareOnCell = steps(cell) - leaving - staying;
  move.spare = std::min(steps(getPosition()) - leaving + (rivalMovesFirst ? 0 : 1), move.spareOnCell);
}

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
    Weighed move{direction, grid.roomFrom(cell, ROOM_BOUND), kHorizon, kHorizon, 0};
    if (rival != nullptr) {
      spareSteps(grid, rival->getPosition(), rival->getUID() < getUID(), move);
      const RoomGrid::Shares shares = grid.race(cell, rival->getPosition(), kRaceBound);
      move.rivalLead = shares.theirs - shares.mine;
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
    best = std::max(best, move.room);
  }
  if (best <= 0) {
    // Every move crashes at once: going on is as good as any.
    return moves.front().direction;
  }
  const int nearEqual = best - std::max(kNearEqualCells, best / kNearEqualShare);
  // The rival's smallest lead, then the most room; the earlier move on a tie.
  const auto better = [](const Weighed& move, const Weighed* than) {
    return than == nullptr || move.rivalLead < than->rivalLead ||
           (move.rivalLead == than->rivalLead && move.room > than->room);
  };
  const Weighed* chosenClear = nullptr;
  const Weighed* roomiestClear = nullptr;
  for (const Weighed& move : moves) {
    if (move.room <= 0) {
      continue;
    }
    if (move.spare > kClearSteps && (roomiestClear == nullptr || move.room > roomiestClear->room)) {
      roomiestClear = &move;
    }
    if (move.room < nearEqual) {
      continue;
    }
    if (move.spare > kClearSteps && better(move, chosenClear)) {
      chosenClear = &move;
    }
  }
  if (chosenClear != nullptr) {
    return chosenClear->direction;
  }
  // The near-equals all come within the rival's reach: a move clear of it is worth a
  // smaller room, down to a part of the best.
  if (roomiestClear != nullptr && roomiestClear->room >= best / kClearRoomShare) {
    return roomiestClear->direction;
  }
  // None clear of it: the near-equal with the most steps to spare, first on both cells,
  // then on the move's.
  const auto safer = [&better](const Weighed& move, const Weighed* than) {
    if (than == nullptr || move.spare != than->spare) {
      return than == nullptr || move.spare > than->spare;
    }
    if (move.spareOnCell != than->spareOnCell) {
      return move.spareOnCell > than->spareOnCell;
    }
    return better(move, than);
  };
  const Weighed* safest = nullptr;
  for (const Weighed& move : moves) {
    if (move.room > 0 && move.room >= nearEqual && safer(move, safest)) {
      safest = &move;
    }
  }
  return safest->direction;
}

Direction HardBikeAI::decide() {
  const std::vector<Weighed> moves = weighMoves();
  const Direction chosen = choose(moves);
  for (const Weighed& move : moves) {
    if (move.direction == chosen) {
      LogManager::getInstance().log("HardBikeAI::decide", "ME: %i ROOM %i RIVAL %i", static_cast<int>(getUID()),
                                    move.room, move.rivalLead);
    }
  }
  return chosen;
}
