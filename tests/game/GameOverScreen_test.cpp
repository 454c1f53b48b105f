#include "MatchControl.h"

namespace {

// --- the score of the run ----------------------------------------------------------------

struct Played {
  std::vector<int> menuKeys;
  std::vector<int> crashed;  // destroyed in one update
  bool abandoned = false;  // left with space afterwards
};

struct ScoreCase {
  const char* name;
  std::vector<Played> matches;  // the last one ends on the game-over screen
  std::vector<int> counts;  // Player1, Player2, Bot1, Bot2, draws
};

void PrintTo(const ScoreCase& c, std::ostream* out) { *out << c.name; }

class RunScore : public MatchControl, public testing::WithParamInterface<ScoreCase> {};

TEST_P(RunScore, CountsTheWinsOfEachBikeAndTheDrawsOfFinishedMatches) {
  const ScoreCase& c = GetParam();
  start();
  reach(MENU);
  int finished = 0;
  for (std::size_t m = 0; m < c.matches.size(); ++m) {
    SCOPED_TRACE("match " + std::to_string(m + 1));
    const Played& match = c.matches[m];
    press(match.menuKeys);
    press(kSpace);
    ASSERT_EQ(state(), GAME);
    step(3);
    if (!match.crashed.empty()) {
      crash(match.crashed);
    }
    const Score& score = control().getScore();
    const int counted = score.getWins(Participant::PLAYER1) + score.getWins(Participant::PLAYER2) +
                        score.getWins(Participant::BOT1) + score.getWins(Participant::BOT2) + score.getDraws();
    EXPECT_EQ(counted, finished) << "a match counts once its game-over screen comes";
    if (match.abandoned) {
      play({kSpace});
      ASSERT_EQ(state(), MENU);
      continue;
    }
    step(33);
    ASSERT_EQ(state(), GAME_OVER);
    ++finished;
    if (m + 1 < c.matches.size()) {
      play({kSpace, kSpace});
      ASSERT_EQ(state(), MENU);
    }
  }
  ASSERT_EQ(state(), GAME_OVER);
  const int scoreCells = expectScore(c.counts);
  EXPECT_EQ(nonBlankCells(), nonBlank("GAME OVER") + nonBlank(control().getWinnerText()) +
                                 nonBlank("press SPACE to continue") + scoreCells);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, RunScore,
    testing::Values(
        // The digits' choices stay for later matches: the last two are the computer
        // bikes' alone.
        ScoreCase{"EveryWinCountsForItsOwnBike",
                  {{{}, {kRed}}, {{}, {kGreen}}, {{'1', '2', '3', '4'}, {kBlue}}, {{}, {kYellow}}},
                  {1, 1, 1, 1, 0}},
        ScoreCase{"AbandonedMatchesCountForNobody",
                  {{{}, {}, true}, {{}, {kGreen, kRed}}, {{'3'}, {kGreen}, true}, {{}, {kRed, kGreen}}},
                  {0, 0, 1, 0, 1}},
        ScoreCase{"AMatchOfOneBikeEndsInADraw", {{{'2'}, {kGreen}}, {{}, {kGreen}}}, {0, 0, 0, 0, 2}},
        ScoreCase{"TenWinsWidenTheCountColumn",
                  {{{}, {kRed}}, {{}, {kRed}}, {{}, {kRed}}, {{}, {kRed}}, {{}, {kRed}}, {{}, {kRed}}, {{}, {kRed}},
                   {{}, {kRed}}, {{}, {kRed}}, {{}, {kRed}}, {{}, {kGreen}}},
                  {10, 1, 0, 0, 0}}),
    [](const testing::TestParamInfo<ScoreCase>& info) { return std::string(info.param.name); });

// --- layouts on every size -----------------------------------------------------------------

class GameOverLayout : public ScreenLayoutCheck {};

TEST_P(GameOverLayout, NoTextCoversAnotherAndThePromptStandsWhole) { checkLayout(); }

INSTANTIATE_TEST_SUITE_P(
    Sizes, GameOverLayout,
    testing::Values(LayoutCase{GAME_OVER, 80, 24, kGameOverTexts}, LayoutCase{GAME_OVER, 60, 21, kGameOverTexts},
                    LayoutCase{GAME_OVER, 80, 20, kGameOverTexts},
                    LayoutCase{GAME_OVER, 80, 16, {"GAME OVER", "Player 1 WINS!", "Player1   1", "Player2   0"}},
                    LayoutCase{GAME_OVER, 80, 8, {"GAME OVER", "Player 1 WINS!"}},
                    LayoutCase{GAME_OVER, 40, 8, {"GAME OVER", "Player 1 WINS!"}},
                    LayoutCase{GAME_OVER, 40, 6, {"GAME OVER", "Player 1 WINS!"}},
                    LayoutCase{GAME_OVER, 40, 3, {"GAME OVER", "Player 1 WINS!"}},
                    LayoutCase{GAME_OVER, 40, 2, {"Player 1 WINS!"}}, LayoutCase{GAME_OVER, 20, 10, {"GAME OVER"}},
                    LayoutCase{GAME_OVER, 1, 1, {}}),
    layoutCaseName);

}  // namespace
