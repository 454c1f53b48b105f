// The arcade's rules in a room: the controller in arcade mode, with real pseudo-terminals
// as the visitors' terminals, their keys typed on them and read by the real input
// manager, and their screens read back from what the game wrote to them. The own
// terminal (the test's headless curses) takes no seat. Time is counted in steps.

#include "ArcadeRules.h"

#include <poll.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "MatchControl.h"
#include "MatchSetup.h"
#include "Pty.h"
#include "ScreenModel.h"
#include "Seats.h"
#include "screens/RoomLines.h"

namespace {

constexpr int kCountdown = ArcadeRules::COUNTDOWN_STEPS;
// The arrows as xterm sends them in keypad mode.
const std::string kTypedUp = "\x1bOA";
const std::string kTypedDown = "\x1bOB";
const std::string kSeatedKeys = "arrows or w a s d steer  q leaves  (p, 1-4, Up, Down do nothing here)";

// A visitor's terminal: the pseudo-terminal, its number in the game, and what it shows.
struct Visitor {
  Visitor(int columns, int rows) : pty(columns, rows), screen(columns, rows) {}
  Pty pty;
  ScreenModel screen;
  int terminal = -1;
};

class Room : public MatchControl {
 protected:
  // The own terminal at its size, then the controller as room 1.
  void open(int columns = 80, int rows = 24) {
    start(columns, rows);
    control().setArcade(1);
    seats_ = control().getRoomSeats();
    ASSERT_NE(seats_, nullptr);
  }
  const ArcadeRules& rules() { return *control().getArcade(); }

  // One step as the loop runs it: the step event, the keys waiting, the world's update
  // and the drawing; the frame goes to the terminals at the next swap.
  void tick(int count = 1) {
    for (int i = 0; i < count; ++i) {
      GraphicsManager::getInstance().swapBuffers();
      EventStep event;
      GameManager::getInstance().onEvent(&event);
      InputManager::getInstance().getInput();
      world().update();
      world().draw();
    }
  }
  // Steps until the controller is in the state; false after the limit.
  bool tickUntil(State wanted, int limit) {
    for (int i = 0; i < limit && state() != wanted; ++i) {
      tick();
    }
    return state() == wanted;
  }

  // A terminal joins as a player, or to watch; the join is read without a step event,
  // so no countdown moves meanwhile.
  Visitor& join(int columns, int rows, bool spectator = false, const std::string& tag = "") {
    visitors_.push_back(std::make_unique<Visitor>(columns, rows));
    Visitor& visitor = *visitors_.back();
    visitor.terminal =
        GraphicsManager::getInstance().addTerminal(visitor.pty.slave(), "xterm-256color", -1, spectator, tag);
    EXPECT_GT(visitor.terminal, 0);
    // The input manager delivers the join at its next read.
    InputManager::getInstance().getInput();
    EXPECT_EQ(seats_->seatOf(visitor.terminal).has_value(), !spectator) << "terminal " << visitor.terminal;
    return visitor;
  }
  Visitor& sit(int columns = 80, int rows = 24) { return join(columns, rows); }
  Visitor& watch(int columns = 80, int rows = 24) { return join(columns, rows, true); }

  // Types on the terminal and waits until the bytes wait to be read, so that the next
  // step takes them.
  static void type(Visitor& visitor, const std::string& bytes) {
    visitor.pty.type(bytes);
    pollfd waiting{visitor.pty.watch(), POLLIN, 0};
    ASSERT_EQ(poll(&waiting, 1, 5000), 1) << "the typed bytes never reached the terminal";
  }

