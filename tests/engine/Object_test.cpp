/*
 * Checks what a game object gets from its base class: turning fractional velocities into whole
 * cells, uids, a box that follows position and sprite, event interests registered with the
 * managers, and animated drawing. A new object enters the world from its own constructor, so tests
 * create one with new and delete it through the world manager. The log keeps growing within a
 * test, so checks either subtract a count taken earlier or look for lines that name a particular
 * uid or tag. Several tests name uid 0 outright and need the uid counter to start fresh.
 */
#include <brimstack/Object.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <brimstack/Box.h>
#include <brimstack/Event.h>
#include <brimstack/EventKeyboard.h>
#include <brimstack/EventMouse.h>
#include <brimstack/EventStep.h>
#include <brimstack/Frame.h>
#include <brimstack/GameManager.h>
#include <brimstack/GraphicsManager.h>
#include "Harness.h"
#include <brimstack/InputManager.h>
#include <brimstack/Manager.h>
#include <brimstack/ResourceManager.h>
#include <brimstack/Sprite.h>
#include <brimstack/WorldManager.h>

using namespace brimstack;

namespace {

// Keeps the type of every event it receives and notes its own destruction.
class Recorder : public Object {
 public:
  Recorder() = default;
  // The flag must outlive the object, because the destructor writes through this pointer.
  explicit Recorder(bool* destroyed) : destroyed_(destroyed) {}
  ~Recorder() override {
    if (destroyed_ != nullptr) {
      *destroyed_ = true;
    }
  }

  int eventHandler(Event* event) override {
    // The type is kept rather than the event pointer, since managersReaching sends events that
    // live only for one loop pass.
    received.push_back(event->getType());
    return 1;
  }

  std::vector<std::string> received;

