#include "MatchSetup.h"

#include <algorithm>

#include "Bike.h"
#include "BikeAI.h"
#include "BikePlayer.h"
#include "HardBikeAI.h"
#include "Colors.h"
#include "Seats.h"
#include "Settings.h"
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

std::optional<Box> MatchSetup::arenaFor(int terminalWidth, int terminalHeight) {
  const long long w = terminalWidth > 0 ? terminalWidth : 0;
  const long long h = terminalHeight > 0 ? terminalHeight : 0;
  if (w * h <= MAX_ARENA_CELLS) {
    return Box(Position(0, 0), static_cast<int>(w), static_cast<int>(h));
  }
  for (long long rows = std::min<long long>(h, MAX_ARENA_CELLS); rows >= 3; --rows) {
    const long long columns = rows * w / h;
    if (columns * rows <= MAX_ARENA_CELLS) {
      if (columns < 3) {
        break;
      }
      return Box(Position(static_cast<int>((w - columns) / 2), static_cast<int>((h - rows) / 2)),
                 static_cast<int>(columns), static_cast<int>(rows));
    }
  }
  return std::nullopt;
}

MatchSetup::MatchSetup(const Box& arena)
    : left(arena.getCorner().getX()),
      top(arena.getCorner().getY()),
      width(arena.getHorizontal()),
      height(arena.getVertical()) {}

Position MatchSetup::mirrored(Position cell) const {
  return Position(width - 1 - cell.getX(), height - 1 - cell.getY());
}

bool MatchSetup::hasRoom(Position start, Direction heading) const {
  const int x = start.getX();
  const int y = start.getY();
  const int landing = x + (heading == RIGHT ? kFirstMoveCells : (heading == LEFT ? -kFirstMoveCells : 0));
  return x > 0 && x < width - 1 && y > 0 && y < height - 1 && landing >= 0 && landing < width;
}

// No bike may start on, or move first into, a cell that another takes at the start. A
// bike that would meet one placed before it, or start on the row next to one in its
// column (9 rows put the top and the bottom bikes on one row, 8 and 10 on rows next to
// each other; 9 columns or fewer bring the left and the right bikes within reach), starts
// on another row toward its own border: the nearest that keeps a free row between it and
// the others (a computer bike on the row next to a player turns into the player's fresh
// trail at once), else the nearest that meets nobody; with neither it stays out. The
// second bike of a mirrored pair first tries the mirror of the first one's start, so
// that a pair moved apart stays fair.
std::optional<Position> MatchSetup::place(Position wanted, Direction heading, int rowStep,
                                          std::optional<Position> mirrorOf) {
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
  const auto mirror = [&](int margin) {
    start = mirrorOf ? mirrored(*mirrorOf) : wanted;
    return mirrorOf && hasRoom(start, heading) && takes(margin);
  };
  const auto own = [&](int margin) {
    start = wanted;
    return hasRoom(start, heading) && (takes(margin) || anotherRow(margin));
  };
  if (mirror(1) || own(1) || mirror(0) || own(0)) {
    return start;
  }
  return std::nullopt;
}

// Player 1 and computer bike 2 start on row 4, the others on the row as far from the
// bottom border; the left-hand bikes in column 2, the right-hand ones as far from the
// right border. Player 2 mirrors player 1, computer bike 2 mirrors computer bike 1.
std::vector<MatchSetup::Start> MatchSetup::plan(const std::array<bool, PARTICIPANT_COUNT>& enabled) {
  struct Corner {
    Participant participant;
    Position start;
    Direction heading;
    int rowStep;
  };
  const Position topLeft(2, 4);
  const Position bottomLeft(2, mirrored(topLeft).getY());
  const Corner corners[] = {
      {Participant::PLAYER1, topLeft, RIGHT, -1},
      {Participant::PLAYER2, mirrored(topLeft), LEFT, 1},
      {Participant::BOT1, bottomLeft, RIGHT, 1},
      {Participant::BOT2, mirrored(bottomLeft), LEFT, -1},
  };
  std::vector<Start> starts;
  // The start of the first bike of the pair now being placed.
  std::optional<Position> pairStart;
  for (const Corner& corner : corners) {
    const int index = static_cast<int>(corner.participant);
    const bool second = index % 2 == 1;
    const std::optional<Position> partner = second ? pairStart : std::nullopt;
    if (!second) {
      pairStart.reset();
    }
    if (!enabled[static_cast<std::size_t>(index)]) {
      continue;
    }
    const std::optional<Position> start = place(corner.start, corner.heading, corner.rowStep, partner);
    if (!start) {
      continue;
    }
    if (!second) {
      pairStart = start;
    }
    starts.push_back(Start{corner.participant, *start, corner.heading});
  }
  return starts;
}

