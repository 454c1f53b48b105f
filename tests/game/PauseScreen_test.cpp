#include "MatchControl.h"

namespace {

TEST_F(MatchControl, PausedMatchStaysOnScreenUnderItsMessageAndSpaceStillLeavesIt) {
  start();
  reach(GAME);
  step(10);
  const std::vector<std::string> arena = harness::bufferRows();
  press('P');
  ASSERT_TRUE(control().isPaused());
  press('1');
  EXPECT_FALSE(control().isPlayer1Enabled()) << "the digits still choose for the next match";
  press('1');
  step(3);
  expectText(" PAUSED ", 36, 11, kWhite);
  expectText(" press p to go on ", 31, 13, kWhite);
  const std::vector<std::string> shown = harness::bufferRows();
  for (std::size_t y = 0; y < arena.size(); ++y) {
    if (y != 11 && y != 13) {
      EXPECT_EQ(shown[y], arena[y]) << "row " << y;
    }
  }
  EXPECT_EQ(shown[11].substr(0, 36), arena[11].substr(0, 36));
  EXPECT_EQ(shown[13].substr(0, 31), arena[13].substr(0, 31));

  press(kSpace);
  EXPECT_EQ(state(), MENU);
  EXPECT_FALSE(control().isPaused());
  step();
  EXPECT_TRUE(bikes().empty());
  EXPECT_EQ(countOf("wall"), 0);
  step(40);
  EXPECT_EQ(state(), MENU) << "an abandoned paused match has no game-over screen";
  expectText("press SPACE to play", 31, 19, kWhite);
}

// With keys of the settings, m pauses and goes on (and M, as P does), the old p does
// nothing, and the message names m.
TEST_F(MatchControl, ThePauseKeyOfTheSettingsPausesAndIsNamedOnThePauseScreen) {
  start();
  harness::writeFile("config/quazor/settings", "pause = m\n");
  SettingsFile settings(harness::workDir() + "/config/quazor/settings");
  settings.load();
  ASSERT_TRUE(settings.faults().empty());
  control().setSettingsFile(settings);
  reach(GAME);
  step(5);
  press('p');
  EXPECT_FALSE(control().isPaused());
  press('M');
  ASSERT_TRUE(control().isPaused());
  step();
  expectText(" press m to go on ", 31, 13, kWhite);
  press('m');
  EXPECT_FALSE(control().isPaused());
}

// In the game loop a resize comes as a key after the step event: the controller, first
// to hear keys, stops the match before the update moves anything. A resize that nobody
// reported is caught by the next step, before its update too.
TEST_F(MatchControl, AMatchPausesWhileTheTerminalIsSmallerThanItsLayoutAndGoesOnWithPOnceItFits) {
  start();
  reach(MENU);
  press({'3', '4'});
  press(kSpace);
  step(5);
  const std::vector<std::string> still = matchPicture();

  resize(60, 18);
  press(kResize);
  EXPECT_TRUE(control().isPaused());
  step();
  EXPECT_EQ(matchPicture(), still);
  expectText(" PAUSED ", 26, 8, kWhite);
  expectText(" the window is too small for this match ", 10, 10, kWhite);
  expectText(" make it at least 80 x 24 ", 17, 11, kWhite);
  EXPECT_EQ(harness::countLogLines("MenuControl::pause", "Match paused: the terminal is smaller than the match"), 1);

  press('p');
  step();
  EXPECT_TRUE(control().isPaused()) << "p cannot resume a match that does not fit";
  resize(80, 23);
  step();
  EXPECT_TRUE(control().isPaused());
  expectText(" make it at least 80 x 24 ", 27, 13, kWhite);

  resize(100, 30);
  step();
  EXPECT_TRUE(control().isPaused()) << "only p resumes";
  expectText(" PAUSED ", 36, 11, kWhite);
  expectText(" press p to go on ", 31, 13, kWhite);
  EXPECT_EQ(matchPicture(), still);
  press('p');
  step();
  EXPECT_FALSE(control().isPaused());
  EXPECT_NE(matchPicture(), still);
  step(5);
  EXPECT_FALSE(control().isPaused()) << "a terminal larger than the match is no reason to stop";

  resize(79, 24);
  step();
  EXPECT_TRUE(control().isPaused());
  const std::vector<std::string> again = matchPicture();
  step(3);
  EXPECT_EQ(matchPicture(), again);
  EXPECT_EQ(harness::countLogLines("MenuControl::pause", "Match paused: the terminal is smaller than the match"), 2);
}

// On 200 x 50 the arena is 140 x 35 from (30, 7): the message stands over its middle.
// A terminal that cuts the arena off, by a single column, pauses the match and asks for
// the size that shows the arena whole: 170 x 42, the arena's far corner and one more.
TEST_F(MatchControl, OnAMaximisedTerminalThePauseStandsOverTheArenaAndAsksForTheSizeThatShowsItWhole) {
  start(200, 50);
  reach(GAME);
  step(3);
  press('p');
  step();
  expectText(" PAUSED ", 96, 23, kWhite);
  expectText(" press p to go on ", 91, 25, kWhite);
  press('p');
  ASSERT_FALSE(control().isPaused());

  resize(169, 42);
  step();
  ASSERT_TRUE(control().isPaused());
  EXPECT_FALSE(control().matchFits());
  expectText(" PAUSED ", 95, 23, kWhite);
  expectText(" make it at least 170 x 42 ", 86, 26, kWhite);
  press('p');
  EXPECT_TRUE(control().isPaused()) << "p does not go on while the arena is cut off";

  resize(170, 42);
  step();
  EXPECT_TRUE(control().matchFits());
  press('p');
  EXPECT_FALSE(control().isPaused());
  step();
  EXPECT_EQ(state(), GAME);
}

}  // namespace
