#ifndef QUAZOR_ARCADERULES_H
#define QUAZOR_ARCADERULES_H

#include <array>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include <brimstack/GameManager.h>
#include "Score.h"
#include "screens/RoomMatchScreen.h"
#include "screens/RoomScreen.h"

class MenuControl;
class Seats;

// The rules of a room of the arcade, a game that runs itself for the terminals that
// join it: no title and no menu. The room waits for its first player; a countdown then
// starts a match, once a player has sat down and again after every game over, at once
// when every seated player has pressed Space. Every seat nobody holds rides a computer
// bike. A seated player's arrows and w a s d steer their own bike and q leaves; no
// other key does anything, so no terminal changes another's seat, pauses a match or
// abandons one. A seated player who presses nothing during two whole matches in a row
// goes on watching, and the seat is free for the next match's computer bike or a new
// arrival.
//
// The controller still runs each match (its set-up, its end and the score); these rules
// say when one starts, what size it is laid out for and what each screen shows. The
// own terminal (0) takes no seat and its size never counts.
class ArcadeRules {
 public:
  // Waiting for a first player; counting down to the next match (on the waiting screen
  // or the game-over screen); a match.
  enum class Phase { WAITING, STARTING, MATCH };

  // Five seconds of steps, as near as whole steps come (151 of 33 ms, 4983 ms).
  static constexpr int COUNTDOWN_STEPS = 5000 / brimstack::FRAME_TIME_MS;
  // The whole matches without a key after which a seated player goes on watching.
  static constexpr int IDLE_MATCHES = 2;

  ArcadeRules(int room, Seats& seats);

  // A key from a terminal, after the controller has let a joined terminal's q go: Space
  // from a seated player says they are ready; every other key only counts as being
  // there. Returns 1 for a key taken.
  int key(MenuControl& control, int terminal, int key);
  // Once a step, after the controller's own step: the countdown, its start of a match,
  // and what a finished match means for the players who pressed nothing.
  void step(MenuControl& control);
  // The room's screen: the waiting or game-over screen, or the room's lines over a match.
  void draw(const MenuControl& control) const;

  // The size the screens and the next match are laid out for: the smallest of the
  // seated terminals that have room for a match of four bikes. A seated terminal too
  // small for that does not shrink the room (it is told how large to make it); with no
  // seated terminal that has room, the smallest size that has. With nobody seated, the
  // same of the watchers, or the own terminal's size where nobody has joined.
  std::pair<int, int> roomSize() const;

  int getRoom() const { return room; }
  Phase getPhase() const { return phase; }
  // The countdown's steps left, and the same in whole seconds, rounded up.
  int getStepsLeft() const { return stepsLeft; }
  int getSecondsLeft() const;
  const Seats& getSeats() const { return seats; }
  // Whether the seat's bike in the running (or last) match was a computer bike.
  bool rodeComputer(Participant seat) const { return computerRode[static_cast<std::size_t>(seat)]; }
  // Whether the seated terminal has pressed Space for the coming match.
  bool isReady(int terminal) const { return ready.count(terminal) > 0; }

 private:
  void startMatch(MenuControl& control);
  void matchEnded(std::optional<Participant> winner);
  std::vector<int> seated() const;
  bool everyoneReady() const;

  int room;
  Seats& seats;
  Phase phase = Phase::WAITING;
  int stepsLeft = 0;
  // Seated terminals that pressed Space since the last match started.
  std::set<int> ready;
  // Seated terminals at the start of the running match, and which pressed a key since.
  std::map<int, Participant> seatedAtStart;
  std::set<int> pressed;
  // The whole matches in a row, up to the last one, in which each terminal pressed nothing.
  std::map<int, int> idleMatches;
  std::array<bool, PARTICIPANT_COUNT> computerRode = {};
  // The smallest size with room for a match of four bikes.
  std::pair<int, int> fourBikes;
  RoomScreen roomScreen;
  RoomMatchScreen matchScreen;
};

#endif
