#include "TitleScreen.h"

#include <optional>
#include <vector>

#include <brimstack/GraphicsManager.h>
#include "Colors.h"
#include "MenuControl.h"
#include "TextLayout.h"

using namespace brimstack;

namespace {

constexpr const char* kTitlePrompt = "Press SPACE to start, CTRL + C to exit";
constexpr const char* kKeyLine = "Player 1: arrow keys   Player 2: w a s d   p: pause   q: quit";
// The key line on two rows, for a terminal too narrow for it on one.
constexpr const char* kKeyLineSteering = "Player 1: arrow keys   Player 2: w a s d";
constexpr const char* kKeyLineGame = "p: pause   q: quit";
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
  drawKeyLine(layout, w, promptRow);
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
