#include "BikeLook.h"

#include <brimstack/GraphicsManager.h>

using namespace brimstack;

namespace {

struct BikeStyle {
  int color;
  int look;
  char ownTrail;  // the trail character where the look is not enough (never for the first)
};

// In the order of the menu's keys: player 1, player 2, computer bike 1, computer bike 2.
constexpr BikeStyle kStyles[] = {
    {2, LOOK_BOLD, '='},
    {1, LOOK_BOLD | LOOK_UNDERLINE, 'x'},
    {4, LOOK_BOLD | LOOK_REVERSE, 'o'},
    {3, LOOK_DIM, '*'},
};

constexpr TrailChars kPlainTrail = {'=', '|', '+'};

}  // namespace

void BikeLook::setUp() {
  GraphicsManager& graphics = GraphicsManager::getInstance();
  for (const BikeStyle& style : kStyles) {
    graphics.setColorLook(style.color, style.look);
  }
}

TrailChars BikeLook::trailOf(int color) {
  const GraphicsManager& graphics = GraphicsManager::getInstance();
  if (graphics.usesColor()) {
    return kPlainTrail;
  }
  for (const BikeStyle& style : kStyles) {
    if (style.color != color) {
      continue;
    }
    // The looks the graphics manager draws with, which are those of setUp once it ran.
    const int shown = graphics.shownLook(graphics.getColorLook(color));
    for (const BikeStyle* earlier = kStyles; earlier != &style; ++earlier) {
      if (graphics.shownLook(graphics.getColorLook(earlier->color)) == shown) {
        return TrailChars{style.ownTrail, style.ownTrail, style.ownTrail};
      }
    }
    return kPlainTrail;
  }
  return kPlainTrail;
}
