/*
 * Builds the texts about an arcade room's seats and keys and places them through the caller's
 * TextLayout. Each draw method first works out the widest text that a terminal may get, reserves
 * cells for that width once, and then draws every terminal's own variant at the shared position.
 * The order of calls matters, since a text reserved earlier can push a later one aside or out. All
 * but keyLine dereference control.getArcade() unchecked, so they may run only while there is an
 * arcade.
 */
#include "RoomLines.h"

#include <algorithm>
#include <optional>
#include <vector>

#include <brimstack/GraphicsManager.h>
#include <brimstack/Utility.h>
#include "ArcadeRules.h"
#include "Colors.h"
#include "MenuControl.h"
#include "Seats.h"
#include "TextLayout.h"

using namespace brimstack;

namespace {

// Between two entries of the seats.
constexpr int kSeatGap = 2;

// Longest first; a narrower terminal gets the first that fits.
constexpr const char* kSeatedKeys[] = {
    "arrows or w a s d steer  q leaves  (p, 1-4, Up, Down do nothing here)",
    "arrows or w a s d steer  q leaves  (p 1-4 Up Down: nothing)",
    "arrows or w a s d steer  q leaves",
    "q leaves",
};
constexpr const char* kWatchingKeys[] = {"you watch  q leaves", "q leaves"};

// Nearest first, so that a text moves no further than it must: 2 gives 0, 1, 2, and 0 allows the
// row itself alone.
std::vector<int> downward(int distance) {
  std::vector<int> offsets;
  for (int d = 0; d <= distance; ++d) {
    offsets.push_back(d);
  }
  return offsets;
}

// Pads but never cuts. The blanks matter where one entry is drawn over another: "2 you" over "2
// player" would otherwise leave "2 youyer".
std::string widened(std::string text, int width) {
  if (static_cast<int>(text.size()) < width) {
    text.resize(static_cast<std::size_t>(width), ' ');
  }
  return text;
}

// Participants count from 0, the seats on screen from 1.
std::string seatNumber(Participant seat) { return Utility::getInstance().intToString(static_cast<int>(seat) + 1); }

}  // namespace

std::string RoomLines::ownSeat(const MenuControl& control, int terminal) {
  const Seats& seats = control.getArcade()->getSeats();
  const std::optional<Participant> seat = seats.seatOf(terminal);
  // A visitor with a name is greeted by it.
  const std::string name = seats.visitorName(terminal);
  // A greeting can be longer than OWN_WIDTH, which just holds "you are watching"; drawHeader
  // therefore measures the actual texts.
  if (!name.empty()) {
    return "hello " + name + (seat ? ", seat " + seatNumber(*seat) : ", you watch");
  }
  if (seat) {
    return "you: seat " + seatNumber(*seat);
  }
  return "you are watching";
}

std::string RoomLines::seatEntry(const MenuControl& control, Participant seat) {
  const ArcadeRules& rules = *control.getArcade();
  std::string holder = "free";
  // A joined player comes before the computer, and the computer is named only while the state is
  // GAME; at other times a seat without a player reads "free".
  if (const std::optional<int> joined = rules.getSeats().getJoined(seat)) {
    const std::string name = rules.getSeats().visitorName(*joined);
    holder = name.empty() ? "player" : name;
  } else if (control.getState() == GAME && rules.rodeComputer(seat)) {
    holder = "computer";
  }
  return seatNumber(seat) + " " + holder;
}

std::string RoomLines::keyLine(bool seated, int width) {
  // Generic because the two arrays differ in length. At width 40 a seated player gets the
  // 33-column line, a watcher the 19-column one; below 8 columns both get "".
  const auto first = [width](const auto& lines) -> std::string {
    for (const char* line : lines) {
      if (TextLayout::widthOf(line) <= width) {
        return line;
      }
    }
    return "";
  };
  return seated ? first(kSeatedKeys) : first(kWatchingKeys);
}

