/*
 * Plays runs of matches through key presses and forced crashes, then reads the game-over screen
 * back from the buffer. One suite follows the score through a run and checks it on 80 x 24, one
 * compares complete screens on two small terminals, and one puts the screen through the shared
 * layout check at many sizes. Each test drives a single controller through the MatchControl
 * fixture, so the score and the menu's choices carry over from match to match, and start() has to
 * come before any key.
 */
#include "MatchControl.h"

namespace {

// --- the score of the run ----------------------------------------------------------------

struct Played {
  // Pressed in the menu before the space that starts the match. A digit flips one bike in or out
  // and the choice holds afterwards, so an empty list repeats the line-up of the match before.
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
  // Matches whose game-over screen has come. It grows only after the check below, which therefore
  // expects the match in hand to be missing from the total even when its bikes have already
  // crashed.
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
    // One space leaves the running match for the menu. The continue skips ++finished, so the next
    // round's check fails if the abandoned match was counted.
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
  // The exact number of non-blank cells leaves no room for stray characters elsewhere. Blanks
  // inside a text do not count: GAME OVER adds 8.
  EXPECT_EQ(nonBlankCells(), nonBlank("GAME OVER") + nonBlank(control().getWinnerText()) +
                                 nonBlank("press SPACE to continue") + scoreCells);
}

// In the second case the '3' of the third match still holds in the fourth, so with red and green
// gone the blue bike is left and Bot1 gets the win. A lone green bike that crashes leaves nobody
// to win, hence the two draws. With ten wins a row is 12 wide and starts at column 34 instead of
// 35.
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

// --- the whole score on small terminals ---------------------------------------------------

struct SmallScoreCase {
  int columns;
  int rows;
  // The screen from its first row with text down to its last row.
  int top;
  std::vector<std::string> picture;
};

void PrintTo(const SmallScoreCase& c, std::ostream* out) { *out << c.columns << " x " << c.rows; }

class SmallScore : public MatchControl, public testing::WithParamInterface<SmallScoreCase> {};

// A run played on the terminal of the case with all four bikes: five draws, four wins
// of computer bike 2, three of computer bike 1, two of player 2, then player 1's. The
// game-over screen shows every count beside its own name, in two columns under the
// prompt, and the texts above stand whole.
TEST_P(SmallScore, ShowsAllFiveCountsWhole) {
  const SmallScoreCase& c = GetParam();
  start(c.columns, c.rows);
  reach(MENU);
  press({'3', '4'});
  struct Run {
    int matches;
    std::vector<int> crashed;
  };
  // Each list leaves out the bike that wins: without yellow in it, Bot2 wins four times. The five
  // totals all differ, so a count beside the wrong name shows up, and player 1's win comes last to
  // put its text on the final screen.
  const Run runs[] = {{5, {kGreen, kRed, kBlue, kYellow}},
                      {4, {kGreen, kRed, kBlue}},
                      {3, {kGreen, kRed, kYellow}},
                      {2, {kGreen, kBlue, kYellow}},
                      {1, {kRed, kBlue, kYellow}}};
  for (const Run& run : runs) {
    for (int m = 0; m < run.matches; ++m) {
      if (state() == GAME_OVER) {
        play({kSpace, kSpace});
      }
      ASSERT_EQ(state(), MENU);
      press(kSpace);
      ASSERT_EQ(bikes().size(), 4U);
      crash(run.crashed);
      step(33);
      ASSERT_EQ(state(), GAME_OVER);
    }
  }
  const Score& score = control().getScore();
  ASSERT_EQ(score.getDraws(), 5);
  ASSERT_EQ(score.getWins(Participant::PLAYER1), 1);

  const std::vector<std::string> rows = harness::bufferRows();
  ASSERT_EQ(rows.size(), static_cast<std::size_t>(c.rows));
  for (int y = 0; y < c.rows; ++y) {
    // Row y of the screen as an index into the picture; rows outside it are expected blank. On 40
    // x 12 with top 4, the eight lines cover rows 4 to 11.
    const int line = y - c.top;
    std::string expected = line >= 0 && line < static_cast<int>(c.picture.size())
                               ? c.picture[static_cast<std::size_t>(line)]
                               : std::string();
    expected.resize(static_cast<std::size_t>(c.columns), ' ');
    EXPECT_EQ(rows[static_cast<std::size_t>(y)], expected) << "row " << y;
  }
  // Each name in its colour, each count in white.
  const int last = c.top + static_cast<int>(c.picture.size()) - 1;
  // Two columns of 11 cells with 3 between them make 25. On 40 columns they start at 20 - 12 = 8,
  // the second one 14 further on.
  const int left = c.columns / 2 - 25 / 2;
  const struct {
    int name;
    int x;
    int y;
  } placed[] = {{0, left, last - 2}, {1, left, last - 1}, {2, left, last}, {3, left + 14, last - 2},
                {4, left + 14, last - 1}};
  for (const auto& p : placed) {
    expectText(screen::kScoreNames[p.name], p.x, p.y, screen::kScoreColors[p.name]);
    // The runs make each count its name's index plus one: Player1 has 1, the draws have 5. The
    // single digit stands in the last of the entry's 11 cells.
    expectText(std::to_string(p.name + 1), p.x + 10, p.y, kWhite);
  }
  expectText("Player 1 WINS!", c.columns / 2 - 7, c.top + 2, kGreen);
}

// On 12 rows the prompt's usual row, 12 / 2 + 4 = 10, would leave one row for three of score, so
// it moves up to row 8. On 18 rows it keeps row 13, and a blank row fits under it.
INSTANTIATE_TEST_SUITE_P(Sizes, SmallScore,
                         testing::Values(SmallScoreCase{40,
                                                        12,
                                                        4,
                                                        {"                GAME OVER",
                                                         "",
                                                         "             Player 1 WINS!",
                                                         "",
                                                         "         press SPACE to continue",
                                                         "        Player1   1   Bot2      4",
                                                         "        Player2   2   Draws     5",
                                                         "        Bot1      3"}},
                                         SmallScoreCase{60,
                                                        18,
                                                        9,
                                                        {"                          GAME OVER",
                                                         "",
                                                         "                       Player 1 WINS!",
                                                         "",
                                                         "                   press SPACE to continue",
                                                         "",
                                                         "                  Player1   1   Bot2      4",
                                                         "                  Player2   2   Draws     5",
                                                         "                  Bot1      3"}}),
                         [](const testing::TestParamInfo<SmallScoreCase>& info) {
                           return std::to_string(info.param.columns) + "x" + std::to_string(info.param.rows);
                         });

// --- layouts on every size -----------------------------------------------------------------

class GameOverLayout : public ScreenLayoutCheck {};

// The match is played on 80 x 24 and the terminal resized afterwards, so the screen has to
// rearrange itself.
TEST_P(GameOverLayout, NoTextCoversAnotherAndThePromptStandsWhole) { checkLayout(); }

// Heading, winner, prompt and three rows of score fill six rows without a blank, so 40 x 6 is the
// lowest size here that lists the score. On 20 columns the prompt of 23 characters is cut to its
// middle.
INSTANTIATE_TEST_SUITE_P(
    Sizes, GameOverLayout,
    testing::Values(LayoutCase{GAME_OVER, 80, 24, kGameOverTexts}, LayoutCase{GAME_OVER, 60, 21, kGameOverTexts},
                    LayoutCase{GAME_OVER, 80, 20, kGameOverTexts},
                    // Too low for the score in one column, it stands in two; lower still,
                    // the texts above it move up to make room for it.
                    LayoutCase{GAME_OVER, 80, 16, kGameOverTexts}, LayoutCase{GAME_OVER, 60, 18, kGameOverTexts},
                    LayoutCase{GAME_OVER, 40, 12, kGameOverTexts}, LayoutCase{GAME_OVER, 80, 8, kGameOverTexts},
                    LayoutCase{GAME_OVER, 40, 8, kGameOverTexts}, LayoutCase{GAME_OVER, 40, 6, kGameOverTexts},
                    LayoutCase{GAME_OVER, 40, 5, {"GAME OVER", "Player 1 WINS!"}},
                    LayoutCase{GAME_OVER, 40, 3, {"GAME OVER", "Player 1 WINS!"}},
                    LayoutCase{GAME_OVER, 40, 2, {"Player 1 WINS!"}}, LayoutCase{GAME_OVER, 20, 10, {"GAME OVER"}},
                    LayoutCase{GAME_OVER, 1, 1, {}}),
    layoutCaseName);

}  // namespace
