#include "MatchControl.h"

namespace {

// --- the end of a match -----------------------------------------------------------------

struct MatchCase {
  const char* name;
  std::vector<int> menuKeys;  // pressed in the menu before the match
  std::vector<int> crashed;  // colours destroyed in one update, in this order
  std::string banner;
  int bannerColor;
  int bannerColumn;
  int scored;  // the row of the score that counts the match: Player1, Player2, Bot1, Bot2, draws
};

void PrintTo(const MatchCase& c, std::ostream* out) { *out << c.name; }

class MatchEnd : public MatchControl, public testing::WithParamInterface<MatchCase> {};

TEST_P(MatchEnd, DecidesTheBannerAndShowsItThirtyThreeStepsLater) {
  const MatchCase& c = GetParam();
  start();
  reach(MENU);
  press(c.menuKeys);
  press(kSpace);
  ASSERT_EQ(state(), GAME);
  const std::size_t riders = bikes().size();

  crash(c.crashed);
  EXPECT_TRUE(control().isMatchEnding());
  EXPECT_EQ(control().getWinnerText(), c.banner);
  EXPECT_EQ(control().getWinnerColor(), c.bannerColor);
  EXPECT_EQ(harness::countLogLines("MenuControl::eventHandler", "Got EVENT_BIKE_DESTROY"),
            static_cast<int>(c.crashed.size()));

  step(32);
  EXPECT_EQ(state(), GAME) << "the countdown runs";
  EXPECT_EQ(bikes().size(), riders - c.crashed.size()) << "a survivor rides on";
  step();
  ASSERT_EQ(state(), GAME_OVER);
  EXPECT_TRUE(bikes().empty()) << "the survivor is removed with the arena";
  EXPECT_EQ(countOf("wall"), 0);

  expectText("GAME OVER", 36, 12, kWhite);
  expectText(c.banner, c.bannerColumn, 14, c.bannerColor);
  expectText("press SPACE to continue", 29, 16, kWhite);
  std::vector<int> counts(5, 0);
  counts[static_cast<std::size_t>(c.scored)] = 1;
  const int scoreCells = expectScore(counts);
  EXPECT_EQ(nonBlankCells(),
            nonBlank("GAME OVER") + nonBlank(c.banner) + nonBlank("press SPACE to continue") + scoreCells);
}

constexpr int kPlayer1Row = 0;
constexpr int kPlayer2Row = 1;
constexpr int kBot1Row = 2;
constexpr int kBot2Row = 3;
constexpr int kDrawsRow = 4;

// A computer bike's win counts for that bike, though the banner names neither.
const MatchCase kMatchCases[] = {
    {"Player2Crashes", {}, {kRed}, "Player 1 WINS!", kGreen, 33, kPlayer1Row},
    {"Player1Crashes", {}, {kGreen}, "Player 2 WINS!", kRed, 33, kPlayer2Row},
    {"TwoComputerBikesAlone", {'1', '2', '3', '4'}, {kBlue}, "AI WINS", kWhite, 37, kBot2Row},
    {"ComputerBikeOutlivesBothPlayers", {'3'}, {kRed, kGreen}, "AI WINS", kWhite, 37, kBot1Row},
    {"Player1AgainstTheYellowComputerBike", {'2', '4'}, {kYellow}, "Player 1 WINS!", kGreen, 33, kPlayer1Row},
    {"TwoOfThreeInOneUpdateLeaveTheComputerBike", {'3'}, {kGreen, kRed}, "AI WINS", kWhite, 37, kBot1Row},
    // The bikes that go in the update of the deciding crash are all gone when it ends:
    // none of them is named, whatever the order in which the world deletes them.
    {"LastTwoInOneUpdatePlayer1First", {}, {kGreen, kRed}, "", kWhite, 40, kDrawsRow},
    {"LastTwoInOneUpdatePlayer2First", {}, {kRed, kGreen}, "", kWhite, 40, kDrawsRow},
    {"LastTwoInOneUpdateComputerBikeLast", {'2', '3'}, {kGreen, kBlue}, "", kWhite, 40, kDrawsRow},
    {"LastTwoComputerBikesInOneUpdate", {'1', '2', '3', '4'}, {kYellow, kBlue}, "", kWhite, 40, kDrawsRow},
    {"AllFourInOneUpdate", {'3', '4'}, {kBlue, kGreen, kYellow, kRed}, "", kWhite, 40, kDrawsRow},
};

INSTANTIATE_TEST_SUITE_P(Outcomes, MatchEnd, testing::ValuesIn(kMatchCases),
                         [](const testing::TestParamInfo<MatchCase>& info) { return std::string(info.param.name); });

TEST_F(MatchControl, NoBannerWhileMoreThanOneBikeIsLeft) {
  start();
  reach(MENU);
  press({'3', '4'});
  press(kSpace);
  crash({kGreen});
  crash({kYellow});
  EXPECT_FALSE(control().isMatchEnding());
  step(40);
  EXPECT_EQ(state(), GAME) << "two bikes are still riding";
}

// The survivor crashes the given number of steps after the deciding crash: in the very
// next update, halfway through the countdown, or in its last update.
class SurvivorCrash : public MatchControl, public testing::WithParamInterface<int> {};

TEST_P(SurvivorCrash, DuringTheCountdownChangesNeitherBannerNorTiming) {
  const int later = GetParam();
  start();
  reach(GAME);
  crash({kRed});
  step(later - 1);
  crash({kGreen});
  EXPECT_TRUE(bikes().empty());
  EXPECT_EQ(control().getWinnerText(), "Player 1 WINS!");
  EXPECT_EQ(control().getWinnerColor(), kGreen);
  step(32 - later);
  EXPECT_EQ(state(), GAME);
  step();
  EXPECT_EQ(state(), GAME_OVER);
  expectText("Player 1 WINS!", 33, 14, kGreen);
}

INSTANTIATE_TEST_SUITE_P(StepsAfterTheDecidingCrash, SurvivorCrash, testing::Values(1, 10, 32),
                         [](const testing::TestParamInfo<int>& info) { return std::to_string(info.param); });

// On nine rows the players ride at each other along one row until they meet. Who moves
// into whom depends only on the gap between them, and both bikes are destroyed either
// way.
class HeadOn : public MatchControl, public testing::WithParamInterface<int> {};

TEST_P(HeadOn, PlayersWhoMeetAreBothGoneAndTheGameOverScreenNamesNobody) {
  const int columns = GetParam();
  start(columns, 9);
  reach(GAME);
  Bike* const player1 = bikeOfColor(kGreen);
  Bike* const player2 = bikeOfColor(kRed);
  ASSERT_NE(player1, nullptr);
  ASSERT_NE(player2, nullptr);
  ASSERT_EQ(player1->getPosition().getY(), 4);
  ASSERT_EQ(player2->getPosition().getY(), 4);
  int steps = 0;
  while (!control().isMatchEnding() && steps < columns) {
    step();
    ++steps;
  }
  ASSERT_TRUE(control().isMatchEnding()) << "the players never met";
  EXPECT_TRUE(bikes().empty()) << "both bikes are destroyed in the same update";
  EXPECT_EQ(harness::countLogLines("MenuControl::eventHandler", "Got EVENT_BIKE_DESTROY"), 2);
  EXPECT_EQ(control().getWinnerText(), "");
  step(32);
  EXPECT_EQ(state(), GAME);
  step();
  ASSERT_EQ(state(), GAME_OVER);
  // The texts move up to make room for the score below the prompt, in two columns.
  expectText("GAME OVER", columns / 2 - 4, 1, kWhite);
  EXPECT_EQ(textAt(0, 3, static_cast<std::size_t>(columns)), std::string(static_cast<std::size_t>(columns), ' '));
  expectText("press SPACE to continue", columns / 2 - 11, 5, kWhite);
  const int left = columns / 2 - 12;
  expectText("Draws", left + 14, 7, kWhite);
  expectText("1", left + 24, 7, kWhite);
  int scoreCells = 0;
  for (const char* name : screen::kScoreNames) {
    scoreCells += nonBlank(name) + 1;
  }
  EXPECT_EQ(nonBlankCells(), nonBlank("GAME OVER") + nonBlank("press SPACE to continue") + scoreCells)
      << "nobody is named; the five counts of the score";
}

INSTANTIATE_TEST_SUITE_P(Widths, HeadOn, testing::Values(40, 41),
                         [](const testing::TestParamInfo<int>& info) { return std::to_string(info.param) + "x9"; });

TEST_F(MatchControl, SingleBikeMatchDoesNotShowTheWinnerOfTheMatchBefore) {
  start();
  reach(GAME_OVER);
  ASSERT_EQ(control().getWinnerText(), "Player 1 WINS!");
  play({kSpace, kSpace, '2'});
  press(kSpace);
  ASSERT_EQ(state(), GAME);
  ASSERT_EQ(bikes().size(), 1U);

  crash({kGreen});
  step(32);
  EXPECT_EQ(state(), GAME) << "the second match counts down the full 33 steps too";
  step();
  ASSERT_EQ(state(), GAME_OVER);
  EXPECT_EQ(control().getWinnerText(), "");
  EXPECT_EQ(textAt(0, 14, 80), std::string(80, ' '));
  expectText("GAME OVER", 36, 12, kWhite);
}

TEST_F(MatchControl, BikesRemovedByAnAbandonedMatchDecideNothing) {
  start();
  reach(GAME);
  step(3);
  press(kSpace);
  EXPECT_EQ(state(), MENU);
  EXPECT_EQ(bikes().size(), 2U) << "pieces go at the next update";
  step();
  EXPECT_TRUE(bikes().empty());
  EXPECT_EQ(countOf("wall"), 0);
  EXPECT_EQ(harness::countLogLines("MenuControl::eventHandler", "Got EVENT_BIKE_DESTROY"), 2);
  EXPECT_FALSE(control().isMatchEnding());
  step(40);
  EXPECT_EQ(state(), MENU) << "no game-over screen follows an abandoned match";
}

// Two Spaces that the input manager reads in one step of the real loop leave the match
// for the menu and start the next one, before the world deletes the first match's bikes
// in that step's update. Those deaths belong to the first match: the new one plays on
// with its own two bikes, and no draw is counted.
TEST_F(MatchControl, TwoSpacesReadInOneStepStartAMatchThatPlaysOn) {
  start();
  reach(GAME);
  step(3);
  StepLimit* const limit = new StepLimit(40);
  GameManager& game = GameManager::getInstance();
  game.setTiming(standingClock, noSleep);
  ASSERT_TRUE(harness::queueKey(kSpace));
  ASSERT_TRUE(harness::queueKey(kSpace));
  game.run(FRAME_TIME_MS);

  // Both keys came in the loop's first step, and the first match's bikes went then.
  const std::string space = harness::logLine("InputManager::getInput()", "key pressed --------- 32");
  const std::vector<std::string> lines = harness::logLines();
  int steps = 0;
  std::vector<int> spaceSteps;
  for (const std::string& line : lines) {
    if (line.find("GameManager::run()") != std::string::npos && line.find("Run step") != std::string::npos) {
      ++steps;
    } else if (line == space) {
      spaceSteps.push_back(steps);
    }
  }
  ASSERT_EQ(spaceSteps, std::vector<int>({1, 1})) << "both Spaces are read in the first step";
  EXPECT_EQ(harness::countLogLines("MenuControl::eventHandler", "Got EVENT_BIKE_DESTROY"), 2);

  EXPECT_EQ(limit->steps, 40);
  EXPECT_EQ(state(), GAME) << "the new match plays on";
  EXPECT_FALSE(control().isMatchEnding());
  EXPECT_EQ(bikes().size(), 2U);
  const Score& score = control().getScore();
  EXPECT_EQ(score.getDraws(), 0);
  for (const Participant participant :
       {Participant::PLAYER1, Participant::PLAYER2, Participant::BOT1, Participant::BOT2}) {
    EXPECT_EQ(score.getWins(participant), 0);
  }
  // The new bikes set out from the start cells 40 steps ago, 41 cells along their rows.
  const Bike* const player1 = bikeOfColor(kGreen);
  const Bike* const player2 = bikeOfColor(kRed);
  ASSERT_NE(player1, nullptr);
  ASSERT_NE(player2, nullptr);
  EXPECT_EQ(cellName(player1->getPosition()), "(43, 4)");
  EXPECT_EQ(cellName(player2->getPosition()), "(36, 19)");
}

}  // namespace
