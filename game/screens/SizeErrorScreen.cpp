#include "SizeErrorScreen.h"

#include <string>

#include <brimstack/GraphicsManager.h>
#include "Colors.h"
#include "MenuControl.h"
#include "TextLayout.h"

using namespace brimstack;

namespace {

constexpr const char* kSizeError = "ERROR: Screen Size is too big. Please reduce the terminal window size and try again";
constexpr const char* kSizeErrorExit = "use ctrl + c to exit";
// Blank rows between the two lines of the size error.
constexpr int kSizeErrorGap = 3;

}  // namespace

// Each line of the message is broken onto as many centred rows as the terminal's width
// needs, so that it can be read whole.
void SizeErrorScreen::draw(const MenuControl& control) const {
  GraphicsManager& graphics = GraphicsManager::getInstance();
  const int width = control.getScreenWidth();
  const int column = width / 2;
  int row = control.getScreenHeight() / 2;
  for (const std::string& line : TextLayout::breakAtSpaces(kSizeError, width)) {
    graphics.drawString(Position(column, row++), line, ALIGN_CENTRE, colors::WHITE);
  }
  row += kSizeErrorGap;
  for (const std::string& line : TextLayout::breakAtSpaces(kSizeErrorExit, width)) {
    graphics.drawString(Position(column, row++), line, ALIGN_CENTRE, colors::WHITE);
  }
}
