/*
 * Drives the menu controller through its screens with keys, terminal sizes and staged crashes,
 * then checks the state, the consumed-key result, the drawn text and the log counts. A test starts
 * the game at a chosen size, walks to a screen with reach, and sends keys either by press or by
 * handle where the return value matters. Text is checked after a step, because the drawing is done
 * there and not in the key handler. Parameterised fixtures repeat one scenario over states, sizes,
 * pause moments or quit keys. Only the quit tests run the real game loop.
 */
#include "MatchControl.h"

#include <cstdlib>
#include <ctime>

namespace {

// --- states and keys ------------------------------------------------------------------

TEST_F(MatchControl, SpaceWalksTitleMenuGameMenuGameGameOverTitle) {
  start();
  EXPECT_EQ(state(), TITLE);
  EXPECT_EQ(countOf("bikeart"), 1);
  // Entering the title is logged as UNKNOWN, and so is the game-over screen. That is why this
  // count grows to 2 at the end of the match and to 3 back on the title.
  EXPECT_EQ(harness::countLogLines("MenuControl::changeState", "State is now UNKNOWN"), 1);

  press(kSpace);
  EXPECT_EQ(state(), MENU);
  step();
  EXPECT_EQ(countOf("bikeart"), 0) << "the title art goes with the title";
  // One visit to the menu leaves two of these lines, and one match start leaves two for GAME. The
  // second visit and the second match therefore bring both counts to 4.
  EXPECT_EQ(harness::countLogLines("MenuControl::changeState", "State is now MENU"), 2);

  press(kSpace);
  EXPECT_EQ(state(), GAME);
  EXPECT_EQ(harness::countLogLines("MenuControl::changeState", "State is now GAME"), 2);
  EXPECT_EQ(bikes().size(), 2U);

  play({kSpace});
  EXPECT_EQ(state(), MENU) << "space abandons a running match";
  EXPECT_TRUE(bikes().empty());
  press(kSpace);
  EXPECT_EQ(state(), GAME);
  EXPECT_EQ(harness::countLogLines("MenuControl::changeState", "State is now GAME"), 4);
  EXPECT_EQ(harness::countLogLines("MenuControl::changeState", "State is now MENU"), 4);

  crash({kRed});
  // The end countdown lasts 33 steps after the crash. With fewer, the state would still be GAME
  // here.
  step(33);
  EXPECT_EQ(state(), GAME_OVER);
  EXPECT_EQ(harness::countLogLines("MenuControl::changeState", "State is now UNKNOWN"), 2);

  press(kSpace);
  EXPECT_EQ(state(), TITLE);
  EXPECT_EQ(countOf("bikeart"), 1) << "a fresh title art";
  EXPECT_EQ(harness::countLogLines("MenuControl::changeState", "State is now UNKNOWN"), 3);
  // Five spaces were sent: title to menu, menu to match, match to menu, menu to match, and game
  // over to title. The crash and the steps add no keyboard event.
  EXPECT_EQ(harness::countLogLines("MenuControl::eventHandler", "Got Keyboard Event"), 5);
}

class KeysInEveryState : public MatchControl, public testing::WithParamInterface<State> {
 protected:
  void SetUp() override {
    // No key leads to the size error, so this state needs a terminal of the wrong shape from the
    // start. The other states are walked to from an ordinary start.
    if (GetParam() == SCREEN_ERROR) {
      start(kThinColumns, kThinRows);
    } else {
      start();
    }
    reach(GetParam());
  }
};

// On the size error they do nothing, as every key there but the quit keys.
TEST_P(KeysInEveryState, DigitsOneToFourToggleTheirParticipant) {
  // Pairs a digit with the getter it affects and that getter's value at start-up, so one loop can
  // check all four participants: both players on, both computer bikes off.
  struct Toggle {
    int key;
    bool (MenuControl::*enabled)() const;
    bool initially;
  };
  const Toggle toggles[] = {
      {'1', &MenuControl::isPlayer1Enabled, true},
      {'2', &MenuControl::isPlayer2Enabled, true},
      {'3', &MenuControl::isBot1Enabled, false},
      {'4', &MenuControl::isBot2Enabled, false},
  };
  const State before = state();
  const bool toggling = before != SCREEN_ERROR;
  for (const Toggle& toggle : toggles) {
    SCOPED_TRACE(std::string("key ") + static_cast<char>(toggle.key));
    EXPECT_EQ((control().*toggle.enabled)(), toggle.initially);
    // handle gives 1 for a consumed key and 0 for an ignored one. This first stroke flips the
    // flag, and the press below flips it back, so the loop leaves the participants as it found
    // them. On the size error neither stroke has an effect, which gives the same final value.
    EXPECT_EQ(handle(toggle.key), toggling ? 1 : 0);
    EXPECT_EQ((control().*toggle.enabled)(), toggling ? !toggle.initially : toggle.initially);
    press(toggle.key);
    EXPECT_EQ((control().*toggle.enabled)(), toggle.initially);
  }
  EXPECT_EQ(state(), before);
}

TEST_P(KeysInEveryState, ArrowsSetTheWallLengthOnlyInTheMenu) {
  const bool inMenu = GetParam() == MENU;
  EXPECT_EQ(handle(kUp), inMenu ? 1 : 0);
  EXPECT_EQ(control().getWallLength(), inMenu ? 51 : 50);
  // The length starts at 50. One up gives 51 and two downs give 49, so the second down shows that
  // the key goes below the start value and does not merely undo the up.
  EXPECT_EQ(handle(kDown), inMenu ? 1 : 0);
  EXPECT_EQ(handle(kDown), inMenu ? 1 : 0);
  EXPECT_EQ(control().getWallLength(), inMenu ? 49 : 50);
}

// The pause keys work only in a match, and the quit keys everywhere but there.
TEST_P(KeysInEveryState, OtherKeysAreNotConsumed) {
  std::vector<int> keys{'0', '5', 'w', 'a', 's', 'd', 260, 261, '\n', 27};
  // Which letters are ignored depends on the state, so only those that must have no effect are
  // added: q in a match, where p would pause, and p elsewhere, where q would quit.
  if (GetParam() == GAME) {
    keys.insert(keys.end(), {'q', 'Q'});
  } else {
    keys.insert(keys.end(), {'p', 'P'});
  }
  for (int key : keys) {
    SCOPED_TRACE(key);
    EXPECT_EQ(handle(key), 0);
  }
  EXPECT_EQ(state(), GetParam());
  EXPECT_FALSE(control().isPaused());
}

INSTANTIATE_TEST_SUITE_P(States, KeysInEveryState, testing::Values(TITLE, MENU, GAME, GAME_OVER, SCREEN_ERROR),
                         [](const testing::TestParamInfo<State>& info) { return std::string(stateName(info.param)); });

TEST_F(MatchControl, WallLengthStopsAtEightyAndAtZero) {
  start();
  reach(MENU);
  // From 50, thirty presses reach 80 and the last five must change nothing. On the way down, 80 of
  // the 85 presses reach 0 and five more are spent at the stop.
  for (int i = 0; i < 35; ++i) {
    press(kUp);
  }
  EXPECT_EQ(control().getWallLength(), 80);
  step();
  expectText("80", 39, 12, kWhite);
  for (int i = 0; i < 85; ++i) {
    press(kDown);
  }
  EXPECT_EQ(control().getWallLength(), 0);
  step();
  expectText("0", 40, 12, kWhite);
  // "80" filled columns 39 and 40, while "0" stands in column 40 alone. Reading five cells from
  // column 38 shows that the old 8 is gone.
  EXPECT_EQ(textAt(38, 12, 5), "  0  ") << "a single digit, no padding";
  // A single up gives 1 at once, so the presses made beyond the lower stop were dropped and not
  // stored up.
  press(kUp);
  EXPECT_EQ(control().getWallLength(), 1);
}

TEST_F(MatchControl, SpaceDuringTheEndCountdownIsIgnored) {
  start();
  reach(GAME);
  crash({kRed});
  ASSERT_TRUE(control().isMatchEnding());
  step(10);
  EXPECT_EQ(handle(kSpace), 1) << "the key is consumed all the same";
  EXPECT_EQ(state(), GAME);
  // With the ten steps before the space this makes 32, the last step still in the match. The next
  // one is the 33rd, the same length as a countdown without any key.
  step(22);
  EXPECT_EQ(state(), GAME);
  step();
  EXPECT_EQ(state(), GAME_OVER) << "the countdown ran on undisturbed";
}

TEST_F(MatchControl, ScreenErrorIgnoresEveryKeyButQuit) {
  start(kThinColumns, kThinRows);
  ASSERT_EQ(state(), SCREEN_ERROR);
  // Each digit is sent once, with no second stroke to undo it, so a toggle that got through would
  // still show in the flags below.
  for (int key : std::vector<int>{kSpace, '1', '2', '3', '4', kUp, kDown, 'p', 'x'}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(handle(key), 0);
    step();
  }
  EXPECT_EQ(state(), SCREEN_ERROR);
  EXPECT_TRUE(control().isPlayer1Enabled());
  EXPECT_TRUE(control().isPlayer2Enabled());
  EXPECT_FALSE(control().isBot1Enabled());
  EXPECT_FALSE(control().isBot2Enabled());
  EXPECT_EQ(control().getWallLength(), 50);
  expectText("use ctrl + c to exit", kThinColumns / 2 - 10, kThinRows / 2 + 4, kWhite);
  // Nine keys, nine lines: the handler logs a key before it decides to ignore it.
  EXPECT_EQ(harness::countLogLines("MenuControl::eventHandler", "Got Keyboard Event"), 9);
}

TEST_F(MatchControl, ADigitPressedDuringAMatchTakesEffectAtTheNextMatch) {
  start();
  reach(GAME);
  press('3');
  press('1');
  // Bot 1 is now on and player 1 off, but the running match keeps its two player bikes. The next
  // match is built from the new flags: one computer bike, and red as the only player bike.
  step();
  EXPECT_EQ(countOf("bikeai"), 0);
  EXPECT_EQ(countOf("bikeplayer"), 2);
  play({kSpace});
  press(kSpace);
  ASSERT_EQ(state(), GAME);
  EXPECT_EQ(countOf("bikeai"), 1);
  ASSERT_EQ(countOf("bikeplayer"), 1);
  EXPECT_EQ(bikeOfColor(kRed)->getType(), "bikeplayer");
}

// Grown in the menu to a shape that no arena fits: space brings the size error, as it
// would have shown at start-up, and no match.
TEST_F(MatchControl, TerminalGrownPastTheLargestArenaGetsTheSizeErrorInsteadOfAMatch) {
  start();
  reach(MENU);
  resize(kThinColumns, kThinRows);
  step();
  expectText("press SPACE to play", kThinColumns / 2 - 9, kThinRows - 1, kWhite);
  press(kSpace);
  EXPECT_EQ(state(), SCREEN_ERROR);
  EXPECT_TRUE(bikes().empty());
  EXPECT_EQ(countOf("wall"), 0);
  EXPECT_EQ(harness::countLogLines("MenuControl::changeState", "State is now GAME"), 0);
  step();
  expectText("ERROR: Screen Size is too big. Please reduce the terminal window size and try again",
             kThinColumns / 2 - 41, kThinRows / 2, kWhite);
  expectText("use ctrl + c to exit", kThinColumns / 2 - 10, kThinRows / 2 + 4, kWhite);
  EXPECT_EQ(handle(kSpace), 0);
  resize(80, 24);
  step();
  EXPECT_EQ(state(), TITLE) << "the size error gives way once the terminal is small enough";
}

// The title, the menu and the game-over screen are laid out on the terminal as it is.
TEST_F(MatchControl, ScreensFollowTheTerminalWhenItIsResized) {
  start();
  resize(60, 20);
  step();
  // Centring uses integer halves of the current size. The prompt has 38 characters, so on 60 x 20
  // it starts at column 60 / 2 - 19 = 11, on row 20 / 2 + 5 = 15.
  expectText("Press SPACE to start, CTRL + C to exit", 11, 15, kWhite);
  const std::vector<Object*> art = objectsOfType("bikeart");
  ASSERT_EQ(art.size(), 1U);
  EXPECT_EQ(art[0]->getPosition().getX(), 30);
  EXPECT_EQ(art[0]->getPosition().getY(), 5);

  play({kSpace});
  ASSERT_EQ(state(), MENU);
  // The right-hand labels start 15 columns from the edge, 60 - 15 = 45. Both computer bikes are
  // off, so the lines under their names blink and are left out of this table.
  const screen::PlacedText menu[] = {
      {"Player1", 2, 4, kGreen},
      {"ENABLED", 2, 5, kWhite},
      {"Player2", 45, 15, kRed},
      {"ENABLED", 45, 16, kWhite},
      {"Bot1", 2, 15, kBlue},
      {"Bot2", 45, 4, kYellow},
      {"press SPACE to play", 21, 17, kWhite},
      {"Use Arrow Keys to set Wall Length", 14, 13, kWhite},
      {"Set Wall Length to 0 for endless walls", 11, 14, kWhite},
      {"Wall Length", 25, 9, kWhite},
      {"50", 29, 10, kWhite},
  };
  for (const screen::PlacedText& t : menu) {
    expectText(t.text, t.x, t.y, t.color);
  }

  press(kSpace);
  ASSERT_EQ(state(), GAME);
  // The terminal grows during the match, so the game-over texts must be centred on 70 x 22 and not
  // on the 60 x 20 the match began with: GAME OVER starts at 35 - 4 = 31.
  resize(70, 22);
  crash({kRed});
  step(33);
  ASSERT_EQ(state(), GAME_OVER);
  expectText("GAME OVER", 31, 11, kWhite);
  expectText("Player 1 WINS!", 28, 13, kGreen);
  expectText("press SPACE to continue", 24, 15, kWhite);
}

// --- pause ------------------------------------------------------------------------------

struct PauseCase {
  const char* name;
  // Pressed once in the menu, before the first of the two matches. The choices last into the
  // second match, and pressing the digits again would switch the bikes back off.
  std::vector<int> menuKeys;
  std::vector<std::pair<int, int>> steering;  // (step of the match, key) pressed before that step
  int pauseAt;  // steps of the match before p
  int pausedSteps;
  int steps;  // steps of the match compared
};

// GoogleTest finds this overload by argument lookup and prints the case's name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const PauseCase& c, std::ostream* out) { *out << c.name; }

class PauseAndResume : public MatchControl, public testing::WithParamInterface<PauseCase> {
 protected:
  // Plays a match from the menu with the computer bikes' chances drawn afresh, and keeps
  // the picture after every step that is not paused.
  std::vector<std::vector<std::string>> playMatch(bool pausing) {
    const PauseCase& c = GetParam();
    // Reseeding comes before the space that starts the match, so both matches draw from the same
    // random sequence from their first moment on.
    srandom(1);
    press(kSpace);
    // EXPECT and not ASSERT, because GoogleTest's fatal assertions can only be used in functions
    // that return void.
    EXPECT_EQ(state(), GAME);
    std::vector<std::vector<std::string>> pictures;
    for (int i = 0; i < c.steps; ++i) {
      for (const auto& key : c.steering) {
        if (key.first == i) {
          press(key.second);
        }
      }
      // With pauseAt 5, steps 0 to 4 have run when p is pressed. Steering keys due at the same
      // step are sent first, so they count as pressed before the pause.
      if (pausing && i == c.pauseAt) {
        press('p');
        EXPECT_TRUE(control().isPaused());
        const std::vector<std::string> still = matchPicture();
        for (int k = 0; k < c.pausedSteps; ++k) {
          // The bikes ignore their keys.
          press({kUp, kDown, 260, 'w', 'a', 's'});
          step();
          EXPECT_EQ(matchPicture(), still) << "paused step " << k;
        }
        press('p');
        EXPECT_FALSE(control().isPaused());
      }
      step();
      // Paused steps are not recorded, so both runs return exactly c.steps pictures and can be
      // compared index by index.
      pictures.push_back(matchPicture());
    }
    return pictures;
  }
  void backToTheMenu() {
    // Space is ignored during the end countdown, so that has to run out first. A match still
    // running is left with one space, while the game-over screen needs two, by way of the title.
    while (state() == GAME && control().isMatchEnding()) {
      step();
    }
    if (state() == GAME) {
      press(kSpace);
    }
    if (state() == GAME_OVER) {
      press({kSpace, kSpace});
    }
    step();
    ASSERT_EQ(state(), MENU);
    ASSERT_TRUE(bikes().empty());
  }
};

// The same match twice, with the computer bikes' chances the same: once straight through,
// once paused for a while. Paused, nothing changes; afterwards every step shows what the
// step with the same number of unpaused steps before it showed the first time.
TEST_P(PauseAndResume, NothingMovesWhilePausedAndTheMatchGoesOnAsIfItHadNeverStopped) {
  start();
  reach(MENU);
  press(GetParam().menuKeys);
  const std::vector<std::vector<std::string>> straight = playMatch(false);
  backToTheMenu();
  const std::vector<std::vector<std::string>> paused = playMatch(true);
  ASSERT_EQ(paused.size(), straight.size());
  for (std::size_t i = 0; i < straight.size(); ++i) {
    // ASSERT stops at the first differing step. Once two matches have parted, the later pictures
    // would only repeat the failure.
    ASSERT_EQ(paused[i], straight[i]) << "step " << i << " of the match";
  }
  EXPECT_EQ(harness::countLogLines("MenuControl::pause", "Match paused"), 1);
  EXPECT_EQ(harness::countLogLines("MenuControl::resume", "Match resumed"), 1);
}

// Player 2 turns up, and later player 1 down, so that bikes ride along columns, a cell
// every second step: pausing on either step of such a pair resumes in step. Player 2
// turning down runs into the border at once and starts the end countdown.
INSTANTIATE_TEST_SUITE_P(
    Moments, PauseAndResume,
    testing::Values(
        PauseCase{"FourBikesEarly", {'3', '4'}, {{3, 'w'}, {10, kDown}}, 5, 20, 60},
        PauseCase{"FourBikesOnTheFirstStepOfAColumnCell", {'3', '4'}, {{3, 'w'}, {10, kDown}}, 12, 7, 60},
        PauseCase{"FourBikesOnTheSecondStepOfAColumnCell", {'3', '4'}, {{3, 'w'}, {10, kDown}}, 13, 7, 60},
        PauseCase{"DuringTheEndCountdown", {}, {{1, 's'}}, 20, 40, 60}),
    [](const testing::TestParamInfo<PauseCase>& info) { return std::string(info.param.name); });

// --- quit -------------------------------------------------------------------------------

struct QuitCase {
  const char* name;
  State screen;
  int key;
  bool paused;
  bool ends;
};

void PrintTo(const QuitCase& c, std::ostream* out) { *out << c.name; }

class QuitKey : public MatchControl, public testing::WithParamInterface<QuitCase> {};

// The key comes through curses' own input queue into the real loop, which ends with the
// step that read it: the log says so, and nothing else changed.
TEST_P(QuitKey, EndsTheLoopOnEveryScreenButInAMatch) {
  const QuitCase& c = GetParam();
  if (c.screen == SCREEN_ERROR) {
    start(kThinColumns, kThinRows);
  } else {
    start();
  }
  reach(c.screen);
  if (c.paused) {
    press('p');
  }
  // Counts the steps of the loop and ends it after 40, which is needed for the match cases, where
  // the quit key does not.
  StepLimit* const limit = new StepLimit(40);
  GameManager& game = GameManager::getInstance();
  game.setTiming(standingClock, noSleep);
  ASSERT_TRUE(harness::queueKey(c.key));
  game.run(FRAME_TIME_MS);

  EXPECT_EQ(state(), c.screen);
  EXPECT_EQ(control().isPaused(), c.paused);
  // The log holds the key's number and not its letter, so for q the text ends in 113. The p of the
  // paused case was sent by press before the loop ran.
  EXPECT_EQ(harness::countLogLines("InputManager::getInput()", "key pressed --------- " + std::to_string(c.key)), 1);
  if (c.ends) {
    EXPECT_EQ(limit->steps, 1);
    EXPECT_EQ(harness::countLogLines("MenuControl::eventHandler", "Quit"), 1);
    EXPECT_EQ(harness::countLogLines("GameManager::run()", "Run step 1"), 0);
  } else {
    EXPECT_EQ(limit->steps, 40) << "the match ran on";
    EXPECT_EQ(harness::countLogLines("MenuControl::eventHandler", "Quit"), 0);
    EXPECT_EQ(bikes().size(), 2U);
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, QuitKey,
                         testing::Values(QuitCase{"Title", TITLE, 'q', false, true},
                                         QuitCase{"MenuUpperCase", MENU, 'Q', false, true},
                                         QuitCase{"GameOver", GAME_OVER, 'q', false, true},
                                         QuitCase{"SizeError", SCREEN_ERROR, 'q', false, true},
                                         QuitCase{"Match", GAME, 'q', false, false},
                                         QuitCase{"MatchUpperCase", GAME, 'Q', false, false},
                                         QuitCase{"PausedMatch", GAME, 'q', true, false}),
                         [](const testing::TestParamInfo<QuitCase>& info) { return std::string(info.param.name); });

// --- the size error gives way -------------------------------------------------------------

// 6000 x 9 still has no arena of its shape (its largest within 4999 cells is 1333 x 2);
// 71 x 70 is played whole.
TEST_F(MatchControl, SizeErrorGivesWayToTheTitleOnceTheTerminalHasAnArena) {
  start(kThinColumns, kThinRows);
  ASSERT_EQ(state(), SCREEN_ERROR);
  step();
  resize(6000, 9);
  step();
  EXPECT_EQ(state(), SCREEN_ERROR) << "still no arena";
  // 6000 / 2 - 10 = 2990 and 9 / 2 + 4 = 8, which is the last row of this terminal.
  expectText("use ctrl + c to exit", 2990, 8, kWhite);

  resize(71, 70);
  step();
  ASSERT_EQ(state(), TITLE);
  // One line comes from the return to the title and one from before it. The resize to 6000 x 9
  // added none, as the state did not change.
  EXPECT_EQ(harness::countLogLines("MenuControl::changeState", "State is now UNKNOWN"), 2);
  step();
  const std::vector<Object*> art = objectsOfType("bikeart");
  ASSERT_EQ(art.size(), 1U) << "the title picture of a start, and no other";
  EXPECT_EQ(art[0]->getPosition().getX(), 35);
  EXPECT_EQ(art[0]->getPosition().getY(), 30);
  expectText("Press SPACE to start, CTRL + C to exit", 16, 40, kWhite);
  expectText(screen::kTitleKeys.text, 5, 42, kWhite);
  expectText("QUAZOR", 32, 30, screen::kCyan);
  // The total over the whole screen shows that nothing of the error message is left beside the
  // three texts.
  EXPECT_EQ(nonBlankCells(), nonBlank("Press SPACE to start, CTRL + C to exit") + nonBlank(screen::kTitleKeys.text) +
                                 nonBlank("QUAZOR"));
  press(kSpace);
  EXPECT_EQ(state(), MENU);
}

class PartLayout : public MatchControl, public testing::WithParamInterface<std::pair<int, int>> {};

// From 80 x 24 up, every text stands where it always has: the labels in their corners,
// the wall length in the middle with its hints below, the prompts in their rows; the
// key line two rows below the title's prompt, the score from two rows below the
// game-over prompt.
TEST_P(PartLayout, FromEightyByTwentyFourUpEveryTextKeepsItsPlace) {
  const int w = GetParam().first;
  const int h = GetParam().second;
  start(w, h);
  step();
  expectText("Press SPACE to start, CTRL + C to exit", w / 2 - 19, h / 2 + 5, kWhite);
  expectText(screen::kTitleKeys.text, w / 2 - 30, h / 2 + 7, kWhite);

  // Both computer bikes are switched on so that all four status lines read ENABLED and stand
  // still. They are switched off again before the match, which leaves green as the winner once red
  // crashes.
  play({kSpace, '3', '4'});
  const screen::PlacedText menu[] = {
      {"Player1", 2, 4, kGreen},
      {"ENABLED", 2, 5, kWhite},
      {"Player2", w - 15, h - 5, kRed},
      {"ENABLED", w - 15, h - 4, kWhite},
      {"Bot1", 2, h - 5, kBlue},
      {"ENABLED", 2, h - 4, kWhite},
      {"Bot2", w - 15, 4, kYellow},
      {"ENABLED", w - 15, 5, kWhite},
      {"press SPACE to play", w / 2 - 9, h / 2 + 7, kWhite},
      {"Use Arrow Keys to set Wall Length", w / 2 - 16, h / 2 + 3, kWhite},
      {"Set Wall Length to 0 for endless walls", w / 2 - 19, h / 2 + 4, kWhite},
      {"Wall Length", w / 2 - 5, h / 2 - 1, kWhite},
      {"50", w / 2 - 1, h / 2, kWhite},
  };
  for (const screen::PlacedText& t : menu) {
    expectText(t.text, t.x, t.y, t.color);
  }

  press({'3', '4', kSpace});
  crash({kRed});
  step(33);
  ASSERT_EQ(state(), GAME_OVER);
  expectText("GAME OVER", w / 2 - 4, h / 2, kWhite);
  expectText("Player 1 WINS!", w / 2 - 7, h / 2 + 2, kGreen);
  expectText("press SPACE to continue", w / 2 - 11, h / 2 + 4, kWhite);
  for (int i = 0; i < 5; ++i) {
    // On 80 x 24 the five names fill rows 18 to 22, so the list ends one row above the bottom.
    expectText(screen::kScoreNames[i], w / 2 - 5, h / 2 + 6 + i, screen::kScoreColors[i]);
  }
}

// The odd sizes pin down the rounding: on 81 x 25 the title prompt still starts at column 40 - 19
// = 21, while the right-hand labels move on to 81 - 15 = 66.
INSTANTIATE_TEST_SUITE_P(Sizes, PartLayout,
                         testing::Values(std::make_pair(80, 24), std::make_pair(81, 25), std::make_pair(99, 50),
                                         std::make_pair(200, 24), std::make_pair(80, 62)),
                         [](const testing::TestParamInfo<std::pair<int, int>>& info) {
                           return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
                         });


}  // namespace
