#include "MenuScreen.h"

#include <algorithm>
#include <optional>
#include <vector>

#include <brimstack/GraphicsManager.h>
#include <brimstack/LogManager.h>
#include <brimstack/Utility.h>
#include "Colors.h"
#include "MenuControl.h"
#include "Seats.h"
#include "TextLayout.h"

using namespace brimstack;

namespace {

constexpr const char* kMenuPrompt = "press SPACE to play";

// The widest text under a participant's label ("Press '1'"): the room its corner keeps,
// so that the menu stands still while the prompts blink.
constexpr int kCornerWidth = 9;
// The rows by which the corner labels may move toward their edge of the screen: the top
// ones start in row 4, the bottom ones in the fifth row from the bottom.
constexpr int kCornerRise = 4;
constexpr int kCornerDrop = 3;
// The rows by which the wall-length texts and the hints may move from their places.
constexpr int kCentreShift = 2;

// Under a seat that a joined terminal holds, for every terminal; on each terminal's own
// screen, its own seats say so instead (as wide, so that it covers the other).
constexpr const char* kJoinedMark = "JOINED";
constexpr const char* kOwnMark = "YOU   ";

}  // namespace

void MenuScreen::drawParticipant(const char* label, const char* prompt, int column, int row, int color, bool enabled,
                                 bool blinkOn) {
  GraphicsManager& graphics = GraphicsManager::getInstance();
  graphics.drawString(Position(column, row), label, ALIGN_LEFT, color);
  if (enabled) {
    graphics.drawString(Position(column, row + 1), "ENABLED", ALIGN_LEFT, colors::WHITE);
  } else if (blinkOn) {
    graphics.drawString(Position(column, row + 1), prompt, ALIGN_LEFT, colors::WHITE);
  }
}

// Every text has its place; where the terminal is too small for that, the prompt comes
// first, then the wall length, the participants and the hints, each moved a little or
// left out so that no text is drawn over another.
void MenuScreen::draw(const MenuControl& control) const {
  LogManager::getInstance().log("MenuControl::draw", "state is MENU, drawing text");
  GraphicsManager& graphics = GraphicsManager::getInstance();
  const int w = control.getScreenWidth();
  const int h = control.getScreenHeight();
  TextLayout layout(w, h);
  drawPrompt(layout, control, kMenuPrompt, h / 2 + 7);

  // The value keeps the room of two digits, the most it has.
  const std::vector<int> shifts = TextLayout::nearest(kCentreShift, -1);
  const std::vector<TextSpan> wallLength = {TextLayout::centred(w / 2, h / 2 - 1, TextLayout::widthOf("Wall Length")),
                                            TextLayout::centred(w / 2, h / 2, 2)};
  if (const std::optional<int> shift = layout.reserveMoved(wallLength, shifts)) {
    graphics.drawString(Position(w / 2, h / 2 - 1 + *shift), "Wall Length", ALIGN_CENTRE, colors::WHITE);
    graphics.drawString(Position(w / 2, h / 2 + *shift), Utility::getInstance().intToString(control.getWallLength()),
                        ALIGN_CENTRE, colors::WHITE);
  }
  drawCorners(control, layout);

  const char* const hints[] = {"Use Arrow Keys to set Wall Length", "Set Wall Length to 0 for endless walls"};
  const int hintRows[] = {h / 2 + 3, h / 2 + 4};
  const auto hintSpan = [&](int i) { return TextLayout::centred(w / 2, hintRows[i], TextLayout::widthOf(hints[i])); };
  if (const std::optional<int> shift = layout.reserveMoved({hintSpan(0), hintSpan(1)}, shifts)) {
    for (int i = 0; i < 2; ++i) {
      graphics.drawString(Position(w / 2, hintRows[i] + *shift), hints[i], ALIGN_CENTRE, colors::WHITE);
    }
    return;
  }
  for (int i = 0; i < 2; ++i) {
    if (const std::optional<int> shift = layout.reserveMoved({hintSpan(i)}, shifts)) {
      graphics.drawString(Position(w / 2, hintRows[i] + *shift), hints[i], ALIGN_CENTRE, colors::WHITE);
    }
  }
}

