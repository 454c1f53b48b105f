#include "TitleScreen.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <brimstack/GraphicsManager.h>
#include "Colors.h"
#include "MenuControl.h"
#include "Seats.h"
#include "TextLayout.h"

using namespace brimstack;

namespace {

constexpr const char* kTitlePrompt = "Press SPACE to start, CTRL + C to exit";
constexpr const char* kKeyLine = "Player 1: arrow keys   Player 2: w a s d   p: pause   q: quit";
// The key line on two rows, for a terminal too narrow for it on one.
constexpr const char* kKeyLineSteering = "Player 1: arrow keys   Player 2: w a s d";
constexpr const char* kKeyLineGame = "p: pause   q: quit";
// The parts of the key lines in a game that others join.
constexpr const char* kKeyGap = "   ";
constexpr const char* kOwnKeys = "You: %s, arrow keys";
constexpr const char* kJoinedKeys = "You: %s, arrow keys or w a s d";
constexpr const char* kJoinedGame = "p: pause   q: leave";
constexpr const char* kWatching = "You watch";
constexpr const char* kWatchingGame = "q: leave";
// The title picture's stand-in, and the rows it may move to find room.
constexpr const char* kGameName = "QUAZOR";
constexpr int kNameShift = 4;

}  // namespace

// The key line stands a blank row below the prompt, or right below it where room is
// short, on two rows where the terminal is too narrow for one, or not at all. Where the
// title picture would be cut, the game's name stands in plain letters on the picture's
// middle row, or as near below it as there is room.
void TitleScreen::draw(const MenuControl& control) const {
  const int w = control.getScreenWidth();
  const int h = control.getScreenHeight();
  TextLayout layout(w, h);
  const int promptRow = drawPrompt(layout, control, kTitlePrompt, h / 2 + 5);
  if (const Seats* const seats = control.getSeats()) {
    drawOwnKeyLines(layout, *seats, w, promptRow);
  } else {
    drawKeyLine(layout, w, promptRow);
  }
  if (!control.titleArtFits()) {
    const int row = h / 2 - 5;
    const std::vector<int> shifts = TextLayout::nearest(kNameShift, 1);
    if (const std::optional<int> shift =
            layout.reserveMoved({TextLayout::centred(w / 2, row, TextLayout::widthOf(kGameName))}, shifts)) {
      GraphicsManager::getInstance().drawString(Position(w / 2, row + *shift), kGameName, ALIGN_CENTRE, colors::CYAN);
    }
  }
}

void TitleScreen::drawKeyLine(TextLayout& layout, int w, int promptRow) {
  GraphicsManager& graphics = GraphicsManager::getInstance();
  for (int below : {2, 1}) {
    if (layout.reserve({TextLayout::centred(w / 2, promptRow + below, TextLayout::widthOf(kKeyLine))})) {
      graphics.drawString(Position(w / 2, promptRow + below), kKeyLine, ALIGN_CENTRE, colors::WHITE);
      return;
    }
  }
  for (int below : {2, 1}) {
    if (layout.reserve({TextLayout::centred(w / 2, promptRow + below, TextLayout::widthOf(kKeyLineSteering)),
                        TextLayout::centred(w / 2, promptRow + below + 1, TextLayout::widthOf(kKeyLineGame))})) {
      graphics.drawString(Position(w / 2, promptRow + below), kKeyLineSteering, ALIGN_CENTRE, colors::WHITE);
      graphics.drawString(Position(w / 2, promptRow + below + 1), kKeyLineGame, ALIGN_CENTRE, colors::WHITE);
      return;
    }
  }
}

TitleScreen::KeyLine TitleScreen::keyLineOf(const Seats& seats, int terminal) {
  const auto line = [](const std::string& steering, const std::string& game) {
    return KeyLine{steering + kKeyGap + game, steering, game};
  };
  const auto named = [](const char* format, const char* name) {
    const std::string text = format;
    const std::size_t at = text.find("%s");
    return text.substr(0, at) + name + text.substr(at + 2);
  };
  if (terminal == 0) {
    // Until a friend takes player 2, the own keyboard steers both players.
    if (!seats.getJoined(Participant::PLAYER2)) {
      return KeyLine{kKeyLine, kKeyLineSteering, kKeyLineGame};
    }
    return line(named(kOwnKeys, Seats::nameOf(&seats, Participant::PLAYER1)), kKeyLineGame);
  }
  if (const std::optional<Participant> seat = seats.seatOf(terminal)) {
    return line(named(kJoinedKeys, Seats::nameOf(&seats, *seat)), kJoinedGame);
  }
  return line(kWatching, kWatchingGame);
}

// Every terminal's line stands on the same rows, each drawn on its own terminal only;
// the rows are kept for the longest of them.
void TitleScreen::drawOwnKeyLines(TextLayout& layout, const Seats& seats, int w, int promptRow) {
  GraphicsManager& graphics = GraphicsManager::getInstance();
  std::vector<int> terminals = graphics.getTerminals();
  if (graphics.hasTerminal(0)) {
    terminals.insert(terminals.begin(), 0);
  }
  std::vector<KeyLine> lines;
  int whole = 0;
  int steering = 0;
  int game = 0;
  for (const int terminal : terminals) {
    lines.push_back(keyLineOf(seats, terminal));
    whole = std::max(whole, TextLayout::widthOf(lines.back().whole));
    steering = std::max(steering, TextLayout::widthOf(lines.back().steering));
    game = std::max(game, TextLayout::widthOf(lines.back().game));
  }
  for (int below : {2, 1}) {
    if (layout.reserve({TextLayout::centred(w / 2, promptRow + below, whole)})) {
      for (std::size_t i = 0; i < terminals.size(); ++i) {
        graphics.drawStringOn(terminals[i], Position(w / 2, promptRow + below), lines[i].whole, ALIGN_CENTRE,
                              colors::WHITE);
      }
      return;
    }
  }
  for (int below : {2, 1}) {
    if (layout.reserve({TextLayout::centred(w / 2, promptRow + below, steering),
                        TextLayout::centred(w / 2, promptRow + below + 1, game)})) {
      for (std::size_t i = 0; i < terminals.size(); ++i) {
        graphics.drawStringOn(terminals[i], Position(w / 2, promptRow + below), lines[i].steering, ALIGN_CENTRE,
                              colors::WHITE);
        graphics.drawStringOn(terminals[i], Position(w / 2, promptRow + below + 1), lines[i].game, ALIGN_CENTRE,
                              colors::WHITE);
      }
      return;
    }
  }
}
