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

// The score of the run: one row per participant, named as the menu names it and in its
// colour, then the draws.
struct ScoreLine {
  const char* name;
  int count;
  int color;
};

constexpr int kScoreLines = 5;
// Beside each other, the first column holds this many rows and the second the rest.
constexpr int kFirstColumnLines = 3;

std::vector<ScoreLine> scoreLines(const MenuControl& control) {
  const Score& score = control.getScore();
  return {
      {Seats::nameOf(control.getSeats(), Participant::PLAYER1), score.getWins(Participant::PLAYER1), colors::GREEN},
      {Seats::nameOf(control.getSeats(), Participant::PLAYER2), score.getWins(Participant::PLAYER2), colors::RED},
      {Seats::nameOf(control.getSeats(), Participant::BOT1), score.getWins(Participant::BOT1), colors::BLUE},
      {Seats::nameOf(control.getSeats(), Participant::BOT2), score.getWins(Participant::BOT2), colors::YELLOW},
      {"Draws", score.getDraws(), colors::WHITE},
  };
}

// The width of one score row: the name padded, the gap, the widest count.
int scoreWidth(const std::vector<ScoreLine>& lines) {
  const Utility& utility = Utility::getInstance();
  int digits = 1;
  for (const ScoreLine& line : lines) {
    digits = std::max(digits, TextLayout::widthOf(utility.intToString(line.count)));
  }
  return kScoreNameWidth + TextLayout::widthOf(kScoreGap) + digits;
}

}  // namespace

// The prompt comes first, on its row or on the last row where the terminal is too low,
// and the banner and "GAME OVER" move up as far as they must. The score follows below
// the prompt: a blank row between them, or right below it, in one column or, where that
// is too long, in two columns side by side. Where the score has no room below the
// prompt, the prompt and the texts above it move up together, as few rows as will make
// room, as long as each of them stands whole; where even that fails, the score's rows
// that fit below the prompt in its place.
void GameOverScreen::draw(const MenuControl& control) const {
  const int h = control.getScreenHeight();
  const int lowest = TextLayout::onScreen(h / 2 + 4, h);
  const bool promptWhole = TextLayout::widthOf(kGameOverPrompt) <= control.getScreenWidth();
  Plan chosen = plan(control, 0);
  for (int raised = 0; raised <= lowest && static_cast<int>(chosen.score.size()) < kScoreLines; ++raised) {
    Plan tried = plan(control, raised);
    const bool whole = static_cast<int>(tried.score.size()) == kScoreLines;
    if (whole && (raised == 0 || (tried.bannerRow && tried.titleRow && promptWhole))) {
      chosen = tried;
    }
  }

  GraphicsManager& graphics = GraphicsManager::getInstance();
  const int w = control.getScreenWidth();
  graphics.drawString(Position(w / 2, chosen.promptRow), kGameOverPrompt, ALIGN_CENTRE, colors::WHITE);
  if (chosen.bannerRow) {
    // Where colours are off, the banner takes the look of the winner's bike, the
    // computer bike's too; "AI WINS" in colour stays white.
    const std::optional<Participant> winner = control.getWinner();
    const int bannerColor = !graphics.usesColor() && winner ? colors::PARTICIPANT_COLORS[static_cast<int>(*winner)]
                                                            : control.getWinnerColor();
    graphics.drawString(Position(w / 2, *chosen.bannerRow), control.getWinnerText(), ALIGN_CENTRE, bannerColor);
  }
  if (chosen.titleRow) {
    graphics.drawString(Position(w / 2, *chosen.titleRow), "GAME OVER", ALIGN_CENTRE, colors::WHITE);
  }
  const std::vector<ScoreLine> lines = scoreLines(control);
  const Utility& utility = Utility::getInstance();
  for (std::size_t i = 0; i < chosen.score.size(); ++i) {
    const TextSpan& at = chosen.score[i];
    graphics.drawString(Position(at.column, at.row), lines[i].name, ALIGN_LEFT, lines[i].color);
    graphics.drawString(Position(at.column + at.length, at.row), utility.intToString(lines[i].count), ALIGN_RIGHT,
                        colors::WHITE);
  }
}

GameOverScreen::Plan GameOverScreen::plan(const MenuControl& control, int raised) {
  const int w = control.getScreenWidth();
  const int h = control.getScreenHeight();
  TextLayout layout(w, h);
  Plan result;
  result.promptRow = std::max(0, TextLayout::onScreen(h / 2 + 4, h) - raised);
  layout.claim(TextLayout::centred(w / 2, result.promptRow, TextLayout::widthOf(kGameOverPrompt)));
  const int bannerRow = h / 2 + 2 - raised;
  if (const std::optional<int> shift = layout.reserveMoved(
          {TextLayout::centred(w / 2, bannerRow, TextLayout::widthOf(control.getWinnerText()))},
          TextLayout::upward(bannerRow))) {
    result.bannerRow = bannerRow + *shift;
  }
  const int titleRow = h / 2 - raised;
  if (const std::optional<int> shift = layout.reserveMoved(
          {TextLayout::centred(w / 2, titleRow, TextLayout::widthOf("GAME OVER"))}, TextLayout::upward(titleRow))) {
    result.titleRow = titleRow + *shift;
  }

  const int width = scoreWidth(scoreLines(control));
  const int column = w / 2 - width / 2;
  const auto oneColumn = [&](int first, int count) {
    std::vector<TextSpan> spans;
    for (int i = 0; i < count; ++i) {
      spans.push_back(TextLayout::fromColumn(column, first + i, width));
    }
    return spans;
  };
  const int gap = TextLayout::widthOf(kScoreGap);
  const int pairLeft = w / 2 - (2 * width + gap) / 2;
  const auto twoColumns = [&](int first) {
    std::vector<TextSpan> spans;
    for (int i = 0; i < kScoreLines; ++i) {
      const bool second = i >= kFirstColumnLines;
      spans.push_back(TextLayout::fromColumn(second ? pairLeft + width + gap : pairLeft,
                                             first + (second ? i - kFirstColumnLines : i), width));
    }
    return spans;
  };
  const int below = result.promptRow + 1;
  for (const std::vector<TextSpan>& spans :
       {oneColumn(below + 1, kScoreLines), oneColumn(below, kScoreLines), twoColumns(below + 1), twoColumns(below)}) {
    if (layout.reserve(spans)) {
      result.score = spans;
      return result;
    }
  }
  for (int shown = 0; shown < kScoreLines && layout.reserve(oneColumn(below + shown, 1)); ++shown) {
    result.score.push_back(oneColumn(below + shown, 1).front());
  }
  return result;
}
