#include "RoomGrid.h"

#include <array>

#include <brimstack/Object.h>
#include <brimstack/ObjectList.h>
#include <brimstack/ObjectListIterator.h>
#include <brimstack/WorldManager.h>

using namespace brimstack;

namespace {

constexpr int kSteps[4][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};

// The cells beside the cell at index on a grid of width x height, in the order of kSteps,
// those inside the grid only; returns how many there are.
int neighbours(int index, int width, int height, std::array<int, 4>& beside) {
  const int x = index % width;
  const int y = index / width;
  int count = 0;
  for (const auto& step : kSteps) {
    const int nx = x + step[0];
    const int ny = y + step[1];
    if (nx >= 0 && ny >= 0 && nx < width && ny < height) {
      beside[static_cast<std::size_t>(count++)] = ny * width + nx;
    }
  }
  return count;
}

enum Owner : unsigned char { NOBODY = 0, MINE = 1, THEIRS = 2, TIED = 3 };

bool blocks(const Object* object) {
  return object->isType("wall") || object->isType("bikeai") || object->isType("bikeplayer");
}

}  // namespace

RoomGrid RoomGrid::ofWorld() {
  const WorldManager& world = WorldManager::getInstance();
  RoomGrid grid(world.getBoundry());
  // Reads the world's live list: nothing in the world changes during this walk.
  const ObjectList& objects = world.peekAllObjects();
  for (ObjectListIterator it(&objects); !it.isDone(); it.next()) {
    if (blocks(it.currentItem())) {
      grid.take(it.currentItem()->getPosition());
    }
  }
  return grid;
}

RoomGrid::RoomGrid(const Box& area)
    : left(area.getCorner().getX()),
      top(area.getCorner().getY()),
      width(area.getHorizontal() > 0 ? area.getHorizontal() : 0),
      height(area.getVertical() > 0 ? area.getVertical() : 0),
      taken(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), false) {}

int RoomGrid::indexOf(Position cell) const {
  const long long x = static_cast<long long>(cell.getX()) - left;
  const long long y = static_cast<long long>(cell.getY()) - top;
  if (x < 0 || y < 0 || x >= width || y >= height) {
    return -1;
  }
  return static_cast<int>(y * width + x);
}

bool RoomGrid::isFree(Position cell) const {
  const int index = indexOf(cell);
  return index >= 0 && !taken[static_cast<std::size_t>(index)];
}

void RoomGrid::take(Position cell) {
  const int index = indexOf(cell);
  if (index >= 0) {
    taken[static_cast<std::size_t>(index)] = true;
  }
}

int RoomGrid::stepsBetween(Position from, Position to, int limit) const {
  const int first = indexOf(from);
  const int last = indexOf(to);
  if (first < 0 || last < 0) {
    return -1;
  }
  if (first == last) {
    return 0;
  }
  std::vector<int> distance(taken.size(), -1);
  std::vector<int> queue = {first};
  distance[static_cast<std::size_t>(first)] = 0;
  for (std::size_t next = 0; next < queue.size(); ++next) {
    const auto at = static_cast<std::size_t>(queue[next]);
    if (distance[at] >= limit) {
      break;
    }
    std::array<int, 4> beside{};
    const int count = neighbours(queue[next], width, height, beside);
    for (int k = 0; k < count; ++k) {
      const int index = beside[static_cast<std::size_t>(k)];
      if (index == last) {
        return distance[at] + 1;
      }
      if (distance[static_cast<std::size_t>(index)] < 0 && !taken[static_cast<std::size_t>(index)]) {
        distance[static_cast<std::size_t>(index)] = distance[at] + 1;
        queue.push_back(index);
      }
    }
  }
  return -1;
}

int RoomGrid::roomFrom(Position start, int bound) const {
  if (!isFree(start) || bound <= 0) {
    return 0;
  }
  std::vector<bool> seen(taken.size(), false);
  std::vector<int> queue;
  queue.reserve(static_cast<std::size_t>(bound));
  const int first = indexOf(start);
  seen[static_cast<std::size_t>(first)] = true;
  queue.push_back(first);
  // A cell counts when it is queued, so the walk stops as soon as the bound is met.
  for (std::size_t next = 0; next < queue.size() && static_cast<int>(queue.size()) < bound; ++next) {
    std::array<int, 4> beside{};
    const int count = neighbours(queue[next], width, height, beside);
    for (int k = 0; k < count; ++k) {
      const auto index = static_cast<std::size_t>(beside[static_cast<std::size_t>(k)]);
      if (seen[index] || taken[index]) {
        continue;
      }
      seen[index] = true;
      queue.push_back(static_cast<int>(index));
      if (static_cast<int>(queue.size()) >= bound) {
        break;
      }
    }
  }
  return static_cast<int>(queue.size());
}

RoomGrid::Shares RoomGrid::race(Position mine, Position theirs, int bound) const {
  Shares shares;
  const int mineAt = indexOf(mine);
  const int theirsAt = indexOf(theirs);
  if (bound <= 0 || theirsAt < 0) {
    return shares;
  }
  std::vector<int> distance(taken.size(), -1);
  std::vector<Owner> owner(taken.size(), NOBODY);
  std::vector<int> queue;
  queue.reserve(taken.size());
  // Breadth first from both bikes at once; the queue holds the cells in the order of
  // their distance, theirs (at none) before mine (at one).
  distance[static_cast<std::size_t>(theirsAt)] = 0;
  owner[static_cast<std::size_t>(theirsAt)] = THEIRS;
  queue.push_back(theirsAt);
  if (mineAt >= 0 && !taken[static_cast<std::size_t>(mineAt)] && mineAt != theirsAt) {
    distance[static_cast<std::size_t>(mineAt)] = 1;
    owner[static_cast<std::size_t>(mineAt)] = MINE;
    queue.push_back(mineAt);
  }
  int handedOut = 0;
  for (std::size_t next = 0; next < queue.size() && handedOut < bound; ++next) {
    const auto at = static_cast<std::size_t>(queue[next]);
    // A cell's owner is settled once every cell one move nearer has been walked, which
    // is by the time the cell itself comes out of the queue.
    if (queue[next] != theirsAt) {
      ++handedOut;
      shares.mine += owner[at] == MINE ? 1 : 0;
      shares.theirs += owner[at] == THEIRS ? 1 : 0;
    }
    std::array<int, 4> beside{};
    const int count = neighbours(queue[next], width, height, beside);
    for (int k = 0; k < count; ++k) {
      const auto index = static_cast<std::size_t>(beside[static_cast<std::size_t>(k)]);
      if (taken[index] || static_cast<int>(index) == theirsAt) {
        continue;
      }
      if (distance[index] < 0) {
        distance[index] = distance[at] + 1;
        owner[index] = owner[at];
        queue.push_back(static_cast<int>(index));
      } else if (distance[index] == distance[at] + 1 && owner[index] != owner[at]) {
        owner[index] = TIED;
      }
    }
  }
  return shares;
}
