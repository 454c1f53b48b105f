#include "RoomScreen.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <brimstack/GraphicsManager.h>
#include <brimstack/Utility.h>
#include "ArcadeRules.h"
#include "Colors.h"
#include "MenuControl.h"
#include "RoomLines.h"
#include "TextLayout.h"

using namespace brimstack;

namespace {

constexpr const char* kWaiting = "waiting for players";
constexpr const char* kGameOver = "GAME OVER";
constexpr const char* kDraw = "DRAW";
// Longest first, as the terminal's width allows.
constexpr const char* kReadyHints[] = {"SPACE from every player starts it now", "SPACE: start now"};

// A score row: the name padded to this width, a gap, the count right-aligned.
constexpr int kScoreNameWidth = 6;
constexpr const char* kScoreGap = "   ";
constexpr int kScoreRows = PARTICIPANT_COUNT + 1;
// Beside each other, the first column holds this many rows and the second the rest.
constexpr int kFirstColumnRows = 3;

struct ScoreRow {
  std::string name;
  int count;
  int color;
};

std::vector<ScoreRow> scoreRows(const MenuControl& control) {
  const Utility& utility = Utility::getInstance();
  std::vector<ScoreRow> rows;
  for (int i = 0; i < PARTICIPANT_COUNT; ++i) {
    rows.push_back({"Seat " + utility.intToString(i + 1), control.getScore().getWins(static_cast<Participant>(i)),
                    colors::PARTICIPANT_COLORS[i]});
  }
  rows.push_back({"Draws", control.getScore().getDraws(), colors::WHITE});
  return rows;
}

std::string bannerOf(const MenuControl& control) {
  const std::optional<Participant> winner = control.getWinner();
  if (!winner) {
    return kDraw;
  }
  const std::string seat = "Seat " + Utility::getInstance().intToString(static_cast<int>(*winner) + 1) + " WINS!";
  return control.getArcade()->rodeComputer(*winner) ? seat + " (computer)" : seat;
}

// The score in one column or, where that finds no room, in two side by side; left out
// where neither does.
void drawScore(TextLayout& layout, const MenuControl& control, int top) {
  const std::vector<ScoreRow> rows = scoreRows(control);
  const Utility& utility = Utility::getInstance();
  int digits = 1;
  for (const ScoreRow& row : rows) {
    digits = std::max(digits, TextLayout::widthOf(utility.intToString(row.count)));
  }
  const int width = kScoreNameWidth + TextLayout::widthOf(kScoreGap) + digits;
  const int w = control.getScreenWidth();
  const int gap = TextLayout::widthOf(kScoreGap);
  std::vector<TextSpan> oneColumn;
  std::vector<TextSpan> twoColumns;
  for (int i = 0; i < kScoreRows; ++i) {
    oneColumn.push_back(TextLayout::fromColumn(w / 2 - width / 2, top + i, width));
    const bool second = i >= kFirstColumnRows;
    const int pairLeft = w / 2 - (2 * width + gap) / 2;
    twoColumns.push_back(TextLayout::fromColumn(second ? pairLeft + width + gap : pairLeft,
                                                top + (second ? i - kFirstColumnRows : i), width));
  }
  for (std::vector<TextSpan>* spans : {&oneColumn, &twoColumns}) {
    const std::optional<int> shift = layout.reserveMoved(*spans, TextLayout::nearest(2, -1));
    if (!shift) {
      continue;
    }
    GraphicsManager& graphics = GraphicsManager::getInstance();
    for (int i = 0; i < kScoreRows; ++i) {
      const TextSpan& at = (*spans)[static_cast<std::size_t>(i)];
      const ScoreRow& row = rows[static_cast<std::size_t>(i)];
      graphics.drawString(Position(at.column, at.row + *shift), row.name, ALIGN_LEFT, row.color);
      graphics.drawString(Position(at.column + at.length, at.row + *shift), utility.intToString(row.count),
                          ALIGN_RIGHT, colors::WHITE);
    }
    return;
  }
}

// A text centred on the column, on the row or as near it as there is room.
void drawNear(TextLayout& layout, int centre, int row, int distance, const std::string& text, int color) {
  if (const std::optional<int> shift = layout.reserveMoved(
          {TextLayout::centred(centre, row, TextLayout::widthOf(text))}, TextLayout::nearest(distance, -1))) {
    GraphicsManager::getInstance().drawString(Position(centre, row + *shift), text, ALIGN_CENTRE, color);
  }
}

}  // namespace

// The countdown (or the wait) comes first, as a prompt does on the other screens; then
// each terminal's own seat and the room's number, the result, the seats, the score, the
// keys, and last "GAME OVER" and the hint for Space, each moved a little or left out
// where a small terminal has no room for it.
void RoomScreen::draw(const MenuControl& control) const {
  const ArcadeRules& rules = *control.getArcade();
  const Utility& utility = Utility::getInstance();
  const int w = control.getScreenWidth();
  const int h = control.getScreenHeight();
  TextLayout layout(w, h);
  const bool over = control.getState() == GAME_OVER;
  const bool waiting = rules.getPhase() == ArcadeRules::Phase::WAITING;
  const std::string countdown = utility.intToString(rules.getSecondsLeft());
  const std::string main =
      waiting ? kWaiting : (over ? "next match in " + countdown : "the match starts in " + countdown);
  const int mainRow = drawPrompt(layout, control, main.c_str(), over ? h / 2 + 4 : h / 2);

  RoomLines::drawHeader(layout, control, 1, w - 1, 0, 2, false);
  if (over) {
    const std::optional<Participant> winner = control.getWinner();
    drawNear(layout, w / 2, h / 2 - 5, 2, bannerOf(control),
             winner ? colors::PARTICIPANT_COLORS[static_cast<int>(*winner)] : colors::WHITE);
  }
  RoomLines::drawSeats(layout, control, w / 2, 2, false, false);
  if (over) {
    drawScore(layout, control, h / 2 - 3);
  }
  RoomLines::drawKeys(layout, control, w / 2, h - 1, 2);
  if (over) {
    drawNear(layout, w / 2, h / 2 - 7, 2, kGameOver, colors::WHITE);
  }
  if (!waiting) {
    for (const char* hint : kReadyHints) {
      if (TextLayout::widthOf(hint) <= w) {
        drawNear(layout, w / 2, mainRow + 2, 1, hint, colors::WHITE);
        break;
      }
    }
  }
}
