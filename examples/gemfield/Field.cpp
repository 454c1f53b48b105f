#include "Field.h"

#include <algorithm>
#include <random>
#include <set>
#include <utility>

#include "Gem.h"
#include "Miner.h"
#include "Rock.h"

namespace gemfield {

namespace {

constexpr int kYellow = 3;
constexpr int kCyan = 6;
constexpr int kWhite = 7;
constexpr char kFence = '#';

constexpr int kRockCount = 150;
constexpr int kGemCount = 40;
// The same field on every run and every machine: the generator's sequence is fixed by
// the standard, and its numbers are taken without a distribution, whose results are not.
constexpr std::minstd_rand::result_type kSeed = 20260101;
// Nothing is scattered this close to the start. The first steps meet only what is put
// there: a gem in reach on the right, a rock in the way above, and a rock just beside
// the way down, which the miner passes without touching it.
constexpr int kClearColumns = 9;
constexpr int kClearRows = 5;
constexpr int kFirstGemX = START_X + 5;
constexpr int kRockAboveX = START_X + 1;
constexpr int kRockAboveY = START_Y - 3;
constexpr int kRockBesideX = START_X + MINER_WIDTH;
constexpr int kRockBesideY = START_Y + 1;

constexpr const char* kHelp = "arrows or w a s d: walk   click: walk there   q: quit";
constexpr const char* kBanner = "Every gem found! q quits.";

}  // namespace

Box fieldBox() { return Box(Position(0, 0), FIELD_WIDTH, FIELD_HEIGHT); }

// The boundary counts cells as the screen does, columns corner to corner + extent - 1;
// an object's box covers corner to corner + extent, both ends included.
bool insideFence(Box box) {
  const Box field = WorldManager::getInstance().getBoundry();
  const Position at = box.getCorner();
  const Position start = field.getCorner();
  return at.getX() > start.getX() && at.getY() > start.getY() &&
         at.getX() + box.getHorizontal() < start.getX() + field.getHorizontal() - 1 &&
         at.getY() + box.getVertical() < start.getY() + field.getVertical() - 1;
}

Position nearestInsideFence(Box box) {
  const Box field = WorldManager::getInstance().getBoundry();
  const Position at = box.getCorner();
  const Position start = field.getCorner();
  const int lastX = start.getX() + field.getHorizontal() - 2 - box.getHorizontal();
  const int lastY = start.getY() + field.getVertical() - 2 - box.getVertical();
  return Position(std::clamp(at.getX(), start.getX() + 1, std::max(lastX, start.getX() + 1)),
                  std::clamp(at.getY(), start.getY() + 1, std::max(lastY, start.getY() + 1)));
}

Field::Field() {
  setType("field");
  // The controller stands at (0, 0) like any object; it must not block that cell.
  setSolidState(INTANGIBLE);
  setAltitude(4);
  registerInterest(STEP_EVENT);
  registerInterest(KEYBOARD_EVENT);
  scatter();
  addHud(GEMS_LABEL, UPPER_LEFT, kYellow);
  addHud(X_LABEL, UPPER_MIDDLE, kWhite);
  addHud(Y_LABEL, UPPER_RIGHT, kWhite);
  gems_ = hud_.front().item;
}

void Field::addHud(const char* label, ViewObjectLocation location, int color) {
  auto* const item = new ViewObject;
  item->setViewString(label);
  item->setLocation(location);
  item->setColor(color);
  hud_.push_back(HudItem{item, location});
}

void Field::scatter() {
  std::set<std::pair<int, int>> taken;
  const auto place = [&taken](int x, int y) { return taken.insert({x, y}).second; };
  new Gem(Position(kFirstGemX, START_Y));
  place(kFirstGemX, START_Y);
  ++gemCount_;
  new Rock(Position(kRockAboveX, kRockAboveY));
  place(kRockAboveX, kRockAboveY);
  new Rock(Position(kRockBesideX, kRockBesideY));
  place(kRockBesideX, kRockBesideY);

  std::minstd_rand random(kSeed);
  const auto pick = [&random](int count) { return 1 + static_cast<int>(random() % static_cast<unsigned>(count)); };
  const auto nearStart = [](int x, int y) {
    return x >= START_X - kClearColumns && x <= START_X + kClearColumns && y >= START_Y - kClearRows &&
           y <= START_Y + kClearRows;
  };
  int rocks = 2;
  // Far more tries than the field can need; the loop ends even on a crowded field.
  for (int attempt = 0; attempt < 100 * (kRockCount + kGemCount) && (rocks < kRockCount || gemCount_ < kGemCount);
       ++attempt) {
    const int x = pick(FIELD_WIDTH - 2);
    const int y = pick(FIELD_HEIGHT - 2);
    if (nearStart(x, y) || !place(x, y)) {
      continue;
    }
    if (rocks < kRockCount) {
      new Rock(Position(x, y));
      ++rocks;
    } else {
      new Gem(Position(x, y));
      ++gemCount_;
    }
  }
}

int Field::eventHandler(Event* event) {
  if (event->isType(STEP_EVENT)) {
    // The game loop's start-up sizes the boundary to the screen; the field puts its own
    // back before anything moves or is drawn.
    WorldManager::getInstance().setBoundry(fieldBox());
    fitView();
    return 1;
  }
  if (event->isType(KEYBOARD_EVENT)) {
    const int key = static_cast<EventKeyboard*>(event)->getKey();
    if (key == 'q' || key == 'Q') {
      LogManager::getInstance().log("Field::eventHandler()", "quit with %i of %i gems", gems_->getValue(), gemCount_);
      GameManager::getInstance().setGameOver();
    }
    return 1;
  }
  return 0;
}

// The miner moves the view's corner; the field only sizes it.
void Field::fitView() {
  WorldManager& world = WorldManager::getInstance();
  const GraphicsManager& graphics = GraphicsManager::getInstance();
  Box view = world.getView();
  if (view.getHorizontal() == graphics.getHorizontal() && view.getVertical() == graphics.getVertical()) {
    return;
  }
  view.setHorizontal(graphics.getHorizontal());
  view.setVertical(graphics.getVertical());
  world.setView(view);
  // A view object works its place out from the view's size when it is told its location.
  for (const HudItem& hud : hud_) {
    hud.item->setLocation(hud.location);
  }
}

void Field::draw() {
  drawFence();
  GraphicsManager& graphics = GraphicsManager::getInstance();
  const Box view = WorldManager::getInstance().getView();
  const int middle = view.getHorizontal() / 2;
  graphics.drawString(graphics.viewToWorld(Position(middle, view.getVertical() - 1)), kHelp, ALIGN_CENTRE, kCyan);
  if (gems_->getValue() >= gemCount_) {
    graphics.drawString(graphics.viewToWorld(Position(middle, view.getVertical() / 2 - 2)), kBanner, ALIGN_CENTRE,
                        kYellow);
  }
}

// Only the part of the fence inside the view is drawn: the rest would be clipped anyway.
void Field::drawFence() const {
  GraphicsManager& graphics = GraphicsManager::getInstance();
  const WorldManager& world = WorldManager::getInstance();
  const Box field = world.getBoundry();
  const Box view = world.getView();
  const int left = field.getCorner().getX();
  const int top = field.getCorner().getY();
  const int right = left + field.getHorizontal() - 1;
  const int bottom = top + field.getVertical() - 1;
  const int fromX = std::max(left, view.getCorner().getX());
  const int toX = std::min(right, view.getCorner().getX() + view.getHorizontal() - 1);
  const int fromY = std::max(top, view.getCorner().getY());
  const int toY = std::min(bottom, view.getCorner().getY() + view.getVertical() - 1);
  for (int x = fromX; x <= toX; ++x) {
    graphics.drawCh(Position(x, top), kFence, kWhite);
    graphics.drawCh(Position(x, bottom), kFence, kWhite);
  }
  for (int y = fromY; y <= toY; ++y) {
    graphics.drawCh(Position(left, y), kFence, kWhite);
    graphics.drawCh(Position(right, y), kFence, kWhite);
  }
}

}  // namespace gemfield
