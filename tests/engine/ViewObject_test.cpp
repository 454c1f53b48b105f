/*
 * Checks how a view object places itself, builds its text and reacts to view events, using the
 * real world and graphics managers. The fixture gives the world an 80 by 24 view before a test
 * makes its objects, because a new view object takes its position from the view in force at that
 * moment. Tests then either set border, location, value or colour and read the result back, from
 * the object or the back buffer, or deliver an event and read the value and the log. The world
 * owns the objects, so a test that must drop one early marks it and runs an update.
 */
#include <brimstack/ViewObject.h>

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include <brimstack/Box.h>
#include <brimstack/Event.h>
#include <brimstack/Object.h>
#include <brimstack/EventView.h>
#include <brimstack/GraphicsManager.h>
#include "Harness.h"
#include <brimstack/Position.h>
#include <brimstack/WorldManager.h>

using namespace brimstack;

namespace {

// Counts over the whole log so far. Tests that expect an absolute number need a log that is empty
// when they start; tests that loop compare against a count taken beforehand.
int countViewEvents() { return harness::countLogLines("ViewObject::eventHandler()", "event"); }

// An 80 x 24 screen with the world's view the same size, corner at (0, 0).
class ViewObjects : public testing::Test {
 protected:
  void SetUp() override {
    GraphicsManager::getInstance();
    setViewCorner(Position(0, 0));
  }