// The participants stand in the corners where their bikes start. Where the middle of a
// low terminal leaves them no room there, the top pair moves up and the bottom pair
// down, each pair on rows of its own, as little as will do; where even that fails, each
// finds room near its place on its own, or is left out.
void MenuScreen::drawCorners(const MenuControl& control, TextLayout& layout) {
  struct Corner {
    Participant participant;
    const char* prompt;
    int column;
    bool top;
    int color;
    bool enabled;
  };
  const int w = control.getScreenWidth();
  const int h = control.getScreenHeight();
  const Corner corners[] = {
      {Participant::PLAYER1, "Press '1'", 2, true, colors::GREEN, control.isPlayer1Enabled()},
      {Participant::PLAYER2, "Press '2'", w - 15, false, colors::RED, control.isPlayer2Enabled()},
      {Participant::BOT1, "Press '3'", 2, false, colors::BLUE, control.isBot1Enabled()},
      {Participant::BOT2, "Press '4'", w - 15, true, colors::YELLOW, control.isBot2Enabled()},
  };
  constexpr int kCount = 4;
  const int topRow = 4;
  const int bottomRow = h - 5;
  // Once a terminal has joined, each corner keeps a third row for the marks of the seats.
  const Seats* const seats = control.getSeats();
  const bool marked = seats != nullptr && seats->anyJoined();
  const auto spansAt = [marked](const Corner& corner, int row) {
    std::vector<TextSpan> spans{TextLayout::fromColumn(corner.column, row, kCornerWidth),
                                TextLayout::fromColumn(corner.column, row + 1, kCornerWidth)};
    if (marked) {
      spans.push_back(TextLayout::fromColumn(corner.column, row + 2, kCornerWidth));
    }
    return spans;
  };
  int rows[kCount] = {};
  bool placed[kCount] = {};
  bool together = false;
  for (int moved = 0; moved <= kCornerRise + kCornerDrop && !together; ++moved) {
    for (int rise = 0; rise <= std::min(moved, kCornerRise) && !together; ++rise) {
      const int top = topRow - rise;
      const int bottom = bottomRow + moved - rise;
      if (moved - rise > kCornerDrop || bottom < top + 2) {
        continue;
      }
      std::vector<TextSpan> spans;
      for (int i = 0; i < kCount; ++i) {
        rows[i] = corners[i].top ? top : bottom;
        const std::vector<TextSpan> own = spansAt(corners[i], rows[i]);
        spans.insert(spans.end(), own.begin(), own.end());
      }
      together = layout.reserve(spans);
    }
  }
  for (int i = 0; i < kCount; ++i) {
    placed[i] = together;
    if (!together) {
      const Corner& corner = corners[i];
      const int row = corner.top ? topRow : bottomRow;
      const std::optional<int> shift =
          layout.reserveMoved(spansAt(corner, row), corner.top ? TextLayout::nearest(kCornerRise, -1)
                                                               : TextLayout::nearest(kCornerDrop, 1));
      placed[i] = shift.has_value();
      rows[i] = row + shift.value_or(0);
    }
  }
  const bool blinkOn = control.isBlinkOn();
  for (int i = 0; i < kCount; ++i) {
    if (placed[i]) {
      const Corner& corner = corners[i];
      drawParticipant(Seats::nameOf(seats, corner.participant), corner.prompt, corner.column, rows[i], corner.color,
                      corner.enabled, blinkOn);
      if (marked) {
        drawMarks(*seats, corner.participant, Position(corner.column, rows[i] + 2));
      }
    }
  }
}

void MenuScreen::drawMarks(const Seats& seats, Participant participant, Position at) {
  GraphicsManager& graphics = GraphicsManager::getInstance();
  if (seats.getJoined(participant)) {
    graphics.drawString(at, kJoinedMark, ALIGN_LEFT, colors::WHITE);
  }
  if (const std::optional<int> own = seats.steererOf(participant)) {
    graphics.drawStringOn(*own, at, kOwnMark, ALIGN_LEFT, colors::WHITE);
  }
}
