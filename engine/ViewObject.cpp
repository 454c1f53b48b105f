/*
 * Shows a label and a number at a fixed place in the view and keeps the number current from view
 * events. setLocation stores a view-relative position, which draw converts to world coordinates on
 * each call. eventHandler changes only value_, so a new number appears at the next draw.
 */
#include "ViewObject.h"

#include "EventView.h"
#include "GraphicsManager.h"
#include "LogManager.h"
#include "Utility.h"
#include "WorldManager.h"

namespace brimstack {

namespace {
constexpr int kWhite = 7;
}

ViewObject::ViewObject() {
  setSolidState(INTANGIBLE);
  setAltitude(4);
  setType("ViewObject");
  value_ = 0;
  border_ = true;
  setLocation(UPPER_MIDDLE);
  color_ = kWhite;
  registerInterest(VIEW_EVENT);
}

void ViewObject::setLocation(ViewObjectLocation location) {
  const Box view = WorldManager::getInstance().getView();
  const long long h = view.getHorizontal();
  const long long v = view.getVertical();
  // The row follows border_ as it stands now; setBorder alone does not move the object. With 24
  // rows, the bottom row is 22 with a border and 23 without.
  const int top = border_ ? 1 : 0;
  // A row beyond the int range stops at the limit.
  const int bottom = saturateToInt(border_ ? v - 2 : v - 1);
  int column = 0;
  int row = 0;
  switch (location) {
    case UPPER_LEFT:
    case LOWER_LEFT:
      // An 80-column view gives columns 13, 40 and 66; the 64-bit h keeps the products below from
      // overflowing.
      column = static_cast<int>(h / 6);
      break;
    case UPPER_MIDDLE:
    case LOWER_MIDDLE:
      column = static_cast<int>(3 * h / 6);
      break;
    case UPPER_RIGHT:
    case LOWER_RIGHT:
      column = static_cast<int>(5 * h / 6);
      break;
  }
  switch (location) {
    case UPPER_LEFT:
    case UPPER_MIDDLE:
    case UPPER_RIGHT:
      row = top;
      break;
    case LOWER_LEFT:
    case LOWER_MIDDLE:
    case LOWER_RIGHT:
      row = bottom;
      break;
  }
  Object::setPosition(Position(column, row));
}

void ViewObject::draw() {
  const std::string value = Utility::getInstance().intToString(value_);
  const std::string text = border_ ? " " + viewString_ + " " + value + " " : viewString_ + " " + value;
  LogManager::getInstance().log("ViewObject::draw()", "draw");
  GraphicsManager& graphics = GraphicsManager::getInstance();
  graphics.drawString(graphics.viewToWorld(getPosition()), text, ALIGN_CENTRE, color_);
}

int ViewObject::eventHandler(Event* event) {
  if (event->getType() != VIEW_EVENT) {
    return 0;
  }
  LogManager::getInstance().log("ViewObject::eventHandler()", "event");
  // The type check above makes this downcast valid.
  const auto* const view = static_cast<const EventView*>(event);
  // With value_ at 5, a delta of 1 gives 6, while a plain 1 replaces the 5.
  if (view->getTag() == viewString_) {
    // A sum beyond the int range stops at the limit.
    value_ = view->getDelta() ? saturateToInt(static_cast<long long>(value_) + view->getValue()) : view->getValue();
  }
  return 1;
}

}  // namespace brimstack