  // Only the corner varies. The size stays at 80 x 24, so the expected columns and rows hold
  // wherever the view stands.
  void setViewCorner(Position corner) { world().setView(Box(corner, 80, 24)); }
  WorldManager& world() { return WorldManager::getInstance(); }
  // The world owns every view object.
  ViewObject* make(const std::string& label = "", int value = 0) {
    // No insert call follows: constructing the object is enough for the world to know it. The
    // returned pointer is borrowed and dangles after the update that deletes a marked object.
    auto* const view = new ViewObject;
    view->setViewString(label);
    view->setValue(value);
    return view;
  }
  // One frame: the world drawn into an erased back buffer.
  void drawFrame() {
    // The swap comes first so that leftovers of the previous frame are gone, and so that the new
    // drawing is still in the back buffer when the test reads it.
    GraphicsManager::getInstance().swapBuffers();
    world().draw();
  }
  void send(const std::string& tag, int value, bool delta) {
    // The event lives on the stack, so delivery has to be finished when onEvent() returns. The
    // tests depend on that too, as they read the values straight afterwards.
    EventView event(tag, value, delta);
    world().onEvent(&event);
  }
  // The characters of a screen row from column x on.
  std::string textAt(int x, int y, int length) {
    // Both at() and substr() throw when the row or the start column lies outside the buffer, so a
    // wrong coordinate fails the test instead of reading stray memory.
    return harness::bufferRows().at(static_cast<size_t>(y)).substr(static_cast<size_t>(x), static_cast<size_t>(length));
  }
  // Whether the cells from x on, and only those, are drawn in the colour, in bold.
  void expectDrawnSpan(int x, int y, int length, int color) {
    for (int column = x; column < x + length; ++column) {
      SCOPED_TRACE("column " + std::to_string(column));
      const harness::Cell cell = harness::cellAt(column, y);
      EXPECT_EQ(cell.pair, color);
      EXPECT_TRUE(cell.bold);
    }
    // The neighbours on both sides must still have colour pair 0, which catches text that is too
    // long or shifted. The span therefore has to start at column 1 or later and end before the
    // last column.
    EXPECT_EQ(harness::cellAt(x - 1, y).pair, 0) << "nothing drawn before the text";
    EXPECT_EQ(harness::cellAt(x + length, y).pair, 0) << "nothing drawn after the text";
  }
};

// Columns are a sixth, a half and five sixths of the width, rounded down: 80 / 6 = 13, 80 / 2 =
// 40, 80 * 5 / 6 = 66. The top row is 0, or 1 with a border; the bottom row is 24 - 1 = 23, or 24
// - 2 = 22 with a border. Values that name no location give (0, 0).
TEST_F(ViewObjects, SixLocationsOnAnEightyByTwentyFourView) {
  const struct {
    int location;
    bool border;
    Position expected;
  } cases[] = {
      {UPPER_LEFT, true, Position(13, 1)},    {UPPER_LEFT, false, Position(13, 0)},
      {UPPER_MIDDLE, true, Position(40, 1)},  {UPPER_MIDDLE, false, Position(40, 0)},
      {UPPER_RIGHT, true, Position(66, 1)},   {UPPER_RIGHT, false, Position(66, 0)},
      {LOWER_LEFT, true, Position(13, 22)},   {LOWER_LEFT, false, Position(13, 23)},
      {LOWER_MIDDLE, true, Position(40, 22)}, {LOWER_MIDDLE, false, Position(40, 23)},
      {LOWER_RIGHT, true, Position(66, 22)},  {LOWER_RIGHT, false, Position(66, 23)},
      {7, true, Position(0, 0)},              {7, false, Position(0, 0)},
      {-1, true, Position(0, 0)},
  };
  ViewObject* const view = make();
  for (const auto& c : cases) {
    SCOPED_TRACE("location " + std::to_string(c.location) + (c.border ? " with border" : " without border"));
    // Starts from a place no case expects, so that (0, 0) for an unknown location proves the
    // position was written and not just left alone.
    view->setPosition(Position(-9, -9));
    view->setBorder(c.border);
    view->setLocation(static_cast<ViewObjectLocation>(c.location));
    EXPECT_EQ(view->getPosition().getX(), c.expected.getX());
    EXPECT_EQ(view->getPosition().getY(), c.expected.getY());
    EXPECT_EQ(view->getBox().getCorner().getX(), c.expected.getX()) << "the box moves with it";
    EXPECT_EQ(view->getBox().getCorner().getY(), c.expected.getY());
  }
}

// The arithmetic must neither overflow nor wrap. INT_MIN + 1 rows with a border would give INT_MIN
// - 1 and stops at INT_MIN, while INT_MIN + 2 without one gives INT_MIN + 1 exactly. Five sixths
// of INT_MAX is 1789569705, although five times INT_MAX does not fit in an int. Negative widths
// round towards zero, hence -1789569706.
TEST_F(ViewObjects, LocationsOnViewsAtTheIntLimitsStopAtThem) {
  const struct {
    int horizontal;
    int vertical;
    int location;
    bool border;
    Position expected;
  } cases[] = {
      {80, INT_MIN, LOWER_LEFT, true, Position(13, INT_MIN)},
      {80, INT_MIN, LOWER_MIDDLE, false, Position(40, INT_MIN)},
      {80, INT_MIN + 1, LOWER_RIGHT, true, Position(66, INT_MIN)},
      {80, INT_MIN + 1, LOWER_LEFT, false, Position(13, INT_MIN)},
      {80, INT_MIN + 2, LOWER_LEFT, true, Position(13, INT_MIN)},
      {80, INT_MIN + 2, LOWER_LEFT, false, Position(13, INT_MIN + 1)},
      {80, INT_MIN, UPPER_LEFT, true, Position(13, 1)},
      {80, INT_MAX, LOWER_MIDDLE, true, Position(40, INT_MAX - 2)},
      {INT_MAX, 24, UPPER_RIGHT, true, Position(1789569705, 1)},
      {INT_MAX, 24, UPPER_MIDDLE, false, Position(1073741823, 0)},
      {INT_MIN, 24, LOWER_RIGHT, true, Position(-1789569706, 22)},
  };
  ViewObject* const view = make();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.horizontal) + " x " + std::to_string(c.vertical) + ", location " +
                 std::to_string(c.location) + (c.border ? " with border" : " without border"));
    // The view must change before setLocation(), which works out the position from the view's size
    // at the time of the call.
    world().setView(Box(Position(0, 0), c.horizontal, c.vertical));
    view->setBorder(c.border);
    view->setLocation(static_cast<ViewObjectLocation>(c.location));
    EXPECT_EQ(view->getPosition().getX(), c.expected.getX());
    EXPECT_EQ(view->getPosition().getY(), c.expected.getY());
  }
}

// The border counts only at the moment setLocation() runs. Row 22 was chosen with the border on,
// and switching it off does not move the object to 23; a caller has to set the location again.
TEST_F(ViewObjects, BorderChangedAfterwardsDoesNotMoveTheObject) {
  ViewObject* const view = make();
  view->setLocation(LOWER_LEFT);
  view->setBorder(false);
  EXPECT_EQ(view->getPosition().getY(), 22);
}