void RoomLines::drawHeader(TextLayout& layout, const MenuControl& control, int left, int right, int row, int spread,
                           bool padded) {
  GraphicsManager& graphics = GraphicsManager::getInstance();
  const std::string pad = padded ? " " : "";
  // The own seat first: of all the room's lines, it is the one a terminal is about.
  int ownWidth = OWN_WIDTH;
  for (const int terminal : graphics.getTerminals()) {
    ownWidth = std::max(ownWidth, TextLayout::widthOf(ownSeat(control, terminal)));
  }
  ownWidth += 2 * static_cast<int>(pad.size());
  // The span ends just before right: with right 80 and width 16 it takes columns 64 to 79.
  if (const std::optional<int> shift =
          layout.reserveMoved({TextLayout::fromColumn(right - ownWidth, row, ownWidth)}, downward(spread))) {
    for (const int terminal : graphics.getTerminals()) {
      graphics.drawStringOn(terminal, Position(right, row + *shift), pad + ownSeat(control, terminal) + pad,
                            ALIGN_RIGHT, colors::WHITE);
    }
  }
  const std::string room = pad + "Room " + Utility::getInstance().intToString(control.getArcade()->getRoom()) + pad;
  // Reserved apart from the own seat, so the two may end up on different rows, or only one may
  // show.
  if (const std::optional<int> shift =
          layout.reserveMoved({TextLayout::fromColumn(left, row, TextLayout::widthOf(room))}, downward(spread))) {
    graphics.drawString(Position(left, row + *shift), room, ALIGN_LEFT, colors::WHITE);
  }
}

void RoomLines::drawSeats(TextLayout& layout, const MenuControl& control, int centre, int row, bool oneRow,
                          bool padded) {
  GraphicsManager& graphics = GraphicsManager::getInstance();
  const Seats& seats = control.getArcade()->getSeats();
  const int pad = padded ? 1 : 0;
  // Wider than usual where a name needs it.
  int seatWidth = SEAT_WIDTH;
  for (int i = 0; i < PARTICIPANT_COUNT; ++i) {
    seatWidth = std::max(seatWidth, TextLayout::widthOf(seatEntry(control, static_cast<Participant>(i))));
  }
  // With entries of 10 columns and no padding, the widths tried are 46, 22 and 10, on one, two and
  // four rows.
  for (const int perRow : {4, 2, 1}) {
    if (oneRow && perRow < PARTICIPANT_COUNT) {
      return;
    }
    const int rows = PARTICIPANT_COUNT / perRow;
    const int width = perRow * seatWidth + (perRow - 1) * kSeatGap + 2 * pad;
    const int left = centre - width / 2;
    std::vector<TextSpan> spans;
    for (int r = 0; r < rows; ++r) {
      spans.push_back(TextLayout::fromColumn(left, row + r, width));
    }
    const std::optional<int> shift = layout.reserveMoved(spans, oneRow ? std::vector<int>{0} : downward(1));
    if (!shift) {
      continue;
    }
    // Blanks the whole block first, as the entries cover neither the gaps between them nor the
    // side cells.
    for (int r = 0; r < rows && padded; ++r) {
      graphics.drawString(Position(left, row + *shift + r), std::string(static_cast<std::size_t>(width), ' '),
                          ALIGN_LEFT, colors::WHITE);
    }
    for (int i = 0; i < PARTICIPANT_COUNT; ++i) {
      const auto seat = static_cast<Participant>(i);
      // Fills row by row: with two to a row, seat index 3 stands in the second column of the
      // second row.
      const Position at(left + pad + (i % perRow) * (seatWidth + kSeatGap), row + *shift + i / perRow);
      const int color = colors::PARTICIPANT_COLORS[i];
      graphics.drawString(at, widened(seatEntry(control, seat), seatWidth), ALIGN_LEFT, color);
      // Must follow the common entry, which it replaces on the holder's terminal alone.
      if (const std::optional<int> holder = seats.getJoined(seat)) {
        graphics.drawStringOn(*holder, at, widened(seatNumber(seat) + " you", seatWidth), ALIGN_LEFT, color);
      }
    }
    return;
  }
}

void RoomLines::drawKeys(TextLayout& layout, const MenuControl& control, int centre, int row, int rise) {
  const int w = control.getScreenWidth();
  // Room for the wider of the two lines, whoever is connected. Both lists end in the same shortest
  // text, so a width of 0 means that neither kind of terminal has a line to show.
  const int width = std::max(TextLayout::widthOf(keyLine(true, w)), TextLayout::widthOf(keyLine(false, w)));
  if (width == 0) {
    return;
  }
  const std::optional<int> shift =
      layout.reserveMoved({TextLayout::centred(centre, row, width)}, TextLayout::upward(rise));
  if (!shift) {
    return;
  }
  GraphicsManager& graphics = GraphicsManager::getInstance();
  const Seats& seats = control.getArcade()->getSeats();
  for (const int terminal : graphics.getTerminals()) {
    const std::string line = keyLine(seats.seatOf(terminal).has_value(), w);
    graphics.drawStringOn(terminal, Position(centre, row + *shift), line, ALIGN_CENTRE, colors::WHITE);
  }
}