 private:
  bool* destroyed_ = nullptr;
};

std::string uidText(const Object* object) { return std::to_string(object->getUID()); }

// Deletes the object the way the rest of the system does.
void destroy(Object* object) {
  // Both calls are needed. After them the destructor has run, as the flag of a Recorder shows, so
  // the caller must not use the pointer again.
  WorldManager::getInstance().markForDelete(object);
  WorldManager::getInstance().executeMarkedForDelete();
}

// ---------------------------------------------------------------------------------------
// Velocity steps

struct VelocityCase {
  float velocity;
  std::vector<int> cells;
};

// The expected cells fit a countdown that starts at 0, loses the speed on each call and gains 1
// for each cell moved until it is above 0. With 1.0 it goes to -1, then 0, then 1, which is 2
// cells; the next call goes to 0, then 1, which is 1 cell. With 0.5 it goes to -0.5 and back to
// 0.5 for 1 cell, then to 0 and up to 1 for another, then to 0.5 for none.
const VelocityCase kVelocityCases[] = {
    {1.0F, {2, 1, 1, 1, 1, 1, 1, 1}},      {0.5F, {1, 1, 0, 1, 0, 1, 0, 1}},
    {-0.5F, {-1, -1, 0, -1, 0, -1, 0, -1}}, {0.25F, {1, 0, 0, 1, 0, 0, 0, 1}},
    {2.0F, {3, 2, 2, 2, 2, 2, 2, 2}},
};

// Each axis has a countdown of its own: y runs the opposite velocity of x, interleaved
// call by call, and must mirror x's sequence exactly.
TEST(ObjectVelocity, StepSequencesOfANewObjectOnBothAxes) {
  for (const VelocityCase& c : kVelocityCases) {
    SCOPED_TRACE("velocity " + std::to_string(c.velocity));
    // Each case needs a new object, because a used one would carry its countdown into the next
    // sequence.
    Object* const object = new Object;
    object->setVelX(c.velocity);
    object->setVelY(-c.velocity);
    std::vector<int> xs;
    std::vector<int> ys;
    for (size_t i = 0; i < c.cells.size(); ++i) {
      xs.push_back(object->getVelXStep());
      ys.push_back(object->getVelYStep());
    }
    std::vector<int> mirrored;
    for (int cells : c.cells) {
      mirrored.push_back(-cells);
    }
    EXPECT_EQ(xs, c.cells);
    EXPECT_EQ(ys, mirrored);
  }
}

TEST(ObjectVelocity, ATenthOfACellMovesOnTheFirstStepThenEveryTenth) {
  Object* const object = new Object;
  object->setVelY(0.1F);
  std::vector<int> movingSteps;
  // The first step takes the countdown from 0 to -0.1 and back to 0.9, so nine more steps reach 0
  // at step 10, and from then on each refill to 1 lasts ten steps. 0.1 has no exact binary form,
  // so a hundred steps also check that rounding does not shift a move to a neighbouring step.
  for (int step = 1; step <= 100; ++step) {
    const int cells = object->getVelYStep();
    if (cells != 0) {
      EXPECT_EQ(cells, 1) << "step " << step;
      movingSteps.push_back(step);
    }
  }
  EXPECT_EQ(movingSteps, (std::vector<int>{1, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));
}

// A velocity history: the velocity set before each call and the cells that call yields.
struct VelocityHistory {
  const char* name;
  std::vector<std::pair<float, int>> calls;
};

// In the first history 0.5 leaves the countdown at 0.5; 0.25 then takes it to 0.25 for no cell and
// to 0 for one, which refills it to 1, and the next cell comes four calls later. A velocity change
// that reset the countdown to 0 would give a cell at once instead.
const VelocityHistory kHistories[] = {
    {"a slower velocity starts from the countdown left at 0.5",
     {{0.5F, 1}, {0.25F, 0}, {0.25F, 1}, {0.25F, 0}, {0.25F, 0}, {0.25F, 0}, {0.25F, 1}}},
    {"velocity 0 yields nothing and leaves the countdown at 0.5",
     {{0.5F, 1}, {0.0F, 0}, {0.0F, 0}, {0.0F, 0}, {0.0F, 0}, {0.0F, 0}, {0.25F, 0}, {0.25F, 1}}},
    {"a reversed velocity keeps the countdown too", {{0.5F, 1}, {-0.25F, 0}, {-0.25F, -1}, {-0.25F, 0}}},
    {"velocity 0 on a new object never moves and the first real step still moves",
     {{0.0F, 0}, {0.0F, 0}, {0.0F, 0}, {0.25F, 1}, {0.25F, 0}}},
};

void expectHistory(const VelocityHistory& history) {
  SCOPED_TRACE(history.name);
  Object* const object = new Object;
  std::vector<int> got;
  std::vector<int> expected;
  for (const auto& [velocity, cells] : history.calls) {
    object->setVelX(velocity);
    got.push_back(object->getVelXStep());
    expected.push_back(cells);
  }
  EXPECT_EQ(got, expected);
  // NaN compares unequal to itself, so a history must not end on a NaN velocity; it must also hold
  // at least one call.
  EXPECT_EQ(object->getVelX(), history.calls.back().first);
}

TEST(ObjectVelocity, ChangingTheVelocityKeepsTheCountdown) {
  for (const VelocityHistory& history : kHistories) {
    expectHistory(history);
  }
}

constexpr float kInfinity = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A step of 2^31 cells or more does not fit an int: it saturates, and the countdown is
// refilled as after any step, so a later ordinary velocity moves as usual.
const VelocityHistory kLimitHistories[] = {
    {"2^31 cells a step", {{2147483648.0F, INT_MAX}, {2147483648.0F, INT_MAX}, {0.5F, 0}, {0.5F, 1}}},
    {"minus 2^31 cells a step", {{-2147483648.0F, INT_MIN}, {-0.5F, 0}, {-0.5F, -1}}},
    {"the largest floats", {{FLT_MAX, INT_MAX}, {-FLT_MAX, INT_MIN}, {0.5F, 0}, {0.5F, 1}}},
    {"infinities", {{kInfinity, INT_MAX}, {-kInfinity, INT_MIN}, {kInfinity, INT_MAX}, {0.5F, 0}, {0.5F, 1}}},
    {"NaN moves nothing and keeps the countdown at 0.5", {{0.5F, 1}, {kNaN, 0}, {-kNaN, 0}, {0.5F, 1}}},
    {"NaN on a new object, then the first real step still moves", {{kNaN, 0}, {0.25F, 1}, {0.25F, 0}}},
};

// The countdown after a saturated step is 1, as the two 0.5 calls show: going from 1 to 0.5 gives
// no cell, from 0.5 to 0 gives one. A NaN that got into the countdown would survive later
// subtractions, which is why the histories go on with ordinary velocities after it.
TEST(ObjectVelocity, StepsBeyondTheIntRangeSaturateAndNaNMovesNothing) {
  for (const VelocityHistory& history : kLimitHistories) {
    expectHistory(history);
  }
}

// ---------------------------------------------------------------------------------------
// Identity and geometry

TEST(ObjectIdentity, UidsStartAtZeroGrowByOneAndAreNeverReused) {
  Object* const first = new Object;
  Object* const second = new Object;
  EXPECT_EQ(first->getUID(), 0);
  EXPECT_EQ(second->getUID(), 1);
  destroy(first);
  destroy(second);
  Object* const third = new Object;
  // Two objects were created and deleted before, yet the counter goes on to 2, so a uid in the log
  // stands for one object.
  EXPECT_EQ(third->getUID(), 2);
  EXPECT_EQ(harness::countLogLines("Object::Object()", "created new object uid = 2"), 1);
}

TEST(ObjectIdentity, ANewObjectHasItsDefaultsAndIsInTheWorld) {
  Object* const object = new Object;
  EXPECT_EQ(object->getType(), "undefined");
  EXPECT_EQ(object->getPosition().getX(), 0);
  EXPECT_EQ(object->getPosition().getY(), 0);
  EXPECT_EQ(object->getAltitude(), 0);
  EXPECT_EQ(object->getSolidState(), BLOCKING);
  EXPECT_TRUE(object->isSolid());
  EXPECT_TRUE(object->isCentered());
  EXPECT_EQ(object->getSprite(), nullptr);
  EXPECT_EQ(object->getSpriteIndex(), 0);
  EXPECT_EQ(object->getSpriteSlowDown(), 1);
  EXPECT_EQ(object->getSpriteSlowDownCount(), 0);
  EXPECT_EQ(object->getVelX(), 0.0F);
  EXPECT_EQ(object->getVelY(), 0.0F);
  EXPECT_EQ(object->getEventCount(), 0);
  const Box box = object->getBox();
  EXPECT_EQ(box.getCorner().getX(), 0);
  EXPECT_EQ(box.getCorner().getY(), 0);
  EXPECT_EQ(box.getHorizontal(), 0);
  EXPECT_EQ(box.getVertical(), 0);
  EXPECT_TRUE(WorldManager::getInstance().getAllObjects().contains(object));

  // The object announces itself before the world logs taking it in.
  const std::vector<std::string> lines = harness::logLines();
  const auto created = std::find(lines.begin(), lines.end(),
                                 harness::logLine("Object::Object()", "created new object uid = 0"));
  const auto inserted = std::find(lines.begin(), lines.end(),
                                  harness::logLine("WorldManager::insertObject()", "inserting object uid = 0"));
  ASSERT_NE(created, lines.end());
  ASSERT_NE(inserted, lines.end());
  EXPECT_LT(created, inserted);
}

TEST(ObjectIdentity, SolidnessDecidesIsSolid) {
  Object* const object = new Object;
  const std::pair<Solidness, bool> cases[] = {{BLOCKING, true}, {PASSABLE, true}, {INTANGIBLE, false}};
  for (const auto& [solidness, solid] : cases) {
    SCOPED_TRACE(static_cast<int>(solidness));
    EXPECT_EQ(object->setSolidState(solidness), 0);
    EXPECT_EQ(object->getSolidState(), solidness);
    EXPECT_EQ(object->isSolid(), solid);
  }
}

// A sprite built in code: count frames of width x height, each row filled with one letter
// ('A' for frame 0, 'B' for frame 1, ...) and closed by a carriage return.
Sprite* makeSprite(int width, int height, int frames, int color) {
  // The sprites stay alive in this static vector because setSprite receives a plain pointer. Each
  // one sits behind a unique_ptr, so its address stays the same when the vector grows.
  static std::vector<std::unique_ptr<Sprite>> kept;
  kept.push_back(std::make_unique<Sprite>(frames));
  Sprite* const sprite = kept.back().get();
  sprite->setWidth(width);
  sprite->setHeight(height);
  sprite->setColor(color);
  for (int f = 0; f < frames; ++f) {
    std::string text;
    for (int row = 0; row < height; ++row) {
      // A 3 by 2 sprite gets AAA, carriage return, AAA, carriage return for frame 0. frameShownAt
      // later reads the frame number back from the letter; beyond 26 frames the capitals would run
      // out.
      text += std::string(static_cast<size_t>(width), static_cast<char>('A' + f)) + '\r';
    }
    sprite->addFrame(Frame(width, height, text));
  }
  return sprite;
}

void expectBox(const Box& box, int x, int y, int horizontal, int vertical) {
  EXPECT_EQ(box.getCorner().getX(), x);
  EXPECT_EQ(box.getCorner().getY(), y);
  EXPECT_EQ(box.getHorizontal(), horizontal);
  EXPECT_EQ(box.getVertical(), vertical);
}

TEST(ObjectGeometry, SetPositionMovesTheBoxCornerAndKeepsItsExtents) {
  Object* const object = new Object;
  object->setBox(Box(Position(1, 1), 3, 2));
  object->setPosition(Position(5, 7));
  EXPECT_EQ(object->getPosition().getX(), 5);
  EXPECT_EQ(object->getPosition().getY(), 7);
  expectBox(object->getBox(), 5, 7, 3, 2);
}

TEST(ObjectGeometry, SetSpriteSizesTheBoxWithoutMovingItAndNullKeepsTheOldSprite) {
  Object* const object = new Object;
  object->setPosition(Position(4, 9));
  Sprite* const sprite = makeSprite(3, 2, 1, 2);
  object->setSprite(sprite, false);
  EXPECT_EQ(object->getSprite(), sprite);
  expectBox(object->getBox(), 4, 9, 3, 2);

  object->setSprite(nullptr, true);
  EXPECT_EQ(object->getSprite(), sprite);
  expectBox(object->getBox(), 4, 9, 3, 2);
}

TEST(ObjectGeometry, SetUpSpriteTakesTheSpriteByLabelAndAnUnknownLabelKeepsTheOldOne) {
  harness::writeFile("sprites/box.txt", "frames 1\r\nwidth 2\r\nheight 1\r\ncolor blue\r\nab\r\nend\r\n");
  // The sprite must be loaded under its label before the object can take it by that label. Its
  // header gives the 2 by 1 extents expected for the box below.
  ResourceManager::getInstance().loadSprite("sprites/box.txt", "box");
  Sprite* const loaded = ResourceManager::getInstance().getSprite("box");
  ASSERT_NE(loaded, nullptr);

  Object* const object = new Object;
  object->setPosition(Position(3, 3));
  object->setUpSprite("box", false);
  EXPECT_EQ(object->getSprite(), loaded);
  EXPECT_FALSE(object->isCentered());
  expectBox(object->getBox(), 3, 3, 2, 1);

  // The centring flag is applied even though the label is unknown, so a failed lookup still
  // changes the object in this one respect.
  object->setUpSprite("no such label", true);
  EXPECT_EQ(object->getSprite(), loaded);
  EXPECT_TRUE(object->isCentered());
  expectBox(object->getBox(), 3, 3, 2, 1);
}

// ---------------------------------------------------------------------------------------
// Event interests

enum class Route { GAME, INPUT, WORLD };

struct ManagerEntry {
  Route route;
  Manager& manager;
};

// Delivers an event of the tag through each manager and tells which ones reached the
// recorder.
std::vector<Route> managersReaching(Recorder& recorder, const std::string& tag) {
  const ManagerEntry managers[] = {{Route::GAME, GameManager::getInstance()},
                                   {Route::INPUT, InputManager::getInstance()},
                                   {Route::WORLD, WorldManager::getInstance()}};
  std::vector<Route> reached;
  for (const ManagerEntry& entry : managers) {
    // Growth of the record, not its content, tells whether this manager delivered, so events
    // received earlier do not count. The same tag goes through all three managers, so a result
    // with one route also shows that the other two stayed silent.
    const size_t before = recorder.received.size();
    Event event;
    event.setType(tag);
    entry.manager.onEvent(&event);
    if (recorder.received.size() > before) {
      reached.push_back(entry.route);
    }
  }
  return reached;
}

struct RouteCase {
  std::string tag;
  Route route;
  const char* unregisterLine;
};

// The step tag goes to the game manager, the keyboard and mouse tags to the input manager, and the
// other tags to the world manager. Tags are matched whole and by case, so a missing ending,
// capitals or a trailing space is enough to send one to the world.
const RouteCase kRoutes[] = {
    {STEP_EVENT, Route::GAME, "sending unreg to gamemanager"},
    {KEYBOARD_EVENT, Route::INPUT, "sending unreg to inputmanager"},
    {MOUSE_EVENT, Route::INPUT, "sending unreg to inputmanager"},
    {"__collision__", Route::WORLD, "sending unreg to worldmanager"},
    {"__eventview__", Route::WORLD, "sending unreg to worldmanager"},
    {"__event_bike_destroy", Route::WORLD, "sending unreg to worldmanager"},
    // Near misses of the routed tags are ordinary world tags.
    {"__step", Route::WORLD, "sending unreg to worldmanager"},
    {"__STEP__", Route::WORLD, "sending unreg to worldmanager"},
    {"__keyboard__ ", Route::WORLD, "sending unreg to worldmanager"},
};

TEST(ObjectInterest, EachTagIsRoutedToItsManagerBothWays) {
  const std::string caller = "Object::registerInterest()";
  for (const RouteCase& c : kRoutes) {
    SCOPED_TRACE("tag '" + c.tag + "'");
    Recorder* const recorder = new Recorder;
    const std::string uid = uidText(recorder);
    // These lines repeat across cases, since keyboard and mouse share one and the world tags share
    // another, so the counts so far are subtracted below. Lines that contain the uid or the tag
    // belong to one case and need no such baseline.
    const int inputLines = harness::countLogLines(caller, "\tINPUT EVENT");
    const int unregLines = harness::countLogLines("Object::unregisterInterest()", c.unregisterLine);

    EXPECT_EQ(recorder->registerInterest(c.tag), 0);
    EXPECT_EQ(managersReaching(*recorder, c.tag), std::vector<Route>{c.route});
    EXPECT_EQ(harness::countLogLines(caller, "registering uid " + uid + " in " + c.tag), 1);
    EXPECT_EQ(harness::countLogLines(caller, "\tINPUT EVENT") - inputLines, c.route == Route::INPUT ? 1 : 0);
    EXPECT_EQ(harness::countLogLines(caller, "\tUNKNOWN EVENT " + c.tag), c.route == Route::WORLD ? 1 : 0);
    // The logged count is the one before the new tag is added, hence 0 for a first registration.
    EXPECT_EQ(harness::countLogLines(caller, "\t uid = " + uid + " has 0 eventCount"), 1);

    EXPECT_EQ(recorder->unregisterInterest(c.tag), 0);
    EXPECT_EQ(recorder->getEventCount(), 0);
    EXPECT_TRUE(managersReaching(*recorder, c.tag).empty());
    EXPECT_EQ(harness::countLogLines("Object::unregisterInterest()", c.unregisterLine) - unregLines, 1);
  }
}

TEST(ObjectInterest, AWorldTagIsAnnouncedRightAfterTheRegistrationLine) {
  Recorder* const recorder = new Recorder;
  recorder->registerInterest("__collision__");
  const std::vector<std::string> lines = harness::logLines();
  const auto registering = std::find(lines.begin(), lines.end(),
                                     harness::logLine("Object::registerInterest()", "registering uid 0 in __collision__"));
  ASSERT_NE(registering, lines.end());
  ASSERT_NE(registering + 1, lines.end());
  EXPECT_EQ(*(registering + 1), harness::logLine("Object::registerInterest()", "\tUNKNOWN EVENT __collision__"));
}

TEST(ObjectInterest, ADestroyedObjectIsInNoManagersListAndLogsEachTagOnce) {
  // One tag for each of the three managers, so the destructor has to withdraw from all of them.
  const std::vector<std::string> tags = {STEP_EVENT, KEYBOARD_EVENT, "__event_bike_destroy"};
  bool destroyed = false;
  Recorder* const doomed = new Recorder(&destroyed);
  for (const std::string& tag : tags) {
    doomed->registerInterest(tag);
  }
  // Registered after the doomed object: the withdrawal must take out that object only.
  Recorder* const witness = new Recorder;
  for (const std::string& tag : tags) {
    witness->registerInterest(tag);
  }
  const std::string doomedUid = uidText(doomed);

  destroy(doomed);
  ASSERT_TRUE(destroyed);
  const std::string caller = "Object::~Object()";
  EXPECT_EQ(harness::countLogLines(caller, "interested events 3"), 1);
  for (const std::string& tag : tags) {
    EXPECT_EQ(harness::countLogLines(caller, "removing interst in " + tag), 1) << tag;
  }

  const std::vector<std::vector<Route>> expected = {{Route::GAME}, {Route::INPUT}, {Route::WORLD}};
  for (size_t i = 0; i < tags.size(); ++i) {
    EXPECT_EQ(managersReaching(*witness, tags[i]), expected[i]) << tags[i];
  }
  EXPECT_EQ(witness->received, tags);
  // The witness check has just sent all three tags through all managers, so an entry left behind
  // for the deleted object, by then a dangling pointer, would have been used there.
  EXPECT_EQ(harness::countLogLines("Manager::onEvent()", "uid = " + doomedUid), 0);
}

// The "compare %s" lines of an unregistration show the tags held, in order.
std::vector<std::string> heldTagsAsLogged(Object* object) {
  const std::string caller = "Object::unregisterInterest()";
  const std::string probe = "no such tag";
  const size_t before = harness::logLines().size();
  // The probe must be a tag the object does not hold: nothing matches, so the search goes through
  // the whole list, logs each tag and leaves the object unchanged.
  EXPECT_EQ(object->unregisterInterest(probe), -1);
  const std::vector<std::string> lines = harness::logLines();
  std::vector<std::string> held;
  const std::string prefix = harness::logLine(caller, "compare ");
  for (size_t i = before; i < lines.size(); ++i) {
    if (lines[i].compare(0, prefix.size(), prefix) == 0) {
      held.push_back(lines[i].substr(prefix.size()));
    }
  }
  return held;
}

TEST(ObjectInterest, UnregisteringATagHeldTwiceRemovesTheLaterCopy) {
  Recorder* const recorder = new Recorder;
  for (const char* tag : {"alpha", "beta", "alpha", "gamma"}) {
    ASSERT_EQ(recorder->registerInterest(tag), 0);
  }
  EXPECT_EQ(recorder->unregisterInterest("alpha"), 0);
  EXPECT_EQ(recorder->getEventCount(), 3);
  // Of the two copies at index 0 and 2 the later one goes. Had the first one gone, the order would
  // be beta, alpha, gamma.
  EXPECT_EQ(heldTagsAsLogged(recorder), (std::vector<std::string>{"alpha", "beta", "gamma"}));
  EXPECT_EQ(managersReaching(*recorder, "alpha"), std::vector<Route>{Route::WORLD});
}

TEST(ObjectInterest, UnregisteringATagNotHeldChangesNothing) {
  Recorder* const recorder = new Recorder;
  recorder->registerInterest("alpha");
  recorder->registerInterest(STEP_EVENT);
  EXPECT_EQ(heldTagsAsLogged(recorder), (std::vector<std::string>{"alpha", STEP_EVENT}));
  EXPECT_EQ(recorder->getEventCount(), 2);
  EXPECT_EQ(harness::countLogLines("Object::unregisterInterest()", "start no such tag"), 1);
  for (const char* line : {"sending unreg to worldmanager", "sending unreg to gamemanager"}) {
    EXPECT_EQ(harness::countLogLines("Object::unregisterInterest()", line), 0) << line;
  }
  EXPECT_EQ(managersReaching(*recorder, "alpha"), std::vector<Route>{Route::WORLD});
  EXPECT_EQ(managersReaching(*recorder, STEP_EVENT), std::vector<Route>{Route::GAME});
}

TEST(ObjectInterest, TheHundredAndFirstRegistrationIsRefused) {
  Recorder* const recorder = new Recorder;
  for (int i = 0; i < MAX_OBJ_EVENTS; ++i) {
    ASSERT_EQ(recorder->registerInterest("tag" + std::to_string(i)), 0) << i;
  }
  EXPECT_EQ(recorder->registerInterest("one too many"), -1);
  EXPECT_EQ(recorder->getEventCount(), MAX_OBJ_EVENTS);
  // The object's own limit is checked before the registration is logged, unlike the refusal by a
  // manager in the next test, where this line is written.
  EXPECT_EQ(harness::countLogLines("Object::registerInterest()", "registering uid 0 in one too many"), 0);
  EXPECT_TRUE(managersReaching(*recorder, "one too many").empty());

  // A withdrawal makes room again.
  EXPECT_EQ(recorder->unregisterInterest("tag7"), 0);
  EXPECT_EQ(recorder->registerInterest(STEP_EVENT), 0);
  EXPECT_EQ(recorder->getEventCount(), MAX_OBJ_EVENTS);
  EXPECT_EQ(managersReaching(*recorder, STEP_EVENT), std::vector<Route>{Route::GAME});
}

// A manager that refuses a registration (the type's list or its table is full) makes
// the object's registration fail too, and the object does not hold the tag: its tags
// are what the managers hold.
TEST(ObjectInterest, AManagersRefusalIsPassedOnAndTheTagIsNotHeld) {
  const struct {
    const char* name;
    std::string tag;
    Manager& manager;
    // Registers the filler directly with the manager until it refuses the tag.
    void (*fill)(Manager& manager, Object* filler, const std::string& tag);
  } cases[] = {
      {"a full list of a world type", "crowded", WorldManager::getInstance(),
       [](Manager& manager, Object* filler, const std::string& tag) {
         // A list accepts the same object repeatedly, so one filler can take all MAX_OBJECTS
         // places of this type.
         for (int i = 0; i < MAX_OBJECTS; ++i) {
           ASSERT_EQ(manager.registerInterest(filler, tag), 0);
         }
       }},
      {"a full list of the step", STEP_EVENT, GameManager::getInstance(),
       [](Manager& manager, Object* filler, const std::string& tag) {
         for (int i = 0; i < MAX_OBJECTS; ++i) {
           ASSERT_EQ(manager.registerInterest(filler, tag), 0);
         }
       }},
      {"a full table of world types", "one type too many", WorldManager::getInstance(),
       [](Manager& manager, Object* filler, const std::string&) {
         // The table already holds the recorder's "held": one slot fewer to fill.
         for (int i = 0; i < MAX_EVENTS - 1; ++i) {
           // Here each registration has a new type, because the limit is on the number of types
           // and not on the entries of one.
           ASSERT_EQ(manager.registerInterest(filler, "filler " + std::to_string(i)), 0);
         }
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Recorder* const recorder = new Recorder;
    const std::string uid = uidText(recorder);
    ASSERT_EQ(recorder->registerInterest("held"), 0);
    Recorder* const filler = new Recorder;
    // A failed ASSERT inside fill returns from that function only, and this test would go on.
    c.fill(c.manager, filler, c.tag);

    EXPECT_EQ(recorder->registerInterest(c.tag), -1);
    EXPECT_EQ(recorder->getEventCount(), 1);
    EXPECT_EQ(heldTagsAsLogged(recorder), std::vector<std::string>{"held"});
    EXPECT_EQ(harness::countLogLines("Object::registerInterest()", "registering uid " + uid + " in " + c.tag), 1);
    // A tag taken now would log 1, as "held" is already counted, so the absence of the line shows
    // that the refusal came back before the tag was stored.
    EXPECT_EQ(harness::countLogLines("Object::registerInterest()", "\t uid = " + uid + " has 1 eventCount"), 0)
        << "the line of a tag taken is not written";
    EXPECT_EQ(recorder->unregisterInterest(c.tag), -1) << "the tag was never held";

    // Earlier cases end the same way and their lines are still in the log, so the count is
    // compared with its value just before.
    const int destroyedWithOneTag = harness::countLogLines("Object::~Object()", "interested events 1");
    destroy(recorder);
    EXPECT_EQ(harness::countLogLines("Object::~Object()", "interested events 1"), destroyedWithOneTag + 1);
    EXPECT_EQ(harness::countLogLines("Object::~Object()", "removing interst in " + c.tag), 0);
    // The filler's entries go with their type; nothing is left for the next case.
    for (int i = 0; i < MAX_OBJECTS; ++i) {
      // The filler was entered directly with the manager, up to MAX_OBJECTS times, so it is
      // withdrawn there as often, before it is deleted. Results are ignored because in every case
      // one of the two loops has nothing to withdraw: the first two cases never use the numbered
      // filler types, and the third never registers the filler for the tag itself.
      c.manager.unregisterInterest(filler, c.tag);
    }
    for (int i = 0; i < MAX_EVENTS; ++i) {
      c.manager.unregisterInterest(filler, "filler " + std::to_string(i));
    }
    destroy(filler);
  }
}

// ---------------------------------------------------------------------------------------
// Drawing

// The frame an object shows on the given cell: 0 for 'A', 1 for 'B', ..., -1 for blank.
int frameShownAt(int x, int y) {
  const char ch = harness::cellAt(x, y).ch;
  // A cell with 'C' gives 2. Blank needs its own value, since the subtraction would turn it into a
  // number that is no frame.
  return ch == ' ' ? -1 : ch - 'A';
}

struct AnimationCase {
  int slowDown;
  std::vector<int> frames;
};

// Each draw shows the current frame first and advances afterwards: with slow-down 2 and four
// frames, draws 1 and 2 show frame 0, draws 7 and 8 show frame 3, and draw 9 wraps to 0. Slow-down
// 0 stays on the first frame for all nine draws.
TEST(ObjectDrawing, TheAnimationAdvancesOnceEverySlowDownDraws) {
  const AnimationCase cases[] = {
      {2, {0, 0, 1, 1, 2, 2, 3, 3, 0}},
      {1, {0, 1, 2, 3, 0, 1, 2, 3, 0}},
      {3, {0, 0, 0, 1, 1, 1, 2, 2, 2}},
      {0, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  GraphicsManager& graphics = GraphicsManager::getInstance();
  Sprite* const sprite = makeSprite(1, 1, 4, 5);
  for (const AnimationCase& c : cases) {
    SCOPED_TRACE("slow-down " + std::to_string(c.slowDown));
    Object* const object = new Object;
    object->setSprite(sprite, true);
    object->setSpriteSlowDown(c.slowDown);
    object->setPosition(Position(10, 5));
    std::vector<int> shown;
    for (size_t i = 0; i < c.frames.size(); ++i) {
      object->draw();
      // A sprite lands one column right of its position, and centring shifts a width of 1 by 1 / 2
      // = 0 columns, so x = 10 shows at column 11. The cell has to be read before the buffers are
      // swapped.
      shown.push_back(frameShownAt(11, 5));
      const harness::Cell cell = harness::cellAt(11, 5);
      EXPECT_EQ(cell.pair, 5);
      EXPECT_TRUE(cell.bold);
      graphics.swapBuffers();
    }
    EXPECT_EQ(shown, c.frames);
    destroy(object);
  }
}

// Frozen after two draws and thawed after three more: the frame shown stands still while
// frozen, and the animation then goes on from where it stopped.
TEST(ObjectDrawing, AFrozenObjectShowsItsFrameWithoutAdvancing) {
  GraphicsManager& graphics = GraphicsManager::getInstance();
  Sprite* const sprite = makeSprite(1, 1, 4, 5);
  Object* const object = new Object;
  object->setSprite(sprite, true);
  object->setSpriteSlowDown(1);
  object->setPosition(Position(10, 5));
  std::vector<int> shown;
  for (int i = 0; i < 8; ++i) {
    // The draws with i = 2, 3 and 4 are frozen. The draw before them showed frame 1 and advanced
    // to 2, so 2 is shown three times, once more on the first thawed draw, and then 3 and 0
    // follow.
    object->setFrozen(i >= 2 && i < 5);
    object->draw();
    shown.push_back(frameShownAt(11, 5));
    graphics.swapBuffers();
  }
  EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 2, 2, 2, 3, 0}));
}

TEST(ObjectDrawing, DrawShowsTheFrameAtThePositionCentredOrNot) {
  Sprite* const sprite = makeSprite(3, 1, 1, 2);
  Object* const object = new Object;
  object->setSprite(sprite, true);
  object->setPosition(Position(10, 5));

  object->draw();
  // The substring starts at column 9, so the letters are in columns 10 to 12: one right of x = 10
  // makes 11, and centring takes off 3 / 2 = 1.
  EXPECT_EQ(harness::bufferRows()[5].substr(9, 5), " AAA ");
  EXPECT_EQ(harness::countLogLines("Object::draw()", "drawTime"), 1);
  EXPECT_EQ(harness::countLogLines("Object::draw()", "x = 10 y = 5 :: index = 0"), 1);
  GraphicsManager::getInstance().swapBuffers();

  object->setCentered(false);
  object->draw();
  // Without centring the sprite starts at column 11. Column 10 is blank again, so nothing of the
  // first drawing is left after the swap.
  EXPECT_EQ(harness::bufferRows()[5].substr(9, 6), "  AAA ");
}

TEST(ObjectDrawing, AnObjectWithoutASpriteDrawsNothingLogsNothingAndKeepsItsBox) {
  GraphicsManager::getInstance();
  Object* const object = new Object;
  object->setBox(Box(Position(2, 3), 4, 1));
  // With a sprite, slow-down 1 would advance the frame on each draw, so the index and count of 0
  // after two draws show that the animation is not touched either.
  object->setSpriteSlowDown(1);
  object->draw();
  object->draw();
  for (const std::string& row : harness::bufferRows()) {
    EXPECT_EQ(row, std::string(row.size(), ' '));
  }
  EXPECT_EQ(harness::countLogLines("Object::draw()", "drawTime"), 0);
  EXPECT_EQ(object->getSpriteIndex(), 0);
  EXPECT_EQ(object->getSpriteSlowDownCount(), 0);
  expectBox(object->getBox(), 2, 3, 4, 1);
}

}  // namespace
