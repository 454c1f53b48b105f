#ifndef GEMFIELD_FIELD_H
#define GEMFIELD_FIELD_H

#include <vector>

#include "Engine.h"

namespace gemfield {

// The field in cells, its fence included: far larger than a terminal, so the view
// follows the miner across it.
inline constexpr int FIELD_WIDTH = 200;
inline constexpr int FIELD_HEIGHT = 60;
// Where the miner's left cell starts: its middle on the field's centre.
inline constexpr int START_X = FIELD_WIDTH / 2 - 1;
inline constexpr int START_Y = FIELD_HEIGHT / 2;

// The labels of the heads-up display, which view events name as their tags.
inline constexpr const char* GEMS_LABEL = "Gems";
inline constexpr const char* X_LABEL = "X";
inline constexpr const char* Y_LABEL = "Y";

// The field as a box: corner (0, 0), as many columns and rows as the field has.
Box fieldBox();
// Whether every cell of the box lies inside the fence that runs along the outermost
// cells of the world's boundary.
bool insideFence(Box box);
// The corner nearest to the box's own at which the box lies inside the fence.
Position nearestInsideFence(Box box);

// The game's controller. It lays the field out (rocks, gems and the heads-up display),
// keeps the world's boundary on the field and the view as large as the terminal, draws
// the fence, the help line and the closing banner, and ends the game on q.
class Field : public Object {
 public:
  Field();

  int eventHandler(Event* event) override;
  void draw() override;

 private:
  struct HudItem {
    ViewObject* item;
    ViewObjectLocation location;
  };

  void addHud(const char* label, ViewObjectLocation location, int color);
  void scatter();
  // Follows the terminal's size; the display is placed anew when it changes.
  void fitView();
  void drawFence() const;

  std::vector<HudItem> hud_;
  ViewObject* gems_ = nullptr;
  int gemCount_ = 0;
};

}  // namespace gemfield

#endif
