#ifndef QUAZOR_BENCH_SCENARIOS_H
#define QUAZOR_BENCH_SCENARIOS_H

// The benchmark's scenarios and what each does to the game: the keys it presses, from
// the title through the menu into a match (and, match after match, through game over
// back in), the players' steering, and the walls it lays when a match begins. A new
// scenario is a row of kScenarios, with its keys in Script and a line in the notes.

#include <string>
#include <vector>

#include "MenuControl.h"

namespace bench {

struct Scenario {
  const char* name;
  int columns;
  int rows;
  bool players;          // both scripted players besides both computer bikes
  int wallLength;        // chosen in the menu; 0 = endless walls
  int presetWalls;       // endless walls the benchmark lays once the match has begun
  int stepCap;           // match steps to measure at most
  bool matchAfterMatch;  // play on through game over, title and menu until the cap
  bool floor;            // replay the log to measure the floor
  bool logOff = false;   // run with BRIMSTACK_LOG_LIMIT=off: no log file, no line written
};

inline constexpr Scenario kScenarios[] = {
    {"A", 80, 24, true, 50, 0, 3000, true, true},
    {"B", 80, 24, false, 0, 0, 20000, false, true},
    {"C", 99, 50, false, 0, 0, 20000, false, true},
    {"D", 99, 50, false, 0, 4000, 20000, false, true},
    {"A-long", 80, 24, true, 50, 0, 10000, true, false},
};

// What the table's notes say about the scenarios, a few lines of text.
std::string scenarioNotes();

// The keys and walls of one scenario, step by step.
class Script {
 public:
  explicit Script(const Scenario& scenario);

  // The keys to queue before the given step, in the order the game is to read them;
  // state is the game's state before the step.
  const std::vector<int>& keysBefore(int step, State state);
  // Tells the script how the step changed the game's state; at the start of a match it
  // lays the scenario's walls.
  void stepped(int step, State before, State after);

 private:
  const Scenario& scenario_;
  std::vector<int> pending_;  // keys still to press, one per step
  size_t nextKey_ = 0;
  int matchStart_ = -1;
  std::vector<int> keys_;
};

}  // namespace bench

#endif
