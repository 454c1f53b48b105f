/*
 * Draws the prompt for the screens that share it, claiming its cells before they lay out other
 * texts.
 */
#include "Screen.h"

#include <brimstack/GraphicsManager.h>
#include "Colors.h"
#include "MenuControl.h"
#include "TextLayout.h"

using namespace brimstack;

int Screen::drawPrompt(TextLayout& layout, const MenuControl& control, const char* prompt, int row) {
  const int w = control.getScreenWidth();
  // With 10 rows, the menu asks for 10 / 2 + 7 = 12 and gets row 9.
  const int promptRow = TextLayout::onScreen(row, control.getScreenHeight());
  layout.claim(TextLayout::centred(w / 2, promptRow, TextLayout::widthOf(prompt)));
  GraphicsManager::getInstance().drawString(Position(w / 2, promptRow), prompt, ALIGN_CENTRE, colors::WHITE);
  return promptRow;
}