std::vector<MatchSetup::Started> MatchSetup::placeBikes(const std::array<bool, PARTICIPANT_COUNT>& enabled,
                                                        int wallLength, const Seats* seats,
                                                        const Settings* settings) {
  std::vector<Started> started;
  for (const Start& start : plan(enabled)) {
    const int index = static_cast<int>(start.participant);
    const Position cell(left + start.cell.getX(), top + start.cell.getY());
    const int color = colors::PARTICIPANT_COLORS[index];
    Bike* bike = nullptr;
    const bool joined = seats != nullptr && seats->getJoined(start.participant);
    // In a room of the arcade nobody plays from the own terminal: every seat nobody
    // holds is a computer bike's, the players' seats too.
    const bool ownPlayer = (seats == nullptr || !seats->isRoom()) &&
                           (start.participant == Participant::PLAYER1 || start.participant == Participant::PLAYER2);
    if (ownPlayer || joined) {
      BikePlayer* const player =
          new BikePlayer(start.heading, color, cell, wallLength, static_cast<Player>(index), kBikeSpeed);
      player->setSeats(seats);
      if (settings != nullptr) {
        player->setKeys(*settings);
      }
      bike = player;
    } else if (skills[static_cast<std::size_t>(index)] == ComputerSkill::HARD) {
      bike = new HardBikeAI(start.heading, color, cell, wallLength, kBikeSpeed);
    } else {
      bike = new BikeAI(start.heading, color, cell, wallLength, kBikeSpeed);
    }
    started.push_back(Started{start.participant, bike->getUID()});
  }
  return started;
}

bool MatchSetup::roomFor(const std::array<bool, PARTICIPANT_COUNT>& enabled, int terminalWidth, int terminalHeight) {
  const std::optional<Box> arena = arenaFor(terminalWidth, terminalHeight);
  if (!arena) {
    return false;
  }
  const auto wanted = static_cast<std::size_t>(std::count(enabled.begin(), enabled.end(), true));
  return MatchSetup(*arena).plan(enabled).size() == wanted;
}

// The placement's rules bring the bikes no nearer each other on a larger arena, so a
// size wide enough on a tall terminal and tall enough on a wide one has room, or one a
// little larger in both ways.
std::pair<int, int> MatchSetup::sizeFor(const std::array<bool, PARTICIPANT_COUNT>& enabled) {
  // Small enough that the arena is the whole terminal, large enough for any match.
  constexpr int kRoomy = 60;
  int width = 1;
  while (width < kRoomy && !roomFor(enabled, width, kRoomy)) {
    ++width;
  }
  int height = 1;
  while (height < kRoomy && !roomFor(enabled, kRoomy, height)) {
    ++height;
  }
  while ((width < kRoomy || height < kRoomy) && !roomFor(enabled, width, height)) {
    width = std::min(width + 1, kRoomy);
    height = std::min(height + 1, kRoomy);
  }
  return {width, height};
}

void MatchSetup::layBorder() const {
  const int right = left + width - 1;
  const int bottom = top + height - 1;
  for (int x = left; x <= right; ++x) {
    Wall* const upper = new Wall(nullptr, Position(x, top), 0);
    Wall* const lower = new Wall(nullptr, Position(x, bottom), 0);
    upper->setLiveForever(true);
    lower->setLiveForever(true);
  }
  for (int y = top; y <= bottom; ++y) {
    Wall* const leftWall = new Wall(nullptr, Position(left, y), 0);
    Wall* const rightWall = new Wall(nullptr, Position(right, y), 0);
    leftWall->setLiveForever(true);
    rightWall->setLiveForever(true);
  }
}