// The starting position (40, 1) is that of UPPER_MIDDLE with a border on the 80 x 24 view.
TEST_F(ViewObjects, NewViewObjectIsAnIntangibleFrontLayerObjectShowingBlankAndZero) {
  ViewObject* const view = make();
  EXPECT_EQ(view->getType(), "ViewObject");
  EXPECT_EQ(view->getSolidState(), INTANGIBLE);
  EXPECT_EQ(view->getAltitude(), 4);
  EXPECT_EQ(view->getValue(), 0);
  EXPECT_TRUE(view->getBorder());
  EXPECT_EQ(view->getColor(), 7);
  EXPECT_EQ(view->getViewString(), "");
  EXPECT_EQ(view->getPosition().getX(), 40);
  EXPECT_EQ(view->getPosition().getY(), 1);

  drawFrame();
  // A blank, the empty label, a blank, "0", a blank: four cells centred on column 40.
  EXPECT_EQ(textAt(38, 1, 4), "  0 ");
  expectDrawnSpan(38, 1, 4, 7);
  EXPECT_EQ(harness::countLogLines("ViewObject::draw()", "draw"), 1);
}

// An empty view puts the middle column at 0, but the border still pushes the row down to 1. So the
// order matters: objects made before setView() end up in the corner.
TEST_F(ViewObjects, ViewObjectMadeBeforeTheViewIsSetStandsAtTheTopLeftCorner) {
  world().setView(Box());
  ViewObject* const view = make();
  EXPECT_EQ(view->getPosition().getX(), 0);
  EXPECT_EQ(view->getPosition().getY(), 1);
}

// The border adds one blank at each end of the text. " Score 120 " has 11 characters and starts at
// 40 - 11 / 2 = 35; "Score 120" has 9 and starts at 40 - 4 = 36.
TEST_F(ViewObjects, TextIsLabelAndValueCentredOnTheLocationColumn) {
  const struct {
    bool border;
    int value;
    int color;
    const char* text;
  } cases[] = {
      {true, 120, 7, " Score 120 "},
      {false, 120, 7, "Score 120"},
      {true, -45, 3, " Score -45 "},
      {false, 0, 2, "Score 0"},
  };
  ViewObject* const view = make("Score");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    view->setBorder(c.border);
    // Has to follow setBorder(), since changing the border alone leaves the row where it was.
    view->setLocation(UPPER_MIDDLE);
    view->setValue(c.value);
    view->setColor(c.color);
    drawFrame();
    const int length = static_cast<int>(std::string(c.text).size());
    const int row = c.border ? 1 : 0;
    const int start = 40 - length / 2;
    EXPECT_EQ(textAt(start, row, length), c.text);
    expectDrawnSpan(start, row, length, c.color);
  }
}

// With delta the event's value is added, 120 - 200 = -80; without it the value is replaced. The
// label must match exactly, including case and trailing blanks. An event for another label changes
// nothing, yet it still returns 1 and is logged.
TEST_F(ViewObjects, ViewEventsSetOrAddToTheValueOfTheMatchingLabel) {
  const struct {
    const char* tag;
    int value;
    bool delta;
    int expected;
  } cases[] = {
      {"Score", 5, true, 125},  {"Score", 5, false, 5},  {"Score", -200, true, -80},
      {"score", 5, true, 120},  {"score", 5, false, 120}, {"Score ", 5, false, 120},
      {"Scor", 5, false, 120},  {"", 5, false, 120},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.tag + "\"" + (c.delta ? " add " : " set ") + std::to_string(c.value));
    ViewObject* const view = make("Score", 120);
    // The log keeps the lines of earlier cases, so only the difference counts.
    const int eventsBefore = countViewEvents();
    EventView event(c.tag, c.value, c.delta);
    EXPECT_EQ(view->eventHandler(&event), 1) << "every view event is handled";
    EXPECT_EQ(view->getValue(), c.expected);
    EXPECT_EQ(countViewEvents(), eventsBefore + 1);
    world().markForDelete(view);
    world().update();
  }
}

