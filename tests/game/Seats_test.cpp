// Seats in a game that other terminals join: which terminal steers which bike, what the
// menu calls each bike, and what a spectator may do. The terminals are real
// pseudo-terminals lent to the graphics manager; their keys come in through the real
// input manager, as typed.

#include "Seats.h"

#include <gtest/gtest.h>

#include <string>

#include <brimstack/WorldManager.h>

#include "BikePlayer.h"
#include "MatchControl.h"
#include "Pty.h"
#include "screens/TitleScreen.h"

namespace {

// The up, down, left and right arrows as xterm sends them in keypad mode.
const std::string kTypedUp = "\x1bOA";
const std::string kTypedRight = "\x1bOC";
const std::string kTypedLeft = "\x1bOD";

class JoinedSeats : public MatchControl {
 protected:
  void SetUp() override {
    start();
    seats_ = new Seats;  // the world owns it
    control().setSeats(seats_);
  }

  // Lends the terminal to the game and steps until the seats have seen it join.
  int join(Pty& pty) {
    const int terminal = GraphicsManager::getInstance().addTerminal(pty.slave(), "xterm-256color");
    EXPECT_GT(terminal, 0);
    EXPECT_TRUE(stepUntil([&] { return seats_->seatOf(terminal).has_value(); })) << "terminal " << terminal;
    return terminal;
  }
  int watch(Pty& pty) {
    const int terminal = GraphicsManager::getInstance().addTerminal(pty.slave(), "xterm-256color", -1, true);
    EXPECT_GT(terminal, 0);
    return terminal;
  }
  static bool stepsTo(Bike* bike, Direction heading) {
    return stepUntil([&] { return bike->getDirection() == heading; });
  }

