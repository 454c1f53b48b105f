#include "OptionsScreen.h"

#include <algorithm>
#include <string>
#include <vector>

#include <brimstack/GraphicsManager.h>
#include "Colors.h"
#include "MenuControl.h"
#include "Options.h"
#include "TextLayout.h"

using namespace brimstack;

namespace {

constexpr const char* kHeading = "Options";
constexpr const char* kHints = "Up Down: choose   Enter: set key   Left Right: change   o: save   Escape: back";
constexpr const char* kMarker = "> ";
// The columns the names take, and the blanks between a name and its value.
constexpr int kNameWidth = 14;

}  // namespace

// The heading and a blank row stand above the settings where the terminal has the rows
// for all of it; the hints, the message and the faults follow below.
void OptionsScreen::draw(const MenuControl& control) const {
  const Options& options = control.getOptions();
  const int w = control.getScreenWidth();
  const int h = control.getScreenHeight();
  GraphicsManager& graphics = GraphicsManager::getInstance();
  const std::vector<std::string>& faults = options.getFaults();
  const int below = 2 + static_cast<int>(faults.size());
  const bool roomy = h >= Options::ROW_COUNT + below + 2;
  int row = 0;
  if (roomy) {
    graphics.drawString(Position(w / 2, row), kHeading, ALIGN_CENTRE, colors::CYAN);
    row += 2;
  }
  // The rows shown: all where they fit, else as many as fit with the chosen one among them.
  const int shown = std::max(1, std::min(Options::ROW_COUNT, h - (roomy ? 2 : 0) - 1));
  const int first = std::clamp(options.getSelected() - shown / 2, 0, Options::ROW_COUNT - shown);
  const int left = std::max(0, w / 2 - kNameWidth);
  for (int i = first; i < first + shown && row < h; ++i, ++row) {
    const bool chosen = i == options.getSelected();
    std::string name = (chosen ? kMarker : "  ") + Options::nameOfRow(i);
    name.resize(static_cast<std::size_t>(kNameWidth + 2), ' ');
    const std::string value = chosen && options.isWaitingForKey() ? "?" : options.valueOfRow(i);
    graphics.drawString(Position(left, row), name + value, ALIGN_LEFT, chosen ? colors::YELLOW : colors::WHITE);
  }
  // A text wider than the terminal starts at its left edge, so that its start shows.
  const auto drawCentred = [&](int at, const std::string& text, int color) {
    if (TextLayout::widthOf(text) > w) {
      graphics.drawString(Position(0, at), text, ALIGN_LEFT, color);
    } else {
      graphics.drawString(Position(w / 2, at), text, ALIGN_CENTRE, color);
    }
  };
  if (row < h) {
    drawCentred(row++, kHints, colors::WHITE);
  }
  if (row < h && !options.getMessage().empty()) {
    drawCentred(row, options.getMessage(), colors::YELLOW);
  }
  ++row;
  for (const std::string& fault : faults) {
    if (row >= h) {
      break;
    }
    drawCentred(row++, fault, colors::RED);
  }
}
