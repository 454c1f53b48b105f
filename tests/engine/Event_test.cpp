/*
 * Checks the event classes as plain value holders: the tag each type carries, the values a new
 * event starts with, and that what goes in through constructors and setters comes out of the
 * getters unchanged. Events are built directly and no manager or world takes part, so the tests
 * share no state and can run in any order.
 */
#include <brimstack/Event.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

#include <brimstack/EventCollision.h>
#include <brimstack/EventKeyboard.h>
#include <brimstack/EventMouse.h>
#include <brimstack/EventOut.h>
#include <brimstack/EventStep.h>

using namespace brimstack;

namespace brimstack { class Object; }

namespace {

// Events never dereference the objects they name, so made-up addresses stand in.
Object* fakeObject(std::uintptr_t n) { return reinterpret_cast<Object*>(n * alignof(std::max_align_t)); }

TEST(Events, EachTypeCarriesItsTag) {
  const struct {
    // Held through the base class, so the derived constructor has to supply the tag, and deleting
    // each entry relies on the virtual destructor checked below.
    std::unique_ptr<Event> event;
    const char* tag;
  } cases[] = {
      {std::make_unique<Event>(), "__undefined__"},      {std::make_unique<EventStep>(), "__step__"},
      {std::make_unique<EventOut>(), "__outofbounds__"}, {std::make_unique<EventKeyboard>(), "__keyboard__"},
      {std::make_unique<EventMouse>(), "__mouse__"},     {std::make_unique<EventCollision>(), "__collision__"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tag);
    EXPECT_EQ(c.event->getType(), c.tag);
  }
  // The constructor with arguments is a separate path and must set the same tag as the default
  // one.
  EXPECT_EQ(EventCollision(nullptr, nullptr, Position()).getType(), "__collision__");
  // Senders and receivers hold events through the base class only.
  EXPECT_TRUE(std::has_virtual_destructor<Event>::value);
}

TEST(Events, SetTypeReplacesTheTagAndGetTypeHandsOutACopy) {
  Event event;
  event.setType("__custom__");
  std::string copy = event.getType();
  EXPECT_EQ(copy, "__custom__");
  copy[2] = 'X';
  copy += "tail";
  EXPECT_EQ(event.getType(), "__custom__");
}

TEST(Events, NewEventsHoldTheirDefaults) {
  EXPECT_EQ(EventOut().getLoc(), EDGE_NONE);
  // Pins the number as well as the name, so an enumerator inserted before this one fails here.
  EXPECT_EQ(static_cast<int>(EDGE_NONE), 4);
  EXPECT_EQ(EventKeyboard().getKey(), 0);

  const EventMouse mouse;
  EXPECT_EQ(mouse.getMouseAction(), MOUSE_NO_ACTION);
  EXPECT_EQ(static_cast<int>(MOUSE_NO_ACTION), 4);
  EXPECT_EQ(mouse.getMouseX(), 0);
  EXPECT_EQ(mouse.getMouseY(), 0);

  const EventCollision collision;
  EXPECT_EQ(collision.getObj1(), nullptr);
  EXPECT_EQ(collision.getObj2(), nullptr);
  EXPECT_EQ(collision.getPosition().getX(), 0);
  EXPECT_EQ(collision.getPosition().getY(), 0);
}

TEST(Events, CollisionConstructorKeepsMoverThenObstacleThenCell) {
  // Two different addresses and two different coordinates make a swap within either pair visible.
  const EventCollision collision(fakeObject(1), fakeObject(2), Position(12, -3));
  EXPECT_EQ(collision.getObj1(), fakeObject(1));
  EXPECT_EQ(collision.getObj2(), fakeObject(2));
  EXPECT_EQ(collision.getPosition().getX(), 12);
  EXPECT_EQ(collision.getPosition().getY(), -3);
}

TEST(Events, SettersStoreAnyValueUnchanged) {
  EventOut out;
  const OutLocation edges[] = {EDGE_TOP, EDGE_LEFT, EDGE_RIGHT, EDGE_BOTTOM, EDGE_NONE};
  for (OutLocation edge : edges) {
    out.setLoc(edge);
    EXPECT_EQ(out.getLoc(), edge);
  }

  EventKeyboard keyboard;
  // Negative codes, zero and both int limits: the setter must neither clamp nor reject a key.
  for (int key : {-1, 0, 27, 259, 410, INT_MAX, INT_MIN}) {
    keyboard.setKey(key);
    EXPECT_EQ(keyboard.getKey(), key);
  }

  EventMouse mouse;
  mouse.setMouseAction(MOUSE_CLICK);
  // Neither coordinate has to lie on a screen; the event stores what it is given and leaves range
  // checks to others.
  mouse.setMouseX(-7);
  mouse.setMouseY(INT_MAX);
  EXPECT_EQ(mouse.getMouseAction(), MOUSE_CLICK);
  EXPECT_EQ(mouse.getMouseX(), -7);
  EXPECT_EQ(mouse.getMouseY(), INT_MAX);

  EventCollision collision;
  collision.setObj1(fakeObject(3));
  collision.setObj2(fakeObject(4));
  collision.setPosition(Position(-1, 99));
  EXPECT_EQ(collision.getObj1(), fakeObject(3));
  EXPECT_EQ(collision.getObj2(), fakeObject(4));
  EXPECT_EQ(collision.getPosition().getX(), -1);
  EXPECT_EQ(collision.getPosition().getY(), 99);
}

}  // namespace
