#include "GameOverScreen.h"

#include <algorithm>
#include <optional>
#include <vector>

#include <brimstack/GraphicsManager.h>
#include <brimstack/Utility.h>
#include "Colors.h"
#include "MenuControl.h"
#include "Seats.h"
#include "TextLayout.h"

using namespace brimstack;

namespace {

constexpr const char* kGameOverPrompt = "press SPACE to continue";

// A participant's score row is its menu name padded to this width, a gap, its wins.
constexpr int kScoreNameWidth = 7;
constexpr const char* kScoreGap = "   ";

}  // namespace

// Where the terminal is too low, the prompt comes first, on the last row, and the banner
// and "GAME OVER" move up as far as they must; the score follows below the prompt.
void GameOverScreen::draw(const MenuControl& control) const {
  GraphicsManager& graphics = GraphicsManager::getInstance();
  const int w = control.getScreenWidth();
  const int h = control.getScreenHeight();
  TextLayout layout(w, h);
  const int promptRow = drawPrompt(layout, control, kGameOverPrompt, h / 2 + 4);
  const int bannerRow = h / 2 + 2;
  const std::string winnerText = control.getWinnerText();
  if (const std::optional<int> shift = layout.reserveMoved(
          {TextLayout::centred(w / 2, bannerRow, TextLayout::widthOf(winnerText))}, TextLayout::upward(bannerRow))) {
    // Where colours are off, the banner takes the look of the winner's bike, the
    // computer bike's too; "AI WINS" in colour stays white.
    const std::optional<Participant> winner = control.getWinner();
    const int bannerColor = !graphics.usesColor() && winner ? colors::PARTICIPANT_COLORS[static_cast<int>(*winner)]
                                                            : control.getWinnerColor();
    graphics.drawString(Position(w / 2, bannerRow + *shift), winnerText, ALIGN_CENTRE, bannerColor);
  }
  const int titleRow = h / 2;
  if (const std::optional<int> shift = layout.reserveMoved(
          {TextLayout::centred(w / 2, titleRow, TextLayout::widthOf("GAME OVER"))}, TextLayout::upward(titleRow))) {
    graphics.drawString(Position(w / 2, titleRow + *shift), "GAME OVER", ALIGN_CENTRE, colors::WHITE);
  }
  drawScore(control, layout, promptRow);
}

// One row per participant, named as the menu names it and in its colour, then the
// draws: a blank row below the prompt, or right below it where room is short; where
// even that is too little, the rows that fit.
void GameOverScreen::drawScore(const MenuControl& control, TextLayout& layout, int promptRow) {
  struct Line {
    const char* name;
    int count;
    int color;
  };
  const Score& score = control.getScore();
  const Line lines[] = {
      {Seats::nameOf(control.getSeats(), Participant::PLAYER1), score.getWins(Participant::PLAYER1), colors::GREEN},
      {Seats::nameOf(control.getSeats(), Participant::PLAYER2), score.getWins(Participant::PLAYER2), colors::RED},
      {Seats::nameOf(control.getSeats(), Participant::BOT1), score.getWins(Participant::BOT1), colors::BLUE},
      {Seats::nameOf(control.getSeats(), Participant::BOT2), score.getWins(Participant::BOT2), colors::YELLOW},
      {"Draws", score.getDraws(), colors::WHITE},
  };
  constexpr int kLines = 5;
  const Utility& utility = Utility::getInstance();
  int digits = 1;
  for (const Line& line : lines) {
    digits = std::max(digits, TextLayout::widthOf(utility.intToString(line.count)));
  }
  const int width = kScoreNameWidth + TextLayout::widthOf(kScoreGap) + digits;
  const int column = control.getScreenWidth() / 2 - width / 2;
  const auto spansFrom = [&](int first, int count) {
    std::vector<TextSpan> spans;
    for (int i = 0; i < count; ++i) {
      spans.push_back(TextLayout::fromColumn(column, first + i, width));
    }
    return spans;
  };
  int first = promptRow + 1;
  int shown = 0;
  if (layout.reserve(spansFrom(promptRow + 2, kLines))) {
    first = promptRow + 2;
    shown = kLines;
  } else if (layout.reserve(spansFrom(first, kLines))) {
    shown = kLines;
  } else {
    while (shown < kLines && layout.reserve(spansFrom(first + shown, 1))) {
      ++shown;
    }
  }
  GraphicsManager& graphics = GraphicsManager::getInstance();
  for (int i = 0; i < shown; ++i) {
    graphics.drawString(Position(column, first + i), lines[i].name, ALIGN_LEFT, lines[i].color);
    graphics.drawString(Position(column + width, first + i), utility.intToString(lines[i].count), ALIGN_RIGHT,
                        colors::WHITE);
  }
}
