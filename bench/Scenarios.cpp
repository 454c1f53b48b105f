#include "Scenarios.h"

#include <cstdio>
#include <cstring>

#include "Keys.h"
#include <brimstack/Position.h>
#include "Wall.h"

using namespace brimstack;

namespace bench {

namespace {

constexpr int kMenuWallLength = 50;  // the menu's setting before any arrow key
constexpr int kSpace = ' ';

// Keys from the title screen to the start of the first match.
std::vector<int> firstMatchKeys(const Scenario& scenario) {
  std::vector<int> keys = {kSpace};  // title -> menu
  if (!scenario.players) {
    keys.push_back('1');
    keys.push_back('2');
  }
  keys.push_back('3');
  keys.push_back('4');
  for (int length = kMenuWallLength; length < scenario.wallLength; ++length) {
    keys.push_back(keys::up());
  }
  for (int length = kMenuWallLength; length > scenario.wallLength; --length) {
    keys.push_back(keys::down());
  }
  keys.push_back(kSpace);  // menu -> match
  return keys;
}

// The players leave their start rows at once (the computer bikes start on rows 4 and
// H - 5 too, heading at them) and then drive closed rectangles, 20 cells wide and 5 rows
// high: 60 steps a round, longer than a wall of 50 steps lives, so that neither meets
// its own trail. After kPlayerRounds rounds they stop steering and run into a wall, so
// that the next match, with all four bikes, comes soon. Returns 0 for no key.
int playerKey(int stepInMatch) {
  constexpr int kPlayerRounds = 5;
  struct Turn {
    int at;
    int key;
  };
  // Player 1 starts in the top left heading right, player 2 in the bottom right heading
  // left; their turns are two steps apart, as one key is read per step.
  const Turn opening[] = {{1, keys::down()}, {3, 'w'}};
  const Turn round[] = {{13, keys::right()}, {15, 'a'}, {33, keys::up()}, {35, 's'},
                        {43, keys::left()},  {45, 'd'}, {63, keys::down()}, {65, 'w'}};
  for (const Turn& turn : opening) {
    if (stepInMatch == turn.at) {
      return turn.key;
    }
  }
  for (const Turn& turn : round) {
    if (stepInMatch >= turn.at && (stepInMatch - turn.at) % 60 == 0 && stepInMatch < 13 + 60 * kPlayerRounds) {
      return turn.key;
    }
  }
  return 0;
}

// Endless walls over the inside of the arena, row by row, leaving lanes free: rows 4,
// H/2 and H - 5 (where the computer bikes start) and columns 2, W/2 and W - 3 (their
// start columns).
void layPresetWalls(int columns, int rows, int count) {
  int laid = 0;
  for (int y = 1; y < rows - 1 && laid < count; ++y) {
    for (int x = 1; x < columns - 1 && laid < count; ++x) {
      const bool lane = y == 4 || y == rows / 2 || y == rows - 5 || x == 2 || x == columns / 2 || x == columns - 3;
      if (!lane) {
        Wall* const wall = new Wall(nullptr, Position(x, y), 0);
        wall->setLiveForever(true);
        ++laid;
      }
    }
  }
}

// The scenario of that name (the first when none has it).
const Scenario& named(const char* name) {
  for (const Scenario& scenario : kScenarios) {
    if (std::strcmp(scenario.name, name) == 0) {
      return scenario;
    }
  }
  return kScenarios[0];
}

}  // namespace

std::string scenarioNotes() {
  char notes[1024];
  std::snprintf(notes, sizeof notes,
                "A: both players scripted (they leave their start rows, then drive closed loops), both computer\n"
                "bikes, wall length 50, match after match. B, C: two computer bikes, endless walls, one match. D: as C\n"
                "with %d endless walls laid row by row, lanes left free. A-long: A for %d match steps, to show that\n"
                "memory stays flat (no floor).\n",
                named("D").presetWalls, named("A-long").stepCap);
  return notes;
}

Script::Script(const Scenario& scenario) : scenario_(scenario), pending_(firstMatchKeys(scenario)) {
  keys_.reserve(16);
}

const std::vector<int>& Script::keysBefore(int step, State state) {
  keys_.clear();
  if (nextKey_ < pending_.size()) {
    keys_.push_back(pending_[nextKey_++]);
  } else if (scenario_.players && state == GAME && matchStart_ >= 0) {
    const int key = playerKey(step - matchStart_);
    if (key != 0) {
      keys_.push_back(key);
    }
  }
  return keys_;
}

void Script::stepped(int step, State before, State after) {
  if (after == GAME && before != GAME) {
    matchStart_ = step;
    if (scenario_.presetWalls > 0) {
      layPresetWalls(scenario_.columns, scenario_.rows, scenario_.presetWalls);
    }
  }
  if (after == GAME_OVER && before != GAME_OVER) {
    matchStart_ = -1;
    // Game over -> title -> menu -> the next match, with the same settings.
    pending_.assign({kSpace, kSpace, kSpace});
    nextKey_ = 0;
  }
}

}  // namespace bench
