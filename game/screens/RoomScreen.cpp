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
#include "Seats.h"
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
  std::vector<ScoreRow> rows;
  for (int i = 0; i < PARTICIPANT_COUNT; ++i) {
    rows.push_back({control.getArcade()->getSeats().roomSeatName(static_cast<Participant>(i)),
                    control.getScore().getWins(static_cast<Participant>(i)), colors::PARTICIPANT_COLORS[i]});
  }
  rows.push_back({"Draws", control.getScore().getDraws(), colors::WHITE});
  return rows;
}

std::string bannerOf(const MenuControl& control) {
  const std::optional<Participant> winner = control.getWinner();
  if (!winner) {
    return kDraw;
  }
  const ArcadeRules& rules = *control.getArcade();
  if (rules.rodeComputer(*winner)) {
    return "Seat " + Utility::getInstance().intToString(static_cast<int>(*winner) + 1) + " WINS! (computer)";
  }
  // The player's name where the arcade gave one, else the seat's.
  return rules.getSeats().roomSeatName(*winner) + " WINS!";
}

// The score in one column or, where that finds no room, in two side by side; left out
// where neither does.
void drawScore(TextLayout& layout, const MenuControl& control, int top) {
  const std::vector<ScoreRow> rows = scoreRows(control);
  const Utility& utility = Utility::getInstance();
  int digits = 1;
  int nameWidth = kScoreNameWidth;
  for (const ScoreRow& row : rows) {
    digits = std::max(digits, TextLayout::widthOf(utility.intToString(row.count)));
    nameWidth = std::max(nameWidth, TextLayout::widthOf(row.name));
  }
  const int width = nameWidth + TextLayout::widthOf(kScoreGap) + digits;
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

constexpr const char* kTopHeading = "TOP 10";
constexpr const char* kBoardAway = "the board is away: this match may be recorded later";
constexpr const char* kBoardAwayShort = "the board is away";

// Each terminal's own rank on the board ("your rank: 3"), "no rank yet" before its first
// match, and nothing for a visitor without a name.
std::string rankLine(const Seats& seats, int terminal) {
  if (seats.visitorName(terminal).empty()) {
    return "";
  }
  const int rank = seats.rankOf(terminal);
  return rank > 0 ? "your rank: " + std::to_string(rank) : "no rank yet";
}

// The board's top in a column at the left, with each terminal's own rank below it, where
// the room's other lines leave it room; left out where they do not.
void drawBoard(TextLayout& layout, const MenuControl& control, int top) {
  const Seats& seats = control.getArcade()->getSeats();
  const std::vector<std::string>& best = seats.getTop();
  GraphicsManager& graphics = GraphicsManager::getInstance();
  if (!best.empty()) {
    int width = TextLayout::widthOf(kTopHeading);
    for (const std::string& line : best) {
      width = std::max(width, TextLayout::widthOf(line));
    }
    for (const int terminal : graphics.getTerminals()) {
      width = std::max(width, TextLayout::widthOf(rankLine(seats, terminal)));
    }
    const int rows = static_cast<int>(best.size()) + 2;
    std::vector<TextSpan> spans;
    for (int i = 0; i < rows; ++i) {
      spans.push_back(TextLayout::fromColumn(1, top + i, width));
    }
    if (const std::optional<int> shift = layout.reserveMoved(spans, TextLayout::nearest(2, 1))) {
      graphics.drawString(Position(1, top + *shift), kTopHeading, ALIGN_LEFT, colors::WHITE);
      for (std::size_t i = 0; i < best.size(); ++i) {
        graphics.drawString(Position(1, top + *shift + 1 + static_cast<int>(i)), best[i], ALIGN_LEFT, colors::WHITE);
      }
      for (const int terminal : graphics.getTerminals()) {
        graphics.drawStringOn(terminal, Position(1, top + *shift + rows - 1), rankLine(seats, terminal), ALIGN_LEFT,
                              colors::WHITE);
      }
    }
  }
  if (seats.isBoardAway()) {
    const int w = control.getScreenWidth();
    const char* away = TextLayout::widthOf(kBoardAway) <= w ? kBoardAway : kBoardAwayShort;
    drawNear(layout, w / 2, control.getScreenHeight() - 3, 2, away, colors::WHITE);
  }
}

}  // namespace

// The countdown (or the wait) comes first, as a prompt does on the other screens; then
// each terminal's own seat and the room's number, the result, the seats, the score, the
// keys, "GAME OVER" and the hint for Space, and last the board's top, each visitor's own
// rank and whether the board is away, each moved a little or left out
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
  // Last: where the room has no space left, its own lines come first.
  drawBoard(layout, control, 4);
}
