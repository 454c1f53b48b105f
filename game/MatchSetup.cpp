#include "MatchSetup.h"

#include "Bike.h"
#include "BikeAI.h"
#include "BikePlayer.h"
#include "Colors.h"
#include "Seats.h"
#include "Wall.h"

using namespace brimstack;

namespace {

constexpr float kBikeSpeed = 1.0F;

// A new bike's first step along its row covers two cells, so a bike that starts a single
// cell from the border in its heading has no room for it.
constexpr int kFirstMoveCells = 2;

// The cells a bike takes at the start of a match: its start cell and the cells its first
// move passes into.
std::vector<Position> startCells(Position start, Direction heading) {
  std::vector<Position> cells = {start};
  const int moved = heading == LEFT || heading == RIGHT ? kFirstMoveCells : 1;
  for (int i = 0; i < moved; ++i) {
    cells.push_back(Bike::getNextSpot(cells.back(), heading));
  }
  return cells;
}

// Whether one of the cells, or a cell up to margin rows above or below one, is taken.
bool meets(const std::vector<Position>& cells, const std::vector<Position>& taken, int margin) {
  for (const Position& cell : cells) {
    for (const Position& other : taken) {
      const int rowsApart = cell.getY() - other.getY();
      if (cell.getX() == other.getX() && rowsApart >= -margin && rowsApart <= margin) {
        return true;
      }
    }
  }
  return false;
}

}  // namespace

MatchSetup::MatchSetup(int width, int height) : width(width), height(height) {}

bool MatchSetup::hasRoom(Position start, Direction heading) const {
  const int x = start.getX();
  const int y = start.getY();
  const int landing = x + (heading == RIGHT ? kFirstMoveCells : (heading == LEFT ? -kFirstMoveCells : 0));
  return x > 0 && x < width - 1 && y > 0 && y < height - 1 && landing >= 0 && landing < width;
}

// No bike may start on, or move first into, a cell that another takes at the start. A
// bike that would meet one placed before it (8 rows put the top and the bottom bikes on
// one row; 8 columns or fewer bring the left and the right bikes within reach) starts on
// another row toward its own border: the nearest that keeps a free row between it and
// the others (a computer bike on the row next to a player turns into the player's fresh
// trail at once), else the nearest that meets nobody; with neither it stays out.
std::optional<Position> MatchSetup::place(Position wanted, Direction heading, int rowStep) {
  Position start;
  const auto takes = [&](int margin) {
    const std::vector<Position> cells = startCells(start, heading);
    if (meets(cells, taken, margin)) {
      return false;
    }
    taken.insert(taken.end(), cells.begin(), cells.end());
    return true;
  };
  const auto anotherRow = [&](int margin) {
    for (start = Position(wanted.getX(), wanted.getY() + rowStep); hasRoom(start, heading);
         start.setY(start.getY() + rowStep)) {
      if (takes(margin)) {
        return true;
      }
    }
    return false;
  };
  start = wanted;
  if (hasRoom(start, heading) && (takes(0) || anotherRow(1) || anotherRow(0))) {
    return start;
  }
  return std::nullopt;
}

std::vector<Participant> MatchSetup::placeBikes(const std::array<bool, PARTICIPANT_COUNT>& enabled, int wallLength,
                                                const Seats* seats) {
  struct Corner {
    Participant participant;
    Position start;
    Direction heading;
    int rowStep;
  };
  const Corner corners[] = {
      {Participant::PLAYER1, Position(2, 4), RIGHT, -1},
      {Participant::PLAYER2, Position(width - 2, height - 4), LEFT, 1},
      {Participant::BOT1, Position(2, height - 4), RIGHT, 1},
      {Participant::BOT2, Position(width - 2, 4), LEFT, -1},
  };
  std::vector<Participant> started;
  for (const Corner& corner : corners) {
    const int index = static_cast<int>(corner.participant);
    if (!enabled[static_cast<std::size_t>(index)]) {
      continue;
    }
    const std::optional<Position> start = place(corner.start, corner.heading, corner.rowStep);
    if (!start) {
      continue;
    }
    const int color = colors::PARTICIPANT_COLORS[index];
    const bool joined = seats != nullptr && seats->getJoined(corner.participant);
    if (corner.participant == Participant::PLAYER1 || corner.participant == Participant::PLAYER2 || joined) {
      BikePlayer* const bike =
          new BikePlayer(corner.heading, color, *start, wallLength, static_cast<Player>(index), kBikeSpeed);
      bike->setSeats(seats);
    } else {
      new BikeAI(corner.heading, color, *start, wallLength, kBikeSpeed);
    }
    started.push_back(corner.participant);
  }
  return started;
}

void MatchSetup::layBorder() const {
  for (int x = 0; x < width; ++x) {
    Wall* const top = new Wall(nullptr, Position(x, 0), 0);
    Wall* const bottom = new Wall(nullptr, Position(x, height - 1), 0);
    top->setLiveForever(true);
    bottom->setLiveForever(true);
  }
  for (int y = 0; y < height; ++y) {
    Wall* const left = new Wall(nullptr, Position(0, y), 0);
    Wall* const right = new Wall(nullptr, Position(width - 1, y), 0);
    left->setLiveForever(true);
    right->setLiveForever(true);
  }
}
