#include "TitleScreen.h"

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

}  // namespace

// The key line stands a blank row below the prompt, or right below it where room is
// short, on two rows where the terminal is too narrow for one, or not at all.
void TitleScreen::draw(const MenuControl& control) const {
  GraphicsManager& graphics = GraphicsManager::getInstance();
  const int w = control.getScreenWidth();
  const int h = control.getScreenHeight();
  TextLayout layout(w, h);
  const int promptRow = drawPrompt(layout, control, kTitlePrompt, h / 2 + 5);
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