// A sum that leaves the int range stops at the nearer limit instead of overflowing. INT_MAX +
// INT_MIN is -1, which fits, so it must come out exact and not clamped.
TEST_F(ViewObjects, AddingPastTheIntLimitsStopsAtThem) {
  const struct {
    int start;
    int added;
    int expected;
  } cases[] = {
      {INT_MAX, 1, INT_MAX},          {INT_MAX - 1, 1, INT_MAX},     {INT_MAX, INT_MAX, INT_MAX},
      {INT_MIN, -1, INT_MIN},         {INT_MIN, INT_MIN, INT_MIN},   {INT_MAX, INT_MIN, -1},
      {INT_MIN + 1, -1, INT_MIN},     {-5, INT_MIN, INT_MIN},        {5, INT_MAX, INT_MAX},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + " + " + std::to_string(c.added));
    ViewObject* const view = make("Score", c.start);
    EventView event("Score", c.added, true);
    EXPECT_EQ(view->eventHandler(&event), 1);
    EXPECT_EQ(view->getValue(), c.expected);
    world().markForDelete(view);
    world().update();
  }
}

// The world passes the event to all three objects and the label is compared by each receiver,
// which is why the log shows three events for two changed values.
TEST_F(ViewObjects, UpdateSentThroughTheWorldChangesEveryViewObjectWithTheLabel) {
  ViewObject* const first = make("Score", 10);
  ViewObject* const second = make("Score", 20);
  ViewObject* const other = make("Lives", 3);
  send("Score", 5, true);
  EXPECT_EQ(first->getValue(), 15);
  EXPECT_EQ(second->getValue(), 25);
  EXPECT_EQ(other->getValue(), 3);
  EXPECT_EQ(countViewEvents(), 3) << "each view object receives the event";

  send("Lives", 0, false);
  EXPECT_EQ(other->getValue(), 0);
  EXPECT_EQ(first->getValue(), 15);
}

// For other event types the handler returns 0 and leaves both value and log untouched, unlike a
// view event with a foreign label, which returns 1.
TEST_F(ViewObjects, OtherEventsAreNotHandled) {
  ViewObject* const view = make("Score", 120);
  Event step;
  step.setType("__step__");
  Event look;
  look.setType("__eventview");
  EXPECT_EQ(view->eventHandler(&step), 0);
  EXPECT_EQ(view->eventHandler(&look), 0);
  EXPECT_EQ(view->getValue(), 120);
  EXPECT_EQ(countViewEvents(), 0);
}

TEST_F(ViewObjects, ViewEventWithNoViewObjectReachesNothing) {
  send("Score", 5, true);
  EXPECT_EQ(countViewEvents(), 0);

  ViewObject* const view = make("Score", 1);
  world().markForDelete(view);
  // The deletion takes place here, not when marking. From this line on the pointer must not be
  // used.
  world().update();
  send("Score", 5, true);
  EXPECT_EQ(countViewEvents(), 0) << "a deleted view object withdrew its interest";
}

// The position of a view object is a screen cell, not a world coordinate. If the view's corner
// were subtracted when drawing, a corner at (10, 5) would shift the text from (66, 22) to (56,
// 17).
TEST_F(ViewObjects, TextStaysOnTheSameScreenCellsWhenTheViewMoves) {
  make("Score", 120)->setLocation(LOWER_RIGHT);
  make("Lives", 3);
  drawFrame();
  const std::vector<std::string> atOrigin = harness::bufferRows();
  // Eleven characters centred on column 66 start at 66 - 5 = 61.
  ASSERT_EQ(atOrigin.at(22).substr(66 - 5, 11), " Score 120 ");

  setViewCorner(Position(10, 5));
  drawFrame();
  EXPECT_EQ(harness::bufferRows(), atOrigin);
  EXPECT_EQ(harness::cellAt(66, 22).pair, 7);
}

// The object moves onto the view object's own cell, (40, 1). A result of 0 means the move was
// made, and the updates afterwards must leave the view object's position and value as they were.
TEST_F(ViewObjects, BlockingObjectPassesThroughWithoutAnyCollision) {
  ViewObject* const view = make("Score", 1);
  auto* const mover = new Object;
  EXPECT_EQ(world().moveObject(mover, Position(40, 1)), 0);
  EXPECT_EQ(mover->getPosition().getX(), 40);
  EXPECT_EQ(harness::countLogLines("ViewObject::eventHandler()", "event"), 0);
  for (int i = 0; i < 3; ++i) {
    world().update();
  }
  EXPECT_EQ(view->getPosition().getX(), 40);
  EXPECT_EQ(view->getPosition().getY(), 1);
  EXPECT_EQ(view->getValue(), 1);
}

}  // namespace
