/*
 * Checks what the title screen puts on the terminal: first the art object and the exact text cells
 * at the default size, then, through the shared layout check, which texts are expected as the
 * terminal gets narrower and lower.
 */
#include "MatchControl.h"

namespace {

// The art object exists right after start, but the texts are looked for only after a step. The
// prompt is 38 characters long, so centred on column 40 it starts at 40 - 19 = 21.
TEST_F(MatchControl, TitleArtIsCentredAboveThePromptAndAnimatesEverySecondStep) {
  start();
  const std::vector<Object*> art = objectsOfType("bikeart");
  ASSERT_EQ(art.size(), 1U);
  EXPECT_EQ(art[0]->getPosition().getX(), 40);
  EXPECT_EQ(art[0]->getPosition().getY(), 7);
  EXPECT_EQ(art[0]->getSpriteSlowDown(), 2);
  EXPECT_TRUE(art[0]->isCentered());
  step();
  expectText("Press SPACE to start, CTRL + C to exit", 21, 17, kWhite);
  expectText(screen::kTitleKeys.text, screen::kTitleKeys.x, screen::kTitleKeys.y, screen::kTitleKeys.color);
  EXPECT_EQ(nonBlankCells(), nonBlank("Press SPACE to start, CTRL + C to exit") + nonBlank(screen::kTitleKeys.text))
      << "without a title sprite the prompt and the keys are all there is";
}

// --- layouts on every size -----------------------------------------------------------------

class TitleLayout : public ScreenLayoutCheck {};

TEST_P(TitleLayout, NoTextCoversAnotherAndThePromptStandsWhole) { checkLayout(); }

// The sizes sit on both sides of each change: 76 and 75 columns for the name, 61 and 60 for the
// keys, which at 60 are expected as two shorter texts. At 80 columns the keys are listed for 14
// rows but no longer for 12.
INSTANTIATE_TEST_SUITE_P(
    Sizes, TitleLayout,
    // Under 76 columns the title picture would be cut: the game's name stands in for it.
    testing::Values(LayoutCase{TITLE, 80, 24, {screen::kTitleKeys.text}},
                    LayoutCase{TITLE, 76, 24, {screen::kTitleKeys.text}},
                    LayoutCase{TITLE, 75, 24, {screen::kTitleKeys.text, "QUAZOR"}},
                    LayoutCase{TITLE, 61, 18, {screen::kTitleKeys.text, "QUAZOR"}},
                    LayoutCase{TITLE, 60, 18,
                               {"Player 1: arrow keys   Player 2: w a s d", "p: pause   q: quit", "QUAZOR"}},
                    LayoutCase{TITLE, 80, 14, {screen::kTitleKeys.text}}, LayoutCase{TITLE, 80, 12, {}},
                    LayoutCase{TITLE, 80, 10, {}}, LayoutCase{TITLE, 40, 3, {"QUAZOR"}},
                    LayoutCase{TITLE, 30, 10, {"QUAZOR"}}, LayoutCase{TITLE, 1, 1, {}}),
    layoutCaseName);

}  // namespace