  // Sends the frame drawn last to every terminal and reads what each visitor shows once
  // the bytes stop coming; the back buffer holds the same frame afterwards.
  void show() {
    GraphicsManager& graphics = GraphicsManager::getInstance();
    const auto quiet = std::chrono::milliseconds(150);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    auto last = std::chrono::steady_clock::now();
    bool behind = true;
    // A frame larger than the terminal's buffer takes it in over several swaps.
    while (std::chrono::steady_clock::now() < deadline &&
           (behind || std::chrono::steady_clock::now() - last < quiet)) {
      graphics.swapBuffers();
      world().draw();
      behind = false;
      for (const std::unique_ptr<Visitor>& visitor : visitors_) {
        const std::string fresh = visitor->pty.fresh();
        if (!fresh.empty()) {
          visitor->screen.feed(fresh);
          last = std::chrono::steady_clock::now();
        }
        behind = behind || graphics.isBehind(visitor->terminal);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  Participant seatOf(const Visitor& visitor) const {
    const std::optional<Participant> seat = seats_->seatOf(visitor.terminal);
    EXPECT_TRUE(seat.has_value()) << "terminal " << visitor.terminal << " holds no seat";
    return seat.value_or(Participant::PLAYER1);
  }
  Bike* bikeOf(Participant seat) const { return bikeOfColor(kSeatColors[static_cast<int>(seat)]); }
  // Ends the running match with these seats' bikes crashing in one step, and steps on
  // to the game over.
  void endMatch(const std::vector<Participant>& crashing) {
    ASSERT_EQ(state(), GAME);
    std::vector<int> colors;
    for (const Participant seat : crashing) {
      colors.push_back(kSeatColors[static_cast<int>(seat)]);
    }
    crash(colors);
    ASSERT_TRUE(tickUntil(GAME_OVER, 40));
  }
  // Runs the countdown out to the next match.
  void toNextMatch() { ASSERT_TRUE(tickUntil(GAME, kCountdown + 1)); }

  static constexpr int kSeatColors[] = {kGreen, kRed, kBlue, kYellow};
  Seats* seats_ = nullptr;
  std::vector<std::unique_ptr<Visitor>> visitors_;
};

bool shows(const ScreenModel& screen, const std::string& text) {
  for (int y = 0; y < screen.rows(); ++y) {
    if (screen.line(y).find(text) != std::string::npos) {
      return true;
    }
  }
  return false;
}

std::string textOf(const ScreenModel& screen) {
  std::string text;
  for (int y = 0; y < screen.rows(); ++y) {
    text += screen.line(y) + "\n";
  }
  return text;
}

// The text centred on a row of 80 columns, as the game centres it.
std::string centredOn80(const std::string& text) {
  const std::size_t left = 40 - text.size() / 2;
  return std::string(left, ' ') + text + std::string(80 - left - text.size(), ' ');
}

// The seats' row: each entry as wide as the widest, two blanks between them.
std::string seatsRow(const std::vector<std::string>& entries) {
  std::string row;
  for (const std::string& entry : entries) {
    if (!row.empty()) {
      row += "  ";
    }
    row += entry + std::string(static_cast<std::size_t>(RoomLines::SEAT_WIDTH) - entry.size(), ' ');
  }
  return row;
}

std::vector<std::string> linesOf(const ScreenModel& screen) {
  std::vector<std::string> lines;
  for (int y = 0; y < screen.rows(); ++y) {
    lines.push_back(screen.line(y));
  }
  return lines;
}

// --- the countdown and the start ---------------------------------------------------------

TEST_F(Room, WaitsForItsFirstPlayerAndTheCountdownThenStartsTheMatchByItself) {
  open();
  EXPECT_EQ(state(), MENU);
  tick(3 * kCountdown);
  EXPECT_EQ(rules().getPhase(), ArcadeRules::Phase::WAITING);
  watch();
  tick(2 * kCountdown);
  EXPECT_EQ(rules().getPhase(), ArcadeRules::Phase::WAITING) << "a watcher started the countdown";
  EXPECT_EQ(state(), MENU);

  sit();
  tick();
  ASSERT_EQ(rules().getPhase(), ArcadeRules::Phase::STARTING);
  EXPECT_EQ(rules().getSecondsLeft(), 5);
  EXPECT_LT(std::abs(kCountdown * brimstack::FRAME_TIME_MS - 5000), brimstack::FRAME_TIME_MS)
      << "the countdown is not five seconds of steps";
  tick(kCountdown - 1);
  EXPECT_EQ(state(), MENU);
  EXPECT_EQ(rules().getSecondsLeft(), 1);
  tick();
  EXPECT_EQ(state(), GAME);
  EXPECT_EQ(rules().getPhase(), ArcadeRules::Phase::MATCH);
  EXPECT_EQ(harness::countLogLines("ArcadeRules::startMatch", "Room 1: a match starts, players in 1 of its seats"), 1);

  // After the game over, the same countdown to the next match.
  endMatch({Participant::PLAYER2, Participant::BOT1, Participant::BOT2});
  tick(kCountdown - 1);
  EXPECT_EQ(state(), GAME_OVER);
  tick();
  EXPECT_EQ(state(), GAME);
}

// Every seat nobody holds rides a computer bike, the players' seats 1 and 2 too; each
// seated player rides a bike of their own.
class RoomOfPlayers : public Room, public testing::WithParamInterface<int> {};

TEST_P(RoomOfPlayers, ComputerBikesRideEveryFreeSeat) {
  open();
  for (int i = 0; i < GetParam(); ++i) {
    EXPECT_EQ(seatOf(sit()), static_cast<Participant>(i));
  }
  toNextMatch();
  for (int i = 0; i < PARTICIPANT_COUNT; ++i) {
    const auto seat = static_cast<Participant>(i);
    SCOPED_TRACE("seat " + std::to_string(i + 1));
    Bike* const bike = bikeOf(seat);
    ASSERT_NE(bike, nullptr);
    const bool player = i < GetParam();
    EXPECT_EQ(seats_->getJoined(seat).has_value(), player) << "players take the first free seats";
    EXPECT_TRUE(bike->isType(player ? "bikeplayer" : "bikeai"));
    EXPECT_EQ(rules().rodeComputer(seat), !player);
  }
}

INSTANTIATE_TEST_SUITE_P(Players, RoomOfPlayers, testing::Values(1, 2, 3, 4),
                         [](const testing::TestParamInfo<int>& info) { return std::to_string(info.param); });

// The arena fits the smallest seated terminal that has room for four bikes; the own
// terminal and the watchers never count, and a seated window too small for any match
// holds up nobody.
struct ArenaCase {
  const char* name;
  std::pair<int, int> own;
  std::vector<std::pair<int, int>> players;
  std::vector<std::pair<int, int>> watchers;
  std::pair<int, int> arena;
};

void PrintTo(const ArenaCase& c, std::ostream* out) { *out << c.name; }

class RoomArena : public Room, public testing::WithParamInterface<ArenaCase> {};

TEST_P(RoomArena, FitsTheSmallestSeatedTerminal) {
  const ArenaCase& c = GetParam();
  open(c.own.first, c.own.second);
  for (const auto& size : c.watchers) {
    watch(size.first, size.second);
  }
  for (const auto& size : c.players) {
    sit(size.first, size.second);
  }
  toNextMatch();
  // None: the smallest size with room for four bikes.
  const std::pair<int, int> wanted = c.arena.first > 0 ? c.arena : MatchSetup::sizeFor({true, true, true, true});
  const Box& arena = control().getArena();
  EXPECT_EQ(arena.getHorizontal(), wanted.first);
  EXPECT_EQ(arena.getVertical(), wanted.second);
  EXPECT_FALSE(control().isPaused());
  int bikes = 0;
  for (int i = 0; i < PARTICIPANT_COUNT; ++i) {
    bikes += bikeOf(static_cast<Participant>(i)) != nullptr ? 1 : 0;
  }
  EXPECT_EQ(bikes, 4) << "every seat rides";
  tick(20);
  EXPECT_EQ(state(), GAME) << "the match stalled or ended at once";
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, RoomArena,
    testing::Values(ArenaCase{"OwnSmaller", {40, 12}, {{80, 24}}, {}, {80, 24}},
                    ArenaCase{"OwnLarger", {200, 60}, {{60, 20}}, {}, {60, 20}},
                    ArenaCase{"SmallestOfTwoAndNoWatcher", {80, 24}, {{100, 30}, {90, 40}}, {{30, 10}}, {90, 30}},
                    ArenaCase{"ATinyWindowDoesNotCount", {80, 24}, {{60, 20}, {3, 3}}, {}, {60, 20}},
                    ArenaCase{"OnlyATinyWindow", {80, 24}, {{3, 3}}, {}, {0, 0}}),
    [](const testing::TestParamInfo<ArenaCase>& info) { return std::string(info.param.name); });

// With nobody seated, the waiting screen has the size of the smallest watcher with room
// for a match, and the own terminal's only while nobody has joined.
TEST_F(Room, TheWaitingScreenFitsTheWatchersAndATinyOneDoesNotShrinkIt) {
  open(60, 20);
  tick();
  EXPECT_EQ(control().getScreenWidth(), 60);
  EXPECT_EQ(control().getScreenHeight(), 20);
  Visitor& watcher = watch(70, 22);
  watch(3, 3);
  tick();
  EXPECT_EQ(control().getScreenWidth(), 70);
  EXPECT_EQ(control().getScreenHeight(), 22);
  show();
  EXPECT_EQ(watcher.screen.line(11).substr(26, 19), "waiting for players");
  EXPECT_EQ(watcher.screen.line(0).substr(53, 16), "you are watching");
}

// --- keys -----------------------------------------------------------------------------------

TEST_F(Room, SpaceFromEverySeatedPlayerStartsTheMatchAtOnceAndFromSomeDoesNot) {
  open();
  Visitor& first = sit();
  Visitor& second = sit();
  Visitor& watcher = watch();
  tick();
  ASSERT_EQ(rules().getPhase(), ArcadeRules::Phase::STARTING);

  type(first, " ");
  tick();
  EXPECT_TRUE(rules().isReady(first.terminal));
  EXPECT_EQ(state(), MENU) << "one of two players started the match";
  type(watcher, " ");
  ASSERT_TRUE(harness::queueKey(kSpace));
  tick(10);
  EXPECT_EQ(state(), MENU) << "a watcher's or the own terminal's Space counted";
  EXPECT_GT(rules().getStepsLeft(), kCountdown - 20);
  type(second, " ");
  tick();
  EXPECT_EQ(state(), GAME) << "the countdown was not cut short";

  // On the game over too, and only once both have pressed it.
  endMatch({Participant::PLAYER2, Participant::BOT1, Participant::BOT2});
  tick();
  type(second, " ");
  tick();
  EXPECT_EQ(state(), GAME_OVER);
  EXPECT_FALSE(rules().isReady(first.terminal)) << "a Space of the last countdown still counts";
  type(first, " ");
  tick();
  EXPECT_EQ(state(), GAME);
}

// The menu's and the match's keys of a game of one's own do nothing in a room, from a
// seated player or the own terminal, on the countdown and in a match: the countdown runs
// on step by step, the settings and the seats stay, and the match neither pauses nor ends.
TEST_F(Room, PauseTheSeatKeysUpDownAndTheOwnTerminalsKeysDoNothing) {
  open();
  Visitor& player = sit();
  Visitor& other = sit();
  tick();
  const std::vector<std::string> countdownKeys = {"p", "P", "1", "2", "3", "4", kTypedUp, kTypedDown, "x", "\t"};
  for (const std::string& key : countdownKeys) {
    SCOPED_TRACE("key " + key);
    const int before = rules().getStepsLeft();
    type(player, key);
    tick();
    EXPECT_EQ(rules().getStepsLeft(), before - 1);
    EXPECT_EQ(control().getWallLength(), 50);
    EXPECT_EQ(control().getEnabled(), (std::array<bool, PARTICIPANT_COUNT>{true, true, true, true}));
    EXPECT_EQ(seatOf(player), Participant::PLAYER1);
    EXPECT_EQ(seatOf(other), Participant::PLAYER2);
    EXPECT_EQ(state(), MENU);
  }
  for (const int key : {int{'q'}, kSpace, int{'p'}, kUp, int{'1'}}) {
    ASSERT_TRUE(harness::queueKey(key));
    tick();
  }
  EXPECT_EQ(harness::countLogLines("MenuControl::eventHandler", "Quit"), 0) << "the own terminal's q ended the game";
  EXPECT_EQ(control().getWallLength(), 50);

  toNextMatch();
  const std::vector<std::string> matchKeys = {"p", "P", " ", "1", "2", "3", "4"};
  for (const std::string& key : matchKeys) {
    SCOPED_TRACE("key " + key);
    type(other, key);
    tick();
    EXPECT_EQ(state(), GAME);
    EXPECT_FALSE(control().isPaused());
    EXPECT_FALSE(control().isMatchEnding());
    EXPECT_EQ(seatOf(player), Participant::PLAYER1);
    EXPECT_EQ(seatOf(other), Participant::PLAYER2);
  }
  EXPECT_EQ(harness::countLogLines("MenuControl::pause", "Match paused"), 0);
  for (const int key : {int{'p'}, kSpace, int{'q'}}) {
    ASSERT_TRUE(harness::queueKey(key));
    tick();
  }
  EXPECT_FALSE(control().isPaused());
  EXPECT_EQ(state(), GAME);
}

TEST_F(Room, ATerminalsKeysSteerItsOwnBikeAndNoOther) {
  open();
  Visitor& first = sit();
  Visitor& second = sit();
  toNextMatch();
  Bike* const mine = bikeOf(seatOf(first));
  Bike* const theirs = bikeOf(seatOf(second));
  ASSERT_NE(mine, nullptr);
  ASSERT_NE(theirs, nullptr);
  ASSERT_EQ(mine->getDirection(), RIGHT);
  ASSERT_EQ(theirs->getDirection(), LEFT);

  // The own terminal's arrows and w a s d steer nobody.
  for (const int key : {kUp, int{'w'}, kDown, int{'s'}}) {
    ASSERT_TRUE(harness::queueKey(key));
    tick();
  }
  EXPECT_EQ(mine->getDirection(), RIGHT);
  EXPECT_EQ(theirs->getDirection(), LEFT);

  type(first, kTypedUp);
  tick();
  EXPECT_EQ(mine->getDirection(), UP);
  EXPECT_EQ(theirs->getDirection(), LEFT) << "the first terminal's arrow steered the second's bike";
  type(second, "s");
  tick();
  EXPECT_EQ(theirs->getDirection(), DOWN);
  EXPECT_EQ(mine->getDirection(), UP) << "the second terminal's s steered the first's bike";
  type(first, "d");
  tick();
  EXPECT_EQ(mine->getDirection(), RIGHT);
  EXPECT_EQ(theirs->getDirection(), DOWN);
}

// --- leaving and idling ---------------------------------------------------------------------

TEST_F(Room, QLeavesFreesTheSeatAndTheNextMatchHasAComputerBikeThere) {
  open();
  Visitor& staying = sit();
  Visitor& leaving = sit();
  toNextMatch();
  ASSERT_EQ(seatOf(leaving), Participant::PLAYER2);
  ASSERT_NE(bikeOf(Participant::PLAYER2), nullptr);
  type(leaving, "q");
  tick();
  EXPECT_FALSE(GraphicsManager::getInstance().hasTerminal(leaving.terminal));
  tick();
  EXPECT_FALSE(seats_->getJoined(Participant::PLAYER2).has_value());
  EXPECT_EQ(bikeOf(Participant::PLAYER2), nullptr) << "the leaver's bike rides on";
  EXPECT_EQ(state(), GAME) << "three bikes still ride";
  EXPECT_EQ(harness::countLogLines("MenuControl::eventHandler",
                                   "Terminal " + std::to_string(leaving.terminal) + " leaves"),
            1);

  endMatch({Participant::BOT1, Participant::BOT2});
  toNextMatch();
  ASSERT_NE(bikeOf(Participant::PLAYER2), nullptr);
  EXPECT_TRUE(bikeOf(Participant::PLAYER2)->isType("bikeai"));

  // The last player's q on the game over leaves a room that waits again.
  endMatch({Participant::PLAYER2, Participant::BOT1, Participant::BOT2});
  type(staying, "q");
  tick(2);
  EXPECT_EQ(rules().getPhase(), ArcadeRules::Phase::WAITING);
  EXPECT_EQ(state(), MENU);
  tick(2 * kCountdown);
  EXPECT_EQ(state(), MENU) << "a match started with nobody seated";
}

// A player who presses nothing during two whole matches in a row goes on watching: the
// seat is free and the room can tell the arcade. A key at any time, also between the
// matches, counts as being there; a match joined halfway through does not count.
TEST_F(Room, APlayerIdleForTwoWholeMatchesGoesOnWatchingAndFreesTheSeat) {
  open();
  Visitor& active = sit();
  Visitor& idle = sit();
  Visitor& late = sit();
  Visitor& keyBetween = sit();
  // Seat 3's player leaves before the first match, and comes back in its middle.
  type(late, "q");
  tick(2);
  ASSERT_FALSE(seats_->getJoined(Participant::BOT1));
  toNextMatch();
  Visitor& comeback = sit();
  ASSERT_EQ(seatOf(comeback), Participant::BOT1);
  EXPECT_TRUE(bikeOf(Participant::BOT1)->isType("bikeai")) << "a player came into a running match's bike";

  type(active, kTypedDown);
  tick();
  endMatch({Participant::PLAYER2, Participant::BOT1, Participant::BOT2});
  EXPECT_TRUE(seats_->takeMovedToWatching().empty()) << "one idle match moved a player";
  type(keyBetween, "x");  // on the game over, between the two matches
  tick();

  toNextMatch();
  type(active, kTypedUp);
  tick();
  endMatch({Participant::PLAYER2, Participant::BOT1, Participant::BOT2});
  EXPECT_EQ(seats_->takeMovedToWatching(), std::vector<int>{idle.terminal});
  EXPECT_TRUE(seats_->takeMovedToWatching().empty()) << "a move was told twice";
  EXPECT_FALSE(seats_->seatOf(idle.terminal).has_value());
  EXPECT_TRUE(GraphicsManager::getInstance().isSpectator(idle.terminal));
  EXPECT_TRUE(GraphicsManager::getInstance().hasTerminal(idle.terminal)) << "watching, not gone";
  EXPECT_EQ(seatOf(active), Participant::PLAYER1);
  EXPECT_EQ(seatOf(comeback), Participant::BOT1) << "the match joined halfway counted";
  EXPECT_EQ(seatOf(keyBetween), Participant::BOT2) << "the key between the matches did not count";
  EXPECT_EQ(harness::countLogLines("Seats::moveToWatching", "Terminal " + std::to_string(idle.terminal) +
                                                                " leaves the seat of Player2 and watches"),
            1);
  show();
  EXPECT_TRUE(shows(idle.screen, "you are watching"));
  EXPECT_TRUE(shows(idle.screen, "2 free"));

  // The freed seat rides a computer bike; the watcher's keys reach nothing.
  type(idle, " ");
  toNextMatch();
  Bike* const freed = bikeOf(Participant::PLAYER2);
  ASSERT_NE(freed, nullptr);
  EXPECT_TRUE(freed->isType("bikeai"));
  EXPECT_FALSE(rules().isReady(idle.terminal));
  type(active, "s");
  tick();
  endMatch({Participant::PLAYER2, Participant::BOT1, Participant::BOT2});
  EXPECT_EQ(seats_->takeMovedToWatching(), (std::vector<int>{keyBetween.terminal, comeback.terminal}));
  EXPECT_EQ(seatOf(active), Participant::PLAYER1);
}

// --- screens ----------------------------------------------------------------------------------

TEST_F(Room, TheScreensShowTheRoomItsSeatsAndEachTerminalsOwnSeatAt80x24) {
  open();
  Visitor& watcher = watch();
  tick();
  show();
  EXPECT_EQ(watcher.screen.line(0).substr(1, 6), "Room 1");
  EXPECT_EQ(watcher.screen.line(0).substr(63, 16), "you are watching");
  EXPECT_EQ(watcher.screen.line(12).substr(31, 19), "waiting for players");
  EXPECT_EQ(watcher.screen.line(2).substr(17, 46), seatsRow({"1 free", "2 free", "3 free", "4 free"}));
  EXPECT_EQ(watcher.screen.line(23).substr(31, 19), "you watch  q leaves");

  Visitor& player = sit();
  Visitor& second = sit();
  tick();
  show();
  for (const Visitor* v : {&player, &second}) {
    const std::string own = v == &player ? "you: seat 1" : "you: seat 2";
    SCOPED_TRACE(own);
    EXPECT_EQ(v->screen.line(0), " Room 1" + std::string(80 - 7 - 1 - own.size(), ' ') + own + " ");
    EXPECT_EQ(v->screen.line(2).substr(17, 46), v == &player ? seatsRow({"1 you", "2 player", "3 free", "4 free"})
                                                              : seatsRow({"1 player", "2 you", "3 free", "4 free"}));
    EXPECT_EQ(v->screen.line(12).substr(30, 21), "the match starts in 5");
    EXPECT_EQ(v->screen.line(14).substr(22, 37), "SPACE from every player starts it now");
    EXPECT_EQ(v->screen.line(23), centredOn80(kSeatedKeys));
  }
  EXPECT_EQ(watcher.screen.line(2).substr(17, 46), seatsRow({"1 player", "2 player", "3 free", "4 free"}));

  // Over the match, on the arena's border.
  toNextMatch();
  tick();
  show();
  EXPECT_EQ(player.screen.line(0).substr(2, 8), " Room 1 ");
  EXPECT_EQ(player.screen.line(0).substr(65, 13), " you: seat 1 ");
  EXPECT_EQ(watcher.screen.line(0).substr(60, 18), " you are watching ");
  EXPECT_EQ(player.screen.line(23).substr(16, 48),
            " " + seatsRow({"1 you", "2 player", "3 computer", "4 computer"}) + " ");
  EXPECT_EQ(second.screen.line(23).substr(16, 48),
            " " + seatsRow({"1 player", "2 you", "3 computer", "4 computer"}) + " ");
  EXPECT_EQ(player.screen.line(0).substr(0, 2), "##") << "the border is not drawn beside the labels";
  EXPECT_EQ(player.screen.at(0, 12), '#');

  // The game over: the result, the room's score and the countdown to the next match.
  endMatch({Participant::PLAYER1, Participant::BOT1, Participant::BOT2});
  tick();
  show();
  EXPECT_EQ(second.screen.line(5).substr(36, 9), "GAME OVER");
  EXPECT_EQ(second.screen.line(7).substr(34, 12), "Seat 2 WINS!");
  const char* const score[] = {"Seat 1   0", "Seat 2   1", "Seat 3   0", "Seat 4   0", "Draws    0"};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(second.screen.line(9 + i).substr(35, 10), score[i]);
  }
  EXPECT_EQ(second.screen.line(16).substr(33, 15), "next match in 5");
  EXPECT_EQ(second.screen.line(0).substr(68, 11), "you: seat 2");
  EXPECT_EQ(watcher.screen.line(23).substr(31, 19), "you watch  q leaves");
}

// On small terminals no text of a room's screen stands over another: every text on the
// screen is one of the screen's, whole and alone, and the countdown and the own seat are
// always there.
struct SmallRoom {
  int columns;
  int rows;
  bool gameOver;
  // Texts that this size has room for on the player's screen, besides the countdown and
  // the own seat.
  std::vector<std::string> shown;
};

void PrintTo(const SmallRoom& c, std::ostream* out) {
  *out << (c.gameOver ? "game over on " : "countdown on ") << c.columns << " x " << c.rows;
}

class SmallRoomScreen : public Room, public testing::WithParamInterface<SmallRoom> {};

TEST_P(SmallRoomScreen, NoTextStandsOverAnother) {
  const SmallRoom& c = GetParam();
  open(c.columns, c.rows);
  Visitor& player = sit(c.columns, c.rows);
  Visitor& watcher = watch(c.columns, c.rows);
  tick();
  if (c.gameOver) {
    toNextMatch();
    endMatch({Participant::PLAYER2, Participant::BOT1, Participant::BOT2});
  }
  tick();
  show();
  const std::vector<std::string> texts = {
      "Room 1", "you: seat 1", "you are watching", "1 you", "1 player", "2 free", "3 free", "4 free",
      "the match starts in 5", "next match in 5", "SPACE from every player starts it now", "SPACE: start now",
      "GAME OVER", "Seat 1 WINS!", "Seat 1   1", "Seat 2   0", "Seat 3   0", "Seat 4   0", "Draws    0",
      "you watch  q leaves", "q leaves", "arrows or w a s d steer  q leaves",
      "arrows or w a s d steer  q leaves  (p 1-4 Up Down: nothing)", kSeatedKeys};
  for (const Visitor* v : {&player, &watcher}) {
    SCOPED_TRACE(v == &player ? "the player's screen" : "the watcher's screen");
    std::vector<std::string> rows = linesOf(v->screen);
    const std::vector<std::string> before = rows;
    const std::vector<Found> found = takeTexts(rows, texts);
    for (std::size_t y = 0; y < rows.size(); ++y) {
      EXPECT_EQ(rows[y], std::string(rows[y].size(), ' ')) << "row " << y << ": \"" << before[y] << "\"";
    }
    EXPECT_EQ(occurrences(found, c.gameOver ? "next match in 5" : "the match starts in 5"), 1);
    EXPECT_EQ(occurrences(found, v == &player ? "you: seat 1" : "you are watching"), 1);
    for (const std::string& text : c.shown) {
      if (v == &player) {
        EXPECT_EQ(occurrences(found, text), 1) << "\"" << text << "\"";
      }
    }
    EXPECT_EQ(occurrences(found, v == &player ? "1 you" : "1 player"), 1) << "the seats are left out";
  }
}

const std::vector<std::string> kAllSeats = {"1 you", "2 free", "3 free", "4 free"};
const std::vector<std::string> kWholeScore = {"Seat 1   1", "Seat 2   0", "Seat 3   0", "Seat 4   0", "Draws    0"};

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, SmallRoomScreen,
    testing::Values(SmallRoom{40, 12, false, kAllSeats + std::vector<std::string>{"Room 1", "SPACE from every player starts it now"}},
                    SmallRoom{40, 12, true, kAllSeats + kWholeScore + std::vector<std::string>{"Room 1", "Seat 1 WINS!"}},
                    SmallRoom{24, 10, false, kAllSeats + std::vector<std::string>{"Room 1", "q leaves"}},
                    SmallRoom{30, 14, true, kAllSeats + kWholeScore + std::vector<std::string>{"Seat 1 WINS!"}},
                    SmallRoom{60, 18, true, kAllSeats + kWholeScore + std::vector<std::string>{"Room 1", "Seat 1 WINS!", "GAME OVER", "arrows or w a s d steer  q leaves  (p 1-4 Up Down: nothing)"}}),
    [](const testing::TestParamInfo<SmallRoom>& info) {
      return std::string(info.param.gameOver ? "GameOver" : "Countdown") + std::to_string(info.param.columns) + "x" +
             std::to_string(info.param.rows);
    });

// --- the score and a shrinking window -------------------------------------------------------

TEST_F(Room, TheScoreCountsEachSeatsWinsAndTheDrawsOverSeveralMatches) {
  open();
  Visitor& player = sit();
  struct Result {
    std::vector<Participant> crashing;
    const char* banner;
  };
  const Result results[] = {
      {{Participant::PLAYER2, Participant::BOT1, Participant::BOT2}, "Seat 1 WINS!"},
      {{Participant::PLAYER1, Participant::BOT1, Participant::BOT2}, "Seat 2 WINS! (computer)"},
      {{Participant::PLAYER1, Participant::PLAYER2, Participant::BOT1, Participant::BOT2}, "DRAW"},
      {{Participant::PLAYER2, Participant::BOT1, Participant::BOT2}, "Seat 1 WINS!"},
  };
  for (const Result& result : results) {
    SCOPED_TRACE(result.banner);
    toNextMatch();
    // A key a match, or the player would go on watching after two.
    type(player, "x");
    tick();
    endMatch(result.crashing);
    tick();
    show();
    EXPECT_TRUE(shows(player.screen, result.banner));
  }
  const Score& score = control().getScore();
  EXPECT_EQ(score.getWins(Participant::PLAYER1), 2);
  EXPECT_EQ(score.getWins(Participant::PLAYER2), 1);
  EXPECT_EQ(score.getWins(Participant::BOT1), 0);
  EXPECT_EQ(score.getDraws(), 1);
  const char* const rows[] = {"Seat 1   2", "Seat 2   1", "Seat 3   0", "Seat 4   0", "Draws    1"};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(player.screen.line(9 + i).substr(35, 10), rows[i]);
  }
}

// Visitors the arcade named are called so in the seats, the score, the banner and their
// own greeting; a visitor without a name keeps the seat's. Each finished match leaves
// its line for the arcade with every seated visitor's outcome, by tag.
TEST_F(Room, NamedVisitorsAreCalledByTheirNamesAndEachMatchLeavesItsLine) {
  open();
  seats_->setName("v1", "alice");
  seats_->setName("v2", "Bartholomew1");
  Visitor& alice = join(80, 24, false, "v1");
  Visitor& bart = join(80, 24, false, "v2");
  Visitor& plain = join(80, 24, false, "v3");
  tick();
  show();
  EXPECT_TRUE(shows(alice.screen, "hello alice, seat 1")) << textOf(alice.screen);
  EXPECT_TRUE(shows(bart.screen, "hello Bartholomew1, seat 2")) << textOf(bart.screen);
  EXPECT_TRUE(shows(plain.screen, "you: seat 3")) << textOf(plain.screen);
  // The seats widen for the longest name: twelve letters stand whole.
  EXPECT_TRUE(shows(plain.screen, "1 alice")) << textOf(plain.screen);
  EXPECT_TRUE(shows(plain.screen, "2 Bartholomew1")) << textOf(plain.screen);
  EXPECT_TRUE(shows(alice.screen, "3 player")) << textOf(alice.screen);

  struct Result {
    std::vector<Participant> crashing;
    const char* banner;
    const char* line;
  };
  const Result results[] = {
      {{Participant::PLAYER2, Participant::BOT1, Participant::BOT2}, "alice WINS!",
       "match v1=win v2=loss v3=loss"},
      {{Participant::PLAYER1, Participant::BOT1, Participant::BOT2}, "Bartholomew1 WINS!",
       "match v1=loss v2=win v3=loss"},
      {{Participant::PLAYER1, Participant::PLAYER2, Participant::BOT1, Participant::BOT2}, "DRAW",
       "match v1=draw v2=draw v3=draw"},
      {{Participant::PLAYER1, Participant::PLAYER2, Participant::BOT2}, "Seat 3 WINS!",
       "match v1=loss v2=loss v3=win"},
  };
  for (const Result& result : results) {
    SCOPED_TRACE(result.banner);
    toNextMatch();
    for (Visitor* v : {&alice, &bart, &plain}) {
      type(*v, "x");
    }
    tick();
    endMatch(result.crashing);
    tick();
    show();
    EXPECT_TRUE(shows(alice.screen, result.banner)) << textOf(alice.screen);
    EXPECT_EQ(seats_->takeFinishedMatches(), std::vector<std::string>{result.line});
  }
  // The score's rows carry the names, as wide as the longest.
  EXPECT_TRUE(shows(alice.screen, "alice          1")) << textOf(alice.screen);
  EXPECT_TRUE(shows(alice.screen, "Bartholomew1   1")) << textOf(alice.screen);
  EXPECT_TRUE(shows(alice.screen, "Seat 3         1")) << textOf(alice.screen);
}

// A computer bike keeps its seat's name, and a match with no visitor seated at its end
// leaves no line: there is nothing to record.
TEST_F(Room, AComputerWinKeepsItsNameAndAMatchWithoutVisitorsLeavesNoLine) {
  open();
  seats_->setName("v1", "alice");
  Visitor& alice = join(80, 24, false, "v1");
  Visitor& watcher = join(80, 24, true, "v2");
  toNextMatch();
  type(alice, "x");
  tick();
  endMatch({Participant::PLAYER1, Participant::BOT1, Participant::BOT2});
  tick();
  show();
  EXPECT_TRUE(shows(watcher.screen, "Seat 2 WINS! (computer)")) << textOf(watcher.screen);
  EXPECT_EQ(seats_->takeFinishedMatches(), std::vector<std::string>{"match v1=loss"});
  toNextMatch();
  tick();
  // She leaves in the middle of the match: it ends with nobody of the arcade seated.
  GraphicsManager::getInstance().removeTerminal(alice.terminal);
  InputManager::getInstance().getInput();
  tick();
  // Her bike went with her; the computer bikes finish the match.
  endMatch({Participant::PLAYER2, Participant::BOT1});
  EXPECT_TRUE(seats_->takeFinishedMatches().empty());
}

// The board's top and each visitor's own rank stand on the countdown and the game-over
// screens as the arcade last told them, and a line says when the board is away.
TEST_F(Room, TheCountdownShowsTheBoardsTopEachVisitorsRankAndThatTheBoardIsAway) {
  open();
  seats_->setName("v1", "alice");
  seats_->setName("v2", "bob");
  seats_->setTop({"1 bob 7", "2 alice 3"});
  seats_->setRank("v1", 2);
  Visitor& alice = join(80, 24, false, "v1");
  Visitor& bob = join(80, 24, false, "v2");
  Visitor& plain = join(80, 24, false, "v3");
  tick();
  show();
  for (const Visitor* v : {&alice, &bob, &plain}) {
    EXPECT_TRUE(shows(v->screen, "TOP 10")) << textOf(v->screen);
    EXPECT_TRUE(shows(v->screen, "1 bob 7")) << textOf(v->screen);
    EXPECT_TRUE(shows(v->screen, "2 alice 3")) << textOf(v->screen);
    EXPECT_FALSE(shows(v->screen, "the board is away")) << textOf(v->screen);
  }
  EXPECT_TRUE(shows(alice.screen, "your rank: 2")) << textOf(alice.screen);
  EXPECT_TRUE(shows(bob.screen, "no rank yet")) << textOf(bob.screen);
  EXPECT_FALSE(shows(plain.screen, "rank")) << "a visitor without a name has no rank";
  seats_->setBoardAway(true);
  tick();
  show();
  EXPECT_TRUE(shows(alice.screen, "the board is away: this match may be recorded later")) << textOf(alice.screen);
}

// A room pauses for nobody: a seated window made smaller than the match under it is told
// the size it needs while the match rides on, and the next match fits it.
TEST_F(Room, AWindowThatShrinksUnderAMatchHoldsNobodyUpAndTheNextMatchFitsIt) {
  open();
  Visitor& shrinking = sit();
  Visitor& other = sit();
  toNextMatch();
  Bike* const bike = bikeOf(seatOf(other));
  ASSERT_NE(bike, nullptr);
  shrinking.pty.resize(60, 20);
  shrinking.screen = ScreenModel(60, 20);
  const Position before = bike->getPosition();
  tick(10);
  EXPECT_FALSE(control().isPaused());
  EXPECT_EQ(state(), GAME);
  EXPECT_NE(bike->getPosition().getX(), before.getX()) << "the match stood still";
  show();
  EXPECT_TRUE(shows(shrinking.screen, "make it at least 80 x 24"));
  EXPECT_FALSE(shows(other.screen, "make it at least"));

  endMatch({Participant::PLAYER1, Participant::BOT1, Participant::BOT2});
  toNextMatch();
  EXPECT_EQ(control().getArena().getHorizontal(), 60);
  EXPECT_EQ(control().getArena().getVertical(), 20);
}

}  // namespace
