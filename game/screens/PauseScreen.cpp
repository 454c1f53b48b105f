#include "PauseScreen.h"

#include <algorithm>
#include <string>
#include <vector>

#include <brimstack/Box.h>
#include <brimstack/GraphicsManager.h>
#include "Colors.h"
#include "MenuControl.h"
#include "Seats.h"
#include "Settings.h"
#include "TooSmallScreen.h"
#include "TextLayout.h"

using namespace brimstack;

namespace {

// Kept as they are drawn, with the blank cell at either side. An optimised build copies
// a short text into a string from 16-byte constants of its own, laid side by side
// without a byte between them, in an order that differs from build to build; a text
// stored from letter to letter could run into its neighbour there ("...go on" and "the
// window..." read as "onthe" to lintian's spelling check of the program). With a blank
// at either end, the first and the last word of a text stay words of their own.
constexpr const char* kPausedLine = " PAUSED ";
// The go-on line names the pause key as set: " press p to go on " by default.
constexpr const char* kPausedGoOnStart = " press ";
constexpr const char* kPausedGoOnEnd = " to go on ";
// Broken into lines at its spaces, each line drawn with its own blanks.
constexpr const char* kPausedTooSmall = " the window is too small for this match ";

}  // namespace

// Centred over the part of the arena that the terminal shows, each line with a blank
// cell on either side so that it reads clearly over the trails: "PAUSED" above the
// middle row, the rest below it past a blank row, all moved up, and then closed up,
// where fewer rows show. The size asked for is the terminal's that shows the arena whole.
void PauseScreen::draw(const MenuControl& control) const {
  if (!control.isPaused()) {
    return;
  }
  const Box& arena = control.getArena();
  int left = arena.getCorner().getX();
  int top = arena.getCorner().getY();
  int w = std::max(0, std::min(control.getScreenWidth(), control.getMatchWidth()) - left);
  int h = std::max(0, std::min(control.getScreenHeight(), control.getMatchHeight()) - top);
  if (control.getSeats() != nullptr) {
    // A game that others join centres the arena on every terminal: the smallest shows
    // its middle.
    w = std::max(0, std::min(control.getScreenWidth(), arena.getHorizontal()));
    h = std::max(0, std::min(control.getScreenHeight(), arena.getVertical()));
    left += (arena.getHorizontal() - w) / 2;
    top += (arena.getVertical() - h) / 2;
  }
  // The lines as drawn, blanks included.
  std::vector<std::string> lines{kPausedLine};
  if (control.matchFits()) {
    lines.push_back(kPausedGoOnStart + control.getSettings().keyName(Settings::PAUSE) + kPausedGoOnEnd);
  } else {
    // In a game others join, the words name the windows that are too small.
    std::string whose = kPausedTooSmall;
    std::size_t windows = 1;
    if (const Seats* const seats = control.getSeats()) {
      const std::vector<int> small = control.getPlayersSmallerThan(control.getMatchWidth(), control.getMatchHeight());
      if (!small.empty()) {
        whose = TooSmallScreen::whose(*seats, small);
        windows = small.size();
      }
    }
    const std::string needed =
        TooSmallScreen::makeAtLeast(windows, control.getMatchWidth(), control.getMatchHeight());
    for (const std::string& text : {whose, needed}) {
      for (const std::string& line : TextLayout::breakAtSpaces(text, w - 2)) {
        lines.push_back(" " + line + " ");
      }
    }
  }
  const int count = static_cast<int>(lines.size());
  const int gap = count + 1 <= h ? 1 : 0;
  const int first = std::max(0, std::min(h / 2 - 1, h - count - gap));
  GraphicsManager& graphics = GraphicsManager::getInstance();
  for (int i = 0; i < count; ++i) {
    const int row = first + i + (i > 0 ? gap : 0);
    if (row >= h) {
      break;
    }
    graphics.drawString(Position(left + w / 2, top + row), lines[static_cast<std::size_t>(i)], ALIGN_CENTRE,
                        colors::WHITE);
  }
}