  Seats* seats_ = nullptr;
};

TEST_F(JoinedSeats, TerminalsTakePlayer2ThenBikes3And4AndAFreedSeatIsTakenAgain) {
  EXPECT_STREQ(Seats::nameOf(nullptr, Participant::BOT1), "Bot1");
  EXPECT_STREQ(Seats::nameOf(seats_, Participant::BOT2), "Bot2");
  EXPECT_FALSE(seats_->anyJoined());
  EXPECT_EQ(seats_->steererOf(Participant::PLAYER2), 0) << "before anyone joins, the own keyboard steers player 2";
  EXPECT_EQ(seats_->steererOf(Participant::BOT1), std::nullopt);

  Pty spectator(80, 24);
  Pty first(80, 24);
  Pty second(80, 24);
  Pty third(80, 24);
  const int watching = watch(spectator);
  const int one = join(first);
  const int two = join(second);
  const int three = join(third);
  EXPECT_EQ(seats_->seatOf(watching), std::nullopt) << "a spectator takes no seat";
  EXPECT_EQ(seats_->seatOf(0), Participant::PLAYER1);
  EXPECT_EQ(seats_->seatOf(one), Participant::PLAYER2);
  EXPECT_EQ(seats_->seatOf(two), Participant::BOT1);
  EXPECT_EQ(seats_->seatOf(three), Participant::BOT2);
  EXPECT_EQ(seats_->steererOf(Participant::PLAYER2), one);
  EXPECT_EQ(seats_->steererOf(Participant::PLAYER1), 0);
  EXPECT_STREQ(Seats::nameOf(seats_, Participant::PLAYER2), "Player2");
  EXPECT_STREQ(Seats::nameOf(seats_, Participant::BOT1), "Player3");
  EXPECT_STREQ(Seats::nameOf(seats_, Participant::BOT2), "Player4");
  EXPECT_EQ(harness::countLogLines("Seats::take", "Terminal " + std::to_string(two) + " takes the seat of Player3"), 1);

  // The terminal of bike 3 goes: its seat is a computer bike's again, until the next
  // terminal takes it.
  GraphicsManager::getInstance().removeTerminal(two);
  ASSERT_TRUE(stepUntil([&] { return !seats_->getJoined(Participant::BOT1); }));
  EXPECT_STREQ(Seats::nameOf(seats_, Participant::BOT1), "Bot1");
  EXPECT_EQ(seats_->seatOf(three), Participant::BOT2);
  EXPECT_EQ(harness::countLogLines("Seats::leave", "Terminal " + std::to_string(two) + " leaves the seat of Player3"),
            1);
  Pty fourth(80, 24);
  EXPECT_EQ(seats_->seatOf(join(fourth)), Participant::BOT1);
}

TEST_F(JoinedSeats, TheOwnKeyboardSteersBothPlayersUntilATerminalTakesPlayer2) {
  reach(GAME);
  Bike* const player1 = bikeOfColor(kGreen);
  Bike* const player2 = bikeOfColor(kRed);
  ASSERT_NE(player1, nullptr);
  ASSERT_NE(player2, nullptr);
  ASSERT_TRUE(harness::queueKey('s'));
  ASSERT_TRUE(harness::queueKey(kUp));
  ASSERT_TRUE(stepsTo(player1, UP));
  EXPECT_EQ(player2->getDirection(), DOWN);
}

TEST_F(JoinedSeats, AJoinedTerminalSteersPlayer2WithItsArrowsAndWasdAndTheHostsWasdSteerNothing) {
  Pty friendly(80, 24);
  join(friendly);
  reach(GAME);
  Bike* const player1 = bikeOfColor(kGreen);
  Bike* const player2 = bikeOfColor(kRed);
  ASSERT_NE(player1, nullptr);
  ASSERT_NE(player2, nullptr);
  ASSERT_EQ(player1->getDirection(), RIGHT);
  ASSERT_EQ(player2->getDirection(), LEFT);

  // The own terminal's s comes before its down arrow: by the time player 1 has turned,
  // player 2 would have too.
  ASSERT_TRUE(harness::queueKey('s'));
  ASSERT_TRUE(harness::queueKey(kDown));
  ASSERT_TRUE(stepsTo(player1, DOWN));
  EXPECT_EQ(player2->getDirection(), LEFT) << "the host's s steered player 2";

  // The joined terminal's right arrow is the reverse of player 2's heading, but a turn
  // for player 1; its w then turns player 2.
  friendly.type(kTypedRight + "w");
  ASSERT_TRUE(stepsTo(player2, UP));
  EXPECT_EQ(player1->getDirection(), DOWN) << "the joined terminal's arrow steered player 1";
  friendly.type(kTypedLeft);
  EXPECT_TRUE(stepsTo(player2, LEFT));
}

TEST_F(JoinedSeats, AThirdTerminalRidesBike3AsPlayer3UntilItLeaves) {
  Pty first(80, 24);
  Pty second(80, 24);
  join(first);
  const int third = join(second);
  reach(MENU);
  redraw();
  expectText("Player3", 2, 24 - 5, kBlue);
  expectText("ENABLED", 2, 24 - 4, kWhite);
  expectText("JOINED", 2, 24 - 3, kWhite);
  expectText("Bot2", 80 - 15, 4, kYellow);

  press(kSpace);
  ASSERT_EQ(state(), GAME);
  Bike* const bike3 = bikeOfColor(kBlue);
  ASSERT_NE(bike3, nullptr);
  EXPECT_TRUE(bike3->isType("bikeplayer"));
  ASSERT_EQ(bike3->getDirection(), RIGHT);
  // The own terminal's arrows steer player 1 and not bike 3.
  ASSERT_TRUE(harness::queueKey(kUp));
  ASSERT_TRUE(stepsTo(bikeOfColor(kGreen), UP));
  EXPECT_EQ(bike3->getDirection(), RIGHT);
  second.type(kTypedUp);
  ASSERT_TRUE(stepsTo(bike3, UP));

  // Its q lets the terminal go while the match plays on; the next match has a computer
  // bike in its place.
  second.type("q");
  ASSERT_TRUE(stepUntil([&] { return !GraphicsManager::getInstance().hasTerminal(third); }));
  EXPECT_EQ(state(), GAME);
  EXPECT_EQ(harness::countLogLines("MenuControl::eventHandler", "Terminal " + std::to_string(third) + " leaves"), 1);
  EXPECT_TRUE(stepUntil([&] { return std::string(Seats::nameOf(seats_, Participant::BOT1)) == "Bot1"; }));
}

// A friend who takes a seat rides in the next match: the seat is switched on, bike 3
// and bike 4 too, which are off by default. When the friend leaves, the seat is as it
// was before they took it, whatever it was then.
TEST_F(JoinedSeats, ATakenSeatIsSwitchedOnAndIsAsBeforeOnceItsFriendLeaves) {
  press('2');
  ASSERT_FALSE(control().isPlayer2Enabled());
  ASSERT_FALSE(control().isBot1Enabled());
  ASSERT_FALSE(control().isBot2Enabled());
  Pty first(80, 24);
  Pty second(80, 24);
  Pty third(80, 24);
  const int one = join(first);
  const int two = join(second);
  const int three = join(third);
  EXPECT_TRUE(control().isPlayer2Enabled());
  EXPECT_TRUE(control().isBot1Enabled());
  EXPECT_TRUE(control().isBot2Enabled());

  reach(GAME);
  for (const int color : {kGreen, kRed, kBlue, kYellow}) {
    Bike* const bike = bikeOfColor(color);
    ASSERT_NE(bike, nullptr) << "colour " << color;
    EXPECT_TRUE(bike->isType("bikeplayer")) << "colour " << color;
  }
  press(kSpace);
  ASSERT_EQ(state(), MENU);

  // The third friend switched bike 4 off themselves: it stays off once they leave, as
  // it was before they came; so does player 2's seat, which the host had switched off.
  press('4');
  GraphicsManager& graphics = GraphicsManager::getInstance();
  graphics.removeTerminal(two);
  ASSERT_TRUE(stepUntil([&] { return !seats_->getJoined(Participant::BOT1); }));
  EXPECT_FALSE(control().isBot1Enabled());
  EXPECT_TRUE(control().isPlayer2Enabled());
  graphics.removeTerminal(one);
  graphics.removeTerminal(three);
  ASSERT_TRUE(stepUntil([&] { return !seats_->anyJoined(); }));
  EXPECT_FALSE(control().isPlayer2Enabled());
  EXPECT_FALSE(control().isBot2Enabled());
  EXPECT_TRUE(control().isPlayer1Enabled());
}

// Whether a row of the host's screen holds the text.
bool onHostScreen(const std::string& text) {
  for (const std::string& row : harness::bufferRows()) {
    if (row.find(text) != std::string::npos) {
      return true;
    }
  }
  return false;
}

// A friend's terminal too small for the match's bikes (1 x 1, 4 x 3, 10 x 5): Space
// starts no match, and every screen names the window and the size it needs, until it
// has grown; then Space starts the match, every bike in it.
struct TinyFriend {
  int columns;
  int rows;
};

void PrintTo(const TinyFriend& tiny, std::ostream* out) { *out << tiny.columns << " x " << tiny.rows; }

class TinyFriendsWindow : public JoinedSeats, public testing::WithParamInterface<TinyFriend> {};

TEST_P(TinyFriendsWindow, StartsNoMatchAndIsNamedOnEveryScreenUntilItGrows) {
  Pty tiny(GetParam().columns, GetParam().rows);
  Pty watcher(40, 12);
  join(tiny);
  watch(watcher);
  reach(MENU);
  press(kSpace);
  EXPECT_EQ(state(), MENU);
  EXPECT_TRUE(control().isStartRefused());
  EXPECT_EQ(harness::countLogLines("MenuControl::eventHandler",
                                   "No room for the match on " + std::to_string(GetParam().columns) + " x " +
                                       std::to_string(GetParam().rows) + ": it needs 5 x 6"),
            1);
  const std::string why = "Player2's window is too small for this match";
  redraw();
  EXPECT_TRUE(onHostScreen(why));
  EXPECT_TRUE(onHostScreen("make it at least 5 x 6"));
  EXPECT_TRUE(stepUntil([&] { return watcher.output().find("too small for") != std::string::npos; },
                        [] { WorldManager::getInstance().draw(); }))
      << "the spectator is not told";
  press(kSpace);
  EXPECT_EQ(state(), MENU);

  tiny.resize(80, 24);
  ASSERT_TRUE(stepUntil([&] { return !control().isStartRefused(); }, [] {
    EventStep step;
    GameManager::getInstance().onEvent(&step);
    WorldManager::getInstance().draw();
  }));
  redraw();
  EXPECT_FALSE(onHostScreen(why));
  press(kSpace);
  ASSERT_EQ(state(), GAME);
  EXPECT_NE(bikeOfColor(kGreen), nullptr);
  EXPECT_NE(bikeOfColor(kRed), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Sizes, TinyFriendsWindow,
                         testing::Values(TinyFriend{1, 1}, TinyFriend{4, 3}, TinyFriend{10, 5}),
                         [](const testing::TestParamInfo<TinyFriend>& info) {
                           return std::to_string(info.param.columns) + "x" + std::to_string(info.param.rows);
                         });

// Over a match that a window has become too small for, the pause names that window.
TEST_F(JoinedSeats, ThePauseNamesTheWindowTooSmallForTheMatch) {
  Pty friendly(80, 24);
  join(friendly);
  reach(GAME);
  resize(60, 20);
  step();
  ASSERT_TRUE(control().isPaused());
  redraw();
  EXPECT_TRUE(onHostScreen("the host's window is too small for this match")) << harness::bufferRows().at(12);
  resize(80, 24);
  friendly.resize(70, 20);
  ASSERT_TRUE(stepUntil([&] { return GraphicsManager::getInstance().getHorizontal(1) == 70; }));
  redraw();
  EXPECT_TRUE(onHostScreen("Player2's window is too small for this match"));
  resize(60, 20);
  step();
  redraw();
  EXPECT_TRUE(onHostScreen("the windows of the host and Player2"));
  EXPECT_TRUE(onHostScreen("make them at least 80 x 24"));
}

// Each terminal's title names its own keys: the host's both players' until a friend
// takes player 2, then its own; a friend's their seat and both their key sets, and that
// q leaves; a spectator's that it watches.
TEST_F(JoinedSeats, EachTerminalsKeyLineNamesItsOwnKeys) {
  const std::string hostAlone = "Player 1: arrow keys   Player 2: w a s d   p: pause   q: quit";
  EXPECT_EQ(TitleScreen::keyLineOf(*seats_, 0).whole, hostAlone);
  step();
  EXPECT_EQ(textAt(screen::kTitleKeys.x, screen::kTitleKeys.y, hostAlone.size()), hostAlone);

  Pty spectator(80, 24);
  Pty first(80, 24);
  Pty second(80, 24);
  const int watching = watch(spectator);
  const int one = join(first);
  const int two = join(second);
  struct Case {
    int terminal;
    const char* whole;
    const char* steering;
    const char* game;
  };
  const Case cases[] = {
      {0, "You: Player1, arrow keys   p: pause   q: quit", "You: Player1, arrow keys", "p: pause   q: quit"},
      {one, "You: Player2, arrow keys or w a s d   p: pause   q: leave", "You: Player2, arrow keys or w a s d",
       "p: pause   q: leave"},
      {two, "You: Player3, arrow keys or w a s d   p: pause   q: leave", "You: Player3, arrow keys or w a s d",
       "p: pause   q: leave"},
      {watching, "You watch   q: leave", "You watch", "q: leave"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("terminal " + std::to_string(c.terminal));
    const TitleScreen::KeyLine line = TitleScreen::keyLineOf(*seats_, c.terminal);
    EXPECT_EQ(line.whole, c.whole);
    EXPECT_EQ(line.steering, c.steering);
    EXPECT_EQ(line.game, c.game);
  }
  // The host's screen shows its own line alone, where the longest line has room.
  step();
  const std::string own = cases[0].whole;
  EXPECT_EQ(textAt(0, screen::kTitleKeys.y, 80), std::string(40 - own.size() / 2, ' ') + own +
                                   std::string(80 - (40 - own.size() / 2) - own.size(), ' '));
}

// A spectator takes no seat and switches none on.
TEST_F(JoinedSeats, ASpectatorSwitchesNoSeatOn) {
  Pty spectator(80, 24);
  watch(spectator);
  ASSERT_TRUE(stepUntil([&] { return harness::countLogLines("InputManager::getInput()", "checking for input...") > 2; }));
  EXPECT_FALSE(control().isBot1Enabled());
  EXPECT_FALSE(control().isBot2Enabled());
}

// A friend who leaves mid-match, however they go, loses their bike in the step that
// notices the leave, trail and all, as in a crash; the match goes on among the others
// and the last bike standing wins.
struct MidMatchLeave {
  const char* name;
  bool hangUp;  // the lending side goes away, else the terminal is removed as q does
};

void PrintTo(const MidMatchLeave& leave, std::ostream* out) { *out << leave.name; }

class FriendLeavesMidMatch : public JoinedSeats, public testing::WithParamInterface<MidMatchLeave> {};

TEST_P(FriendLeavesMidMatch, TheirBikeIsDestroyedWithItsTrailAndTheOthersRideOn) {
  Pty first(80, 24);
  Pty second(80, 24);
  const int one = join(first);
  join(second);
  reach(GAME);
  step(6);
  Bike* const leaving = bikeOfColor(kRed);
  ASSERT_NE(leaving, nullptr);
  const int trail = static_cast<int>(objectsOfType<Wall>("wall").size());
  ASSERT_NE(bikeOfColor(kBlue), nullptr);
  if (GetParam().hangUp) {
    first.closeMaster();
  } else {
    GraphicsManager::getInstance().removeTerminal(one);
  }
  // The step that reads the leave deletes the bike in its world update.
  ASSERT_TRUE(stepUntil([&] { return !seats_->getJoined(Participant::PLAYER2); }));
  world().update();
  EXPECT_EQ(bikeOfColor(kRed), nullptr) << "the bike of the friend who left rides on";
  for (const Wall* wall : objectsOfType<Wall>("wall")) {
    EXPECT_NE(wall->getOwner(), leaving) << "a wall of its trail stayed";
  }
  EXPECT_LT(static_cast<int>(objectsOfType<Wall>("wall").size()), trail);
  EXPECT_EQ(state(), GAME);
  EXPECT_FALSE(control().isMatchEnding()) << "two bikes still ride";
  EXPECT_NE(bikeOfColor(kGreen), nullptr);
  EXPECT_NE(bikeOfColor(kBlue), nullptr);

  // The next crash leaves one bike: it wins, and player 2 never does.
  crash({kBlue});
  EXPECT_TRUE(control().isMatchEnding());
  EXPECT_EQ(control().getWinnerText(), "Player 1 WINS!");
}

INSTANTIATE_TEST_SUITE_P(Ways, FriendLeavesMidMatch,
                         testing::Values(MidMatchLeave{"Removed", false}, MidMatchLeave{"HangUp", true}),
                         [](const testing::TestParamInfo<MidMatchLeave>& info) { return std::string(info.param.name); });

TEST_F(JoinedSeats, ASpectatorsKeysDoNothingButItsQ) {
  Pty spectator(80, 24);
  Pty player(80, 24);
  const int watching = watch(spectator);
  join(player);
  // Both Spaces wait before the next read, which takes the spectator's first: had it
  // counted, the player's would have started a match. The player's up arrow after them
  // shows when all of them have been read.
  const int wallLength = control().getWallLength();
  spectator.type(" ");
  player.type(" " + kTypedUp);
  ASSERT_TRUE(stepUntil([&] { return control().getWallLength() != wallLength; }));
  EXPECT_EQ(state(), MENU);
  spectator.type("q");
  ASSERT_TRUE(stepUntil([&] { return !GraphicsManager::getInstance().hasTerminal(watching); }));
  EXPECT_EQ(state(), MENU) << "the spectator's q ended only its own watching";
}

}  // namespace
