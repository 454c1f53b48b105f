#include "Miner.h"

#include <algorithm>

#include "Field.h"

namespace gemfield {

namespace {

// Key codes as the input manager delivers them: curses' codes for the arrow keys.
constexpr int kKeyDown = 258;
constexpr int kKeyUp = 259;
constexpr int kKeyLeft = 260;
constexpr int kKeyRight = 261;

constexpr int kRed = 1;
constexpr char kTargetMark = 'x';
// Draws per frame of the sprite: about four frames a second.
constexpr int kSlowDown = 8;

int sign(int value) { return (value > 0) - (value < 0); }

// One axis of the view: within the field, or the field centred in a view wider than it.
int fitAxis(int corner, int viewExtent, int fieldStart, int fieldExtent) {
  if (viewExtent >= fieldExtent) {
    return fieldStart - (viewExtent - fieldExtent) / 2;
  }
  return std::clamp(corner, fieldStart, fieldStart + fieldExtent - viewExtent);
}

}  // namespace

// Drawn centred, a frame three cells wide starts at the position itself (the graphics
// manager puts column j of a frame at x + j + 1 - width / 2), so the sprite covers the
// position and the two cells to its right. The box is set to those cells: a box covers
// corner to corner + extent, both ends included, one cell more each way than the
// sprite's size that setUpSprite gives it.
Miner::Miner(Position start) {
  setType("miner");
  setAltitude(1);
  setUpSprite(MINER_SPRITE, true);
  setSpriteSlowDown(kSlowDown);
  setBox(Box(start, MINER_WIDTH - 1, MINER_HEIGHT - 1));
  setPosition(start);
  registerInterest(STEP_EVENT);
  registerInterest(KEYBOARD_EVENT);
  registerInterest(MOUSE_EVENT);
  announce();
}

int Miner::eventHandler(Event* event) {
  if (event->isType(STEP_EVENT)) {
    if (walking_) {
      walkToTarget();
    }
    // Every step, not only after a move: the view's size follows the terminal.
    follow();
    return 1;
  }
  if (event->isType(KEYBOARD_EVENT)) {
    onKey(static_cast<EventKeyboard*>(event)->getKey());
    return 1;
  }
  if (event->isType(MOUSE_EVENT)) {
    const auto* const mouse = static_cast<EventMouse*>(event);
    if (mouse->getMouseAction() == MOUSE_CLICK) {
      onClick(mouse->getMouseX(), mouse->getMouseY());
    }
    return 1;
  }
  // Collisions need nothing of the miner: the world refuses a move onto a rock, and a
  // gem takes care of itself.
  return 0;
}

void Miner::onKey(int key) {
  int dx = 0;
  int dy = 0;
  switch (key) {
    case kKeyLeft:
    case 'a':
      dx = -1;
      break;
    case kKeyRight:
    case 'd':
      dx = 1;
      break;
    case kKeyUp:
    case 'w':
      dy = -1;
      break;
    case kKeyDown:
    case 's':
      dy = 1;
      break;
    default:
      return;
  }
  // A key takes over from a walk to a clicked cell.
  walking_ = false;
  walk(dx, dy);
}

// A click is a screen cell; the view turns it into a cell of the field. The miner's
// middle walks there, or as near as the fence lets it.
void Miner::onClick(int column, int row) {
  const Position clicked = GraphicsManager::getInstance().viewToWorld(Position(column, row));
  Box placed = getBox();
  placed.setCorner(Position(clicked.getX() - (middleColumn() - getPosition().getX()), clicked.getY()));
  target_ = nearestInsideFence(placed);
  LogManager::getInstance().log("Miner::onClick()", "click on %i, %i: walking to %i, %i", clicked.getX(),
                                clicked.getY(), target_.getX(), target_.getY());
  const Position at = getPosition();
  walking_ = target_.getX() != at.getX() || target_.getY() != at.getY();
}

void Miner::walkToTarget() {
  const Position at = getPosition();
  const int dx = sign(target_.getX() - at.getX());
  const int dy = sign(target_.getY() - at.getY());
  // A rock in the way ends the walk.
  if (!walk(dx, dy)) {
    walking_ = false;
    return;
  }
  const Position now = getPosition();
  walking_ = now.getX() != target_.getX() || now.getY() != target_.getY();
}

bool Miner::walk(int dx, int dy) {
  const Position at = getPosition();
  const Position to(at.getX() + dx, at.getY() + dy);
  Box placed = getBox();
  placed.setCorner(to);
  // The world does not keep objects inside its boundary; the miner keeps to the fence.
  if (!insideFence(placed) || WorldManager::getInstance().moveObject(this, to) != 0) {
    return false;
  }
  follow();
  announce();
  return true;
}

void Miner::follow() const {
  WorldManager& world = WorldManager::getInstance();
  world.centerViewFor(Position(middleColumn(), getPosition().getY()));
  // Near the fence the view stops at the field's edge instead of showing what lies
  // beyond it.
  Box view = world.getView();
  const Box field = world.getBoundry();
  view.setCorner(Position(fitAxis(view.getCorner().getX(), view.getHorizontal(), field.getCorner().getX(),
                                  field.getHorizontal()),
                          fitAxis(view.getCorner().getY(), view.getVertical(), field.getCorner().getY(),
                                  field.getVertical())));
  world.setView(view);
}

void Miner::announce() const {
  WorldManager& world = WorldManager::getInstance();
  EventView x(X_LABEL, getPosition().getX(), false);
  world.onEvent(&x);
  EventView y(Y_LABEL, getPosition().getY(), false);
  world.onEvent(&y);
}

int Miner::middleColumn() const { return getPosition().getX() + getBox().getHorizontal() / 2; }

void Miner::draw() {
  Object::draw();
  if (walking_) {
    GraphicsManager::getInstance().drawCh(Position(target_.getX() + getBox().getHorizontal() / 2, target_.getY()),
                                          kTargetMark, kRed);
  }
}

}  // namespace gemfield
