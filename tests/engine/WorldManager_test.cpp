/*
 * Drives the world singleton through hand-made steps of the game loop and compares what happened
 * with what was expected, line by line and in order. Probe objects write their events, moves,
 * draws and destruction into one shared journal, and carry hooks through which a test marks,
 * removes or creates objects at exactly that moment. What the journal can't show, such as refused
 * calls and the count left after a deletion pass, is read from the log. The tests go through
 * deferred deletion, shutdown and process exit, then movement, drawing order, collisions, screen
 * edges and the view. Many expectations depend on creation order, because it fixes both the uids
 * and the order in which the world visits its objects.
 */
#include <brimstack/WorldManager.h>

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <brimstack/Box.h>
#include <brimstack/Event.h>
#include <brimstack/EventCollision.h>
#include <brimstack/EventKeyboard.h>
#include <brimstack/EventOut.h>
#include <brimstack/EventStep.h>
#include <brimstack/Frame.h>
#include <brimstack/GameManager.h>
#include <brimstack/GraphicsManager.h>
#include "Harness.h"
#include <brimstack/InputManager.h>
#include <brimstack/LogManager.h>
#include <brimstack/Object.h>
#include <brimstack/ObjectList.h>
#include <brimstack/Sprite.h>

using namespace brimstack;

namespace {

// Everything the probes saw, in the order it happened.
std::vector<std::string> journal;

// Positions are compared as text, so a failed expectation prints readable coordinates and the same
// form can be pasted into journal lines, as in "(7,5)".
std::string at(Position p) { return "(" + std::to_string(p.getX()) + "," + std::to_string(p.getY()) + ")"; }

// A named object that writes every event, move, draw and its own end into the journal,
// and runs the reactions a test gives it.
class Probe : public Object {
 public:
  explicit Probe(std::string name) : name_(std::move(name)) {}
  // The entry is written before the hook runs, so whatever the hook journals follows "destroyed".
  // The base class destructor has not run yet at this point, so the object is still listed in the
  // world and can still receive events while its hook executes.
  ~Probe() override {
    journal.push_back(name_ + " destroyed");
    if (onDestroy) {
      onDestroy();
    }
  }

  // Turns an event into one journal line: a collision names both parties and the place, an edge
  // event gives the edge's number, and the rest give their type. The line comes before the hook,
  // so a hook's own effects are journalled after their cause.
  int eventHandler(Event* event) override {
    const std::string type = event->getType();
    if (type == COLLISION_EVENT) {
      // The cast is unchecked and relies on the type string alone: an event carrying the collision
      // type has to be an EventCollision. The same holds for the edge events below.
      const auto* collision = static_cast<EventCollision*>(event);
      journal.push_back(name_ + " collision " + nameOf(collision->getObj1()) + ">" + nameOf(collision->getObj2()) +
                        " at " + at(collision->getPosition()));
      if (onCollision) {
        onCollision();
      }
    } else if (type == OUT_EVENT) {
      journal.push_back(name_ + " out " + std::to_string(static_cast<EventOut*>(event)->getLoc()));
    } else {
      journal.push_back(name_ + " " + type);
      // Runs for step, keyboard and custom events alike; a test narrows it down by what the probe
      // registers for.
      if (onOther) {
        onOther();
      }
    }
    return 1;
  }

  // Journals the target, then moves, then calls the hook, so the hook finds the object already at
  // its new position. A refused move leaves no such entry, which is how the tests tell it from a
  // successful one.
  void setPosition(Position position) override {
    journal.push_back(name_ + " setPosition " + at(position));
    Object::setPosition(position);
    if (onMoved) {
      onMoved();
    }
  }

  // Draws the first letter of its name, so the buffer shows who was drawn last.
  void draw() override {
    journal.push_back(name_ + " draw");
    GraphicsManager::getInstance().drawCh(getPosition(), name_[0], 0);
  }

  const std::string& name() const { return name_; }
  // Gives "?" for null and for an object that is not a Probe, since the dynamic cast yields null
  // for both. It still finds the name inside a Probe's own destructor body, where the object's
  // type is still Probe.
  static std::string nameOf(Object* object) {
    const auto* probe = dynamic_cast<Probe*>(object);
    return probe == nullptr ? "?" : probe->name();
  }

  // The hooks start empty and are tested before each call, so a probe without them only records.
  // They run in the middle of the world's work, inside a deletion, an event or a move, which is
  // the point at which many of these tests need to interfere.
  std::function<void()> onDestroy;
  std::function<void()> onCollision;
  std::function<void()> onOther;
  std::function<void()> onMoved;

 private:
  std::string name_;
};

class WorldManagerTest : public testing::Test {
 protected:
  // The journal is shared by the whole file, so entries from an earlier test have to go before a
  // new one compares it.
  WorldManagerTest() : world(WorldManager::getInstance()) { journal.clear(); }

  // Probes are placed without going through setPosition, so the journal starts clean.
  Probe* place(const std::string& name, int x, int y, Solidness solidness = BLOCKING) {
    // No insert call is needed: constructing an object puts it into the world. The world also
    // deletes it, so a test that holds this pointer must not use it after the deletion pass that
    // takes the object.
    Probe* const probe = new Probe(name);
    // The qualified name bypasses the override above, so neither a journal entry nor the onMoved
    // hook results.
    probe->Object::setPosition(Position(x, y));
    probe->setSolidState(solidness);
    return probe;
  }

  // One step of the game loop, without the clock: step event, input, update, draw, show.
  void step() {
    // Handlers of the step event run before the update, so an object they mark is already gone
    // when this same step draws. An object marked during the update's moves stays for this step's
    // draw.
    EventStep stepEvent;
    GameManager::getInstance().onEvent(&stepEvent);
    world.update();
    world.draw();
    GraphicsManager::getInstance().swapBuffers();
  }

  // Journal entries from the given index on.
  std::vector<std::string> journalFrom(size_t index) const {
    // The index must not exceed the journal's size; an index equal to it gives an empty list.
    return std::vector<std::string>(journal.begin() + static_cast<long>(index), journal.end());
  }

  // Counts over the whole log so far. Tests with several cases take the count before and after a
  // move and compare the difference.
  static int refusals() { return harness::countLogLines("WorldManager::moveObject()", "do not allow movement"); }

  WorldManager& world;
};

using Lines = std::vector<std::string>;

// ---------------------------------------------------------------------------------------
// Deferred deletion

TEST_F(WorldManagerTest, MarkingThreeTimesLogsThreeLinesAndDeletesOnce) {
  Probe* const probe = place("p", 1, 1);
  for (int i = 0; i < 3; ++i) {
    world.markForDelete(probe);
  }
  // The probe is the first object created in this test, hence uid 0. The log records every mark,
  // including the repeated ones, while the deletion below happens once.
  EXPECT_EQ(harness::countLogLines("WorldManager::markForDelete()", "Marking object uid = 0 for delete"), 3);
  EXPECT_TRUE(world.getAllObjects().contains(probe)) << "marking alone deletes nothing";
  EXPECT_TRUE(journal.empty());

  world.executeMarkedForDelete();
  EXPECT_EQ(journal, Lines{"p destroyed"});
  EXPECT_EQ(world.getAllObjects().getCount(), 0);
  // A second pass finds nothing to delete, yet still writes its closing line, which is why that
  // line is expected twice below.
  world.executeMarkedForDelete();
  EXPECT_EQ(journal, Lines{"p destroyed"});
  EXPECT_EQ(harness::countLogLines("WorldManager::executeMarkedForDelete", "Number of update objs : 0"), 2);
}

TEST_F(WorldManagerTest, NullObjectsAreRefusedAndTheWorldStaysAsItWas) {
  Probe* const probe = place("p", 1, 1);
  EXPECT_FALSE(world.insertObject(nullptr));
  EXPECT_FALSE(world.removeObject(nullptr));
  world.markForDelete(nullptr);
  // A null mover onto the probe's cell: no collision with it, no move.
  EXPECT_TRUE(world.isCollision(nullptr, Position(1, 1)).isEmpty());
  // The probe is blocking and stands on the target, so a null mover treated like an ordinary one
  // would produce collision events and a refusal line.
  EXPECT_EQ(world.moveObject(nullptr, Position(1, 1)), -1);
  EXPECT_TRUE(journal.empty()) << "the probe received no event";
  // One line per caller also shows that moveObject() turns the null away before it asks
  // isCollision(); otherwise isCollision() would have logged two.
  for (const char* caller : {"WorldManager::insertObject()", "WorldManager::removeObject()",
                             "WorldManager::markForDelete()", "WorldManager::isCollision()",
                             "WorldManager::moveObject()"}) {
    EXPECT_EQ(harness::countLogLines(caller, "null object refused"), 1) << caller;
  }
  EXPECT_EQ(refusals(), 0) << "a null mover is not a refused move";
  EXPECT_EQ(world.getAllObjects().getCount(), 1);
  EXPECT_EQ(world.getAllObjects().at(0), probe);

  step();
  EXPECT_EQ(journal, Lines{"p draw"}) << "nothing was marked, so nothing is deleted";
  world.markForDelete(probe);
  step();
  EXPECT_EQ(journal, (Lines{"p draw", "p destroyed"}));
  EXPECT_EQ(world.getAllObjects().getCount(), 0);
}

TEST_F(WorldManagerTest, ObjectsMarkedByADestructorAreDeletedInTheSameCall) {
  Probe* const bystander = place("bystander", 0, 0);
  Probe* const parent = place("parent", 1, 1);
  Probe* const child = place("child", 2, 2);
  Probe* const grandchild = place("grandchild", 3, 3);
  // Each destructor marks the next object, so the list of marked objects grows while the pass is
  // working through it. The pass has to go on until no marks are left: parent, then child, then
  // grandchild.
  parent->onDestroy = [&] { world.markForDelete(child); };
  child->onDestroy = [&] { world.markForDelete(grandchild); };

  world.markForDelete(parent);
  world.executeMarkedForDelete();
  EXPECT_EQ(journal, (Lines{"parent destroyed", "child destroyed", "grandchild destroyed"}));
  EXPECT_EQ(world.getAllObjects().getCount(), 1);
  EXPECT_TRUE(world.getAllObjects().contains(bystander));
  // The whole chain is one pass with one closing line, written after the last deletion: four
  // objects less three leaves 1.
  EXPECT_EQ(harness::countLogLines("WorldManager::executeMarkedForDelete", "Number of update objs : 1"), 1);

  world.executeMarkedForDelete();
  EXPECT_EQ(journal.size(), 3U) << "the deletion list was emptied";
}

TEST_F(WorldManagerTest, AnObjectMarkedWhileMovingIsDrawnOnceMoreAndDeletedBeforeTheNextMoves) {
  GraphicsManager::getInstance();
  Probe* const runner = place("runner", 0, 10);
  runner->setVelX(1.0F);
  Probe* const bike = place("bike", 5, 5);
  place("wall", 7, 5);
  bike->setVelX(1.0F);  // two cells in its first step: straight into the wall
  // The collision is reported during the moves, after this update's deletion pass is over, so the
  // mark waits for the next update.
  bike->onCollision = [&] { world.markForDelete(bike); };

  world.update();
  EXPECT_EQ(journalFrom(0), (Lines{"runner setPosition (2,10)", "bike collision bike>wall at (7,5)",
                                   "wall collision bike>wall at (7,5)"}));
  journal.clear();
  world.draw();
  EXPECT_EQ(journal, (Lines{"runner draw", "bike draw", "wall draw"}));
  EXPECT_EQ(harness::cellAt(5, 5).ch, 'b');
  GraphicsManager::getInstance().swapBuffers();

  journal.clear();
  step();
  // The deletion entry stands before the runner's move: an update deletes first and moves
  // afterwards. The runner goes on by one cell, from 2 to 3, after the two cells of its first
  // step.
  EXPECT_EQ(journal, (Lines{"bike destroyed", "runner setPosition (3,10)", "runner draw", "wall draw"}));
}

TEST_F(WorldManagerTest, AnObjectMarkedByAStepOrKeyHandlerIsDeletedByThatStepsUpdateUnseen) {
  // Both events are sent in each round, but the probe is registered for only one of them, so
  // exactly one entry precedes its destruction.
  for (const char* tag : {STEP_EVENT, KEYBOARD_EVENT}) {
    SCOPED_TRACE(tag);
    journal.clear();
    Probe* const quitter = place("quitter", 4, 4);
    quitter->registerInterest(tag);
    quitter->onOther = [this, quitter] { world.markForDelete(quitter); };

    EventStep stepEvent;
    GameManager::getInstance().onEvent(&stepEvent);
    EventKeyboard key;
    key.setKey('x');
    InputManager::getInstance().onEvent(&key);
    world.update();
    world.draw();
    EXPECT_EQ(journal, (Lines{std::string("quitter ") + tag, "quitter destroyed"}));
    // The cell stays blank because the update removed the object before the draw. It is read
    // before the buffers are swapped.
    EXPECT_EQ(harness::cellAt(4, 4).ch, ' ');
    GraphicsManager::getInstance().swapBuffers();
  }
}

TEST_F(WorldManagerTest, ShutDownDeletesEveryObjectOnceAndASecondShutDownDoesNothing) {
  place("a", 1, 1);
  Probe* const b = place("b", 2, 2);
  Probe* const c = place("c", 3, 3);
  Probe* const d = place("d", 4, 4);
  world.markForDelete(c);
  // Marking an object that the shutdown pass has yet to reach must not delete it twice.
  b->onDestroy = [this, d] { world.markForDelete(d); };

  EXPECT_EQ(world.shutDown(), 0);
  // The marked object goes first, although it was created third; then the rest follow in world
  // order. The mark that b places on d while b is being destroyed neither moves d forward nor
  // deletes it again.
  EXPECT_EQ(journal, (Lines{"c destroyed", "a destroyed", "b destroyed", "d destroyed"}));
  EXPECT_EQ(world.getAllObjects().getCount(), 0);
  EXPECT_EQ(harness::countLogLines("LogManager::shutDown()", "World is shutting down..."), 1);
  EXPECT_EQ(harness::countLogLines("WorldManager::executeMarkedForDelete", "Number of update objs : 0"), 1);

  // The second call returns 0 as well, but logs no further shutdown line and destroys nothing.
  EXPECT_EQ(world.shutDown(), 0);
  EXPECT_EQ(journal.size(), 4U);
  EXPECT_EQ(harness::countLogLines("LogManager::shutDown()", "World is shutting down..."), 1);
}

// Names of the objects in the world, in its order.
Lines worldNames() {
  Lines names;
  // The iterator is given the list's address, so the list is kept in a local that outlives the
  // loop.
  const ObjectList objects = WorldManager::getInstance().getAllObjects();
  for (ObjectListIterator it(&objects); !it.isDone(); it.next()) {
    names.push_back(Probe::nameOf(it.currentItem()));
  }
  return names;
}

// One pass deletes many objects out of the middle of the world and of the events' lists:
// what stays keeps its order everywhere, and the pass logs each object's withdrawals and
// removal in the order the objects were marked.
TEST_F(WorldManagerTest, ADeletionPassKeepsTheOrderOfWhatStaysInTheWorldAndInEveryEventsList) {
  std::vector<Probe*> probes;
  for (int i = 0; i < 10; ++i) {
    Probe* const probe = place("p" + std::to_string(i), i, 0);
    probe->registerInterest(STEP_EVENT);
    // p0, p3, p6 and p9 get the second type. Of these p3 and p9 are deleted below, which leaves p0
    // and p6 to hear the ping.
    if (i % 3 == 0) {
      probe->registerInterest("ping");
    }
    probes.push_back(probe);
  }
  std::vector<long> marked;
  // The 1 appears twice on purpose. It takes up marked[4], but the object is deleted at its first
  // mark, so the expected removals below leave that index out.
  for (int i : {7, 1, 3, 9, 1, 4}) {
    world.markForDelete(probes[static_cast<size_t>(i)]);
    // The uids are noted while the objects still exist; after the pass these pointers must not be
    // followed.
    marked.push_back(static_cast<long>(probes[static_cast<size_t>(i)]->getUID()));
  }
  world.executeMarkedForDelete();
  EXPECT_EQ(journal, (Lines{"p7 destroyed", "p1 destroyed", "p3 destroyed", "p9 destroyed", "p4 destroyed"}));
  EXPECT_EQ(worldNames(), (Lines{"p0", "p2", "p5", "p6", "p8"}));
  EXPECT_EQ(harness::countLogLines("WorldManager::executeMarkedForDelete", "Number of update objs : 5"), 1);

  Lines removals;
  // Counting lines would lose their order. Cutting off the common prefix leaves just the uid, so
  // the removals can be compared as a sequence with the marks.
  const std::string prefix = harness::logLine("WorldManager::removeObject()", "removing object uid = ");
  for (const std::string& line : harness::logLines()) {
    if (line.compare(0, prefix.size(), prefix) == 0) {
      removals.push_back(line.substr(prefix.size()));
    }
  }
  EXPECT_EQ(removals, (Lines{std::to_string(marked[0]), std::to_string(marked[1]), std::to_string(marked[2]),
                             std::to_string(marked[3]), std::to_string(marked[5])}));
  // p3 and p9 held both tags; ping is the world's only type, and keeps its slot.
  EXPECT_EQ(harness::countLogLines("Manager::unregisterInterest()", "KILLING!!! 1 ping"), 2);

  // Sending both events checks the lists themselves and not only the log: a survivor that was
  // lost, doubled or reordered would show in the journal.
  journal.clear();
  EventStep stepEvent;
  GameManager::getInstance().onEvent(&stepEvent);
  Event ping;
  ping.setType("ping");
  world.onEvent(&ping);
  const std::string step = std::string(" ") + STEP_EVENT;
  EXPECT_EQ(journal, (Lines{"p0" + step, "p2" + step, "p5" + step, "p6" + step, "p8" + step, "p0 ping", "p6 ping"}));
}

// The type's slot goes when its last object withdraws, in the middle of a pass: the
// withdrawals after it log the smaller count of types, as they would one at a time.
TEST_F(WorldManagerTest, ATypeGoesWithItsLastObjectInTheMiddleOfADeletionPass) {
  Probe* const a = place("a", 0, 0);
  Probe* const b = place("b", 1, 0);
  Probe* const c = place("c", 2, 0);
  a->registerInterest("ping");
  b->registerInterest("ping");
  b->registerInterest("pong");
  c->registerInterest("pong");
  world.markForDelete(a);
  world.markForDelete(b);
  world.executeMarkedForDelete();
  // The count is logged before the slot is dropped. The withdrawals of a and b from ping both see
  // two types; ping then goes with b, so b's withdrawal from pong sees one. The type pong stays
  // because c still holds it.
  EXPECT_EQ(harness::countLogLines("Manager::unregisterInterest()", "KILLING!!! 2 ping"), 2);
  EXPECT_EQ(harness::countLogLines("Manager::unregisterInterest()", "KILLING!!! 1 pong"), 1);
  EXPECT_EQ(harness::countLogLines("Manager::unregisterInterest()", "KILLING!!! 2 pong"), 0);

  journal.clear();
  for (const char* type : {"ping", "pong"}) {
    Event event;
    event.setType(type);
    world.onEvent(&event);
  }
  EXPECT_EQ(journal, (Lines{"c pong"}));
}

// A destructor that runs in the pass sees the world and the events' lists as they are
// at that point: the objects deleted before it are gone, the ones after it still there
// (a destroyed bike looks for its trail and tells the others).
TEST_F(WorldManagerTest, ADestructorInThePassSeesOnlyTheObjectsNotYetDeleted) {
  Probe* const w = place("w", 0, 0);
  Probe* const x = place("x", 1, 0);
  Probe* const y = place("y", 2, 0);
  Probe* const z = place("z", 3, 0);
  for (Probe* probe : {w, x, y, z}) {
    probe->registerInterest("ping");
  }
  // Runs while y is being destroyed, after x has gone and before z. The names expected are
  // therefore w, y and z: y still counts itself, and it still answers the ping it sends.
  y->onDestroy = [&] {
    for (const std::string& name : worldNames()) {
      journal.push_back("y sees " + name);
    }
    Event ping;
    ping.setType("ping");
    world.onEvent(&ping);
  };
  for (Probe* probe : {x, y, z}) {
    world.markForDelete(probe);
  }
  world.executeMarkedForDelete();
  EXPECT_EQ(journal, (Lines{"x destroyed", "y destroyed", "y sees w", "y sees y", "y sees z", "w ping", "y ping",
                            "z ping", "z destroyed"}));
  EXPECT_EQ(worldNames(), (Lines{"w"}));
}

// Marks made in the pass: one of an object that waits to be deleted changes nothing
// but the log, one of an object not yet marked adds it to this pass, and one of the
// object being destroyed changes nothing.
TEST_F(WorldManagerTest, MarksMadeInThePassDeleteEachObjectOnceInTheOrderMarked) {
  Probe* const a = place("a", 0, 0);
  Probe* const b = place("b", 1, 0);
  Probe* const c = place("c", 2, 0);
  Probe* const d = place("d", 3, 0);
  // Three different marks from one destructor: c is already waiting, d is new to the pass, and a
  // is the object being destroyed. Only the mark on d adds a deletion, at the end of the order.
  a->onDestroy = [&] {
    world.markForDelete(c);
    world.markForDelete(d);
    world.markForDelete(a);
  };
  for (Probe* probe : {a, b, c}) {
    world.markForDelete(probe);
  }
  // Both texts are built before the pass, since the uids can't be read from deleted objects.
  const std::string cLine = "Marking object uid = " + std::to_string(c->getUID()) + " for delete";
  const std::string aLine = "Marking object uid = " + std::to_string(a->getUID()) + " for delete";
  world.executeMarkedForDelete();
  EXPECT_EQ(journal, (Lines{"a destroyed", "b destroyed", "c destroyed", "d destroyed"}));
  // One mark comes from the loop above and one from the hook. The log shows both, though the
  // second has no effect on the deletions.
  EXPECT_EQ(harness::countLogLines("WorldManager::markForDelete()", cLine), 2);
  EXPECT_EQ(harness::countLogLines("WorldManager::markForDelete()", aLine), 2);
  EXPECT_TRUE(world.getAllObjects().isEmpty());
  EXPECT_EQ(harness::countLogLines("WorldManager::executeMarkedForDelete", "Number of update objs : 0"), 1);
}

// Outside a deletion pass a removal takes effect at once, under a walk of the world that
// is going on: the walk then passes over the object that followed.
TEST_F(WorldManagerTest, ARemovalOutsideADeletionPassShiftsTheWorldUnderTheMovesAtOnce) {
  GraphicsManager::getInstance();
  Probe* const first = place("first", 0, 1, INTANGIBLE);
  Probe* const second = place("second", 0, 2, INTANGIBLE);
  Probe* const third = place("third", 0, 3, INTANGIBLE);
  for (Probe* probe : {first, second, third}) {
    probe->setVelX(1.0F);
  }
  first->onMoved = [&] {
    first->onMoved = nullptr;
    world.removeObject(first);
  };
  // The world starts as first, second, third. Once first is removed, second slides into the place
  // just visited and the walk continues with third, so second makes no move in this update.
  world.update();
  EXPECT_EQ(journal, (Lines{"first setPosition (2,1)", "third setPosition (2,3)"}));
  EXPECT_EQ(worldNames(), (Lines{"second", "third"}));
  // No longer the world's to delete.
  delete first;
}

// Notes in the log whether the input and graphics managers are still running when it is
// deleted.
class ExitWitness : public Object {
 public:
  // Reports through the log, because at exit the parent process can read nothing else of the
  // child's state. The line can only appear if the log is still open when the world deletes this
  // object.
  ~ExitWitness() override {
    LogManager::getInstance().log("ExitWitness", "input %i graphics %i", InputManager::getInstance().isStarted() ? 1 : 0,
                                  GraphicsManager::getInstance().isStarted() ? 1 : 0);
  }
};

// At normal exit the world deletes what is left while the log and the managers that the
// objects withdraw from are still there, whichever manager was created first. Each order
// runs in a child process that ends through exit(); the parent reads the child's log.
// The child runs this body afresh in a working directory of its own, so the parent hands
// it the log's directory through the environment.
TEST(WorldManagerExit, RemainingObjectsAreDeletedWhileTheManagersTheyUseLive) {
  // Each order has a variable of its own, and so a directory and a log of its own; the second run
  // can't be judged by the first one's log.
  const struct {
    const char* name;
    const char* variable;
    bool inputFirst;
  } orders[] = {{"world first", "QUAZOR_TEST_EXIT_DIR_WORLD", false},
                {"input manager first", "QUAZOR_TEST_EXIT_DIR_INPUT", true}};
  for (const auto& order : orders) {
    SCOPED_TRACE(order.name);
    // The final 0 keeps a value that is already set. The child runs this line again and would
    // otherwise replace the parent's directory with one under its own workDir(). That is why the
    // directory is read back from the environment and not computed a second time.
    setenv(order.variable, (harness::workDir() + "/" + order.variable).c_str(), 0);
    const std::string dir = std::getenv(order.variable);
    std::filesystem::create_directories(dir);
    // The child creates three objects, so the witness has uid 0 and the typist uid 2. Between
    // them, the interests registered by the stepper and the typist involve the game, input and
    // world managers, whose withdrawals are looked for below.
    EXPECT_EXIT(
        {
          if (chdir(dir.c_str()) != 0) {
            // Leaves without running exit handlers, and with a code other than the expected 0, so
            // a failed change of directory fails the test.
            std::_Exit(3);
          }
          if (order.inputFirst) {
            InputManager::getInstance();
          }
          new ExitWitness;
          Object* const stepper = new Object;
          stepper->registerInterest(STEP_EVENT);
          Object* const typist = new Object;
          typist->registerInterest(KEYBOARD_EVENT);
          typist->registerInterest("__event_bike_destroy");
          InputManager::getInstance();
          std::exit(0);
        },
        testing::ExitedWithCode(0), "");

    const std::string log = harness::readFile(dir + "/brimstack.log");
    std::vector<std::string> lines;
    // Takes only lines that end in a newline; a last piece without one is left out.
    for (size_t start = 0, end; (end = log.find('\n', start)) != std::string::npos; start = end + 1) {
      lines.push_back(log.substr(start, end - start));
    }
    // Gives the index of the first matching line, or the number of lines if there is none.
    const auto indexOf = [&lines](const std::string& caller, const std::string& message) {
      return std::find(lines.begin(), lines.end(), harness::logLine(caller, message)) - lines.begin();
    };
    const long missing = static_cast<long>(lines.size());
    const long shutting = indexOf("LogManager::shutDown()", "World is shutting down...");
    const long closed = indexOf("LogManager::shutDown()", "Log Closed");
    ASSERT_LT(shutting, missing);
    ASSERT_LT(closed, missing);
    EXPECT_EQ(closed, missing - 1) << "the log closes last";
    // Each message has to lie between the start of the shutdown and the closing of the log; their
    // order among themselves is not checked.
    const std::pair<const char*, const char*> expected[] = {
        {"ExitWitness", "input 1 graphics 1"},
        {"Object::~Object()", "removing object uid = 0 "},
        {"Object::~Object()", "removing object uid = 2 "},
        {"Object::unregisterInterest()", "sending unreg to gamemanager"},
        {"Object::unregisterInterest()", "sending unreg to inputmanager"},
        {"Object::unregisterInterest()", "sending unreg to worldmanager"},
        {"WorldManager::removeObject()", "removing object uid = 2"},
        {"WorldManager::executeMarkedForDelete", "Number of update objs : 0"},
    };
    // A message that isn't in the log gets an index equal to the number of lines. That is greater
    // than the index of the closing line, so the upper bound catches it as well.
    for (const auto& [caller, message] : expected) {
      const long index = indexOf(caller, message);
      EXPECT_GT(index, shutting) << message;
      EXPECT_LT(index, closed) << message;
    }
  }
}

// ---------------------------------------------------------------------------------------
// Update

TEST_F(WorldManagerTest, OnlyObjectsWhoseVelocityYieldsAStepAreMoved) {
  GraphicsManager::getInstance();
  // Standing on a blocking object: any move attempt would show as collision events.
  place("still", 5, 5);
  place("floor", 5, 5);
  Probe* const drifter = place("drifter", 20, 10, INTANGIBLE);
  // At 0.25 and 0.5 cells per update the first step comes at once, and later ones follow every
  // four and every two updates.
  drifter->setVelX(0.25F);
  drifter->setVelY(0.5F);

  // x follows 1,0,0,1,0,0,0,1 and y 1,1,0,1,0,1,0,1: both countdowns run every update.
  const Lines expected = {"(21,11)", "(21,12)", "(21,12)", "(22,13)", "(22,13)", "(22,14)", "(22,14)", "(23,15)"};
  Lines positions;
  for (size_t i = 0; i < expected.size(); ++i) {
    world.update();
    positions.push_back(at(drifter->getPosition()));
  }
  EXPECT_EQ(positions, expected);
  EXPECT_EQ(journal, (Lines{"drifter setPosition (21,11)", "drifter setPosition (21,12)", "drifter setPosition (22,13)",
                            "drifter setPosition (22,14)", "drifter setPosition (23,15)"}));
  // The drifter is the third object, uid 2. Of the eight updates, the third, fifth and seventh
  // yield no step on either axis, which leaves five moves. The two standing objects must not be
  // moved even by zero cells.
  EXPECT_EQ(harness::countLogLines("WorldManager:;moveObject()", "moved object 2"), 5);
  EXPECT_EQ(harness::countLogLines("WorldManager:;moveObject()", "moved object 0"), 0);
  EXPECT_EQ(harness::countLogLines("WorldManager:;moveObject()", "moved object 1"), 0);
}

// The drifter of the test above, frozen after three updates for five steps in which it
// is sent a step and a key and is run into; thawed, it goes on with the fourth position
// of that sequence. Frozen, it still blocks, and it is still drawn.
TEST_F(WorldManagerTest, AFrozenObjectStandsStillHearsNothingAndGoesOnExactlyWhenThawed) {
  GraphicsManager::getInstance();
  Probe* const drifter = place("drifter", 20, 10);
  drifter->setVelX(0.25F);
  drifter->setVelY(0.5F);
  drifter->registerInterest(STEP_EVENT);
  drifter->registerInterest(KEYBOARD_EVENT);
  Lines positions;
  for (int i = 0; i < 3; ++i) {
    world.update();
    positions.push_back(at(drifter->getPosition()));
  }
  ASSERT_EQ(positions, (Lines{"(21,11)", "(21,12)", "(21,12)"}));

  drifter->setFrozen(true);
  // Stands one cell to the left of the drifter and has no velocity, so it only moves when the loop
  // below asks for it.
  Probe* const mover = place("mover", 20, 12, BLOCKING);
  journal.clear();
  for (int i = 0; i < 5; ++i) {
    step();
    EventKeyboard key;
    key.setKey('x');
    InputManager::getInstance().onEvent(&key);
    // The mover still gets its collision event each time, while the frozen drifter, the other
    // party, gets none.
    EXPECT_EQ(world.moveObject(mover, Position(21, 12)), -1) << "a frozen object still blocks";
    // The step above has already drawn and swapped once. This second draw fills the buffer that
    // the next line reads, and accounts for ten draws in five rounds.
    world.draw();
    EXPECT_EQ(harness::cellAt(21, 12).ch, 'd') << "a frozen object is drawn";
  }
  for (const std::string& entry : journal) {
    // True for entries that begin with the drifter's name. Entries that merely mention it, such as
    // the mover's collisions, are passed over.
    if (entry.rfind("drifter ", 0) == 0) {
      EXPECT_EQ(entry, "drifter draw") << "the frozen drifter heard or did something";
    }
  }
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "drifter draw"), 10);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "mover collision mover>drifter at (21,12)"), 5);
  EXPECT_EQ(at(drifter->getPosition()), "(21,12)");

  drifter->setFrozen(false);
  mover->Object::setPosition(Position(0, 0));
  for (int i = 0; i < 5; ++i) {
    world.update();
    positions.push_back(at(drifter->getPosition()));
  }
  // The last five positions are those of the uninterrupted sequence: while frozen, the drifter's
  // countdowns to its next steps stood still too. Had they run on, the step to (22,13) would not
  // come in the first update after thawing.
  EXPECT_EQ(positions, (Lines{"(21,11)", "(21,12)", "(21,12)", "(22,13)", "(22,13)", "(22,14)", "(22,14)", "(23,15)"}));
  journal.clear();
  step();
  EventKeyboard key;
  key.setKey('x');
  InputManager::getInstance().onEvent(&key);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "drifter __step__"), 1);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "drifter __keyboard__"), 1);
}

// A target beyond the int range stops at its limit, as drawn coordinates do.
TEST_F(WorldManagerTest, MovesPastTheIntLimitsStopAtThem) {
  GraphicsManager::getInstance();
  const struct {
    const char* name;
    Position from;
    float velX;
    float velY;
    Position to;
  } cases[] = {
      {"right past INT_MAX", Position(INT_MAX - 1, 3), 2.0F, 0.0F, Position(INT_MAX, 3)},
      {"down past INT_MAX", Position(3, INT_MAX), 0.0F, 1.0F, Position(3, INT_MAX)},
      {"left past INT_MIN", Position(INT_MIN + 2, 3), -2.0F, 0.0F, Position(INT_MIN, 3)},
      {"up past INT_MIN", Position(3, INT_MIN), 0.0F, -0.5F, Position(3, INT_MIN)},
      {"both ways at once", Position(INT_MAX, INT_MIN), 2.0F, -2.0F, Position(INT_MAX, INT_MIN)},
      {"a step too large for an int", Position(0, 0), 3e9F, -3e9F, Position(INT_MAX, INT_MIN)},
  };
  // In the last case 3e9 is itself greater than INT_MAX, 2147483647, so the step has no int value
  // even before it is added to the position. The other cases have steps that fit and sums that
  // don't.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Probe* const mover = place("mover", c.from.getX(), c.from.getY(), INTANGIBLE);
    mover->setVelX(c.velX);
    mover->setVelY(c.velY);
    world.update();
    EXPECT_EQ(at(mover->getPosition()), at(c.to));
    // The update deletes before it moves, so the mover is gone without another step and the next
    // case starts with an empty world.
    world.markForDelete(mover);
    world.update();
  }
}

TEST_F(WorldManagerTest, AnObjectCreatedDuringTheMovesIsMovedByTheSameUpdate) {
  GraphicsManager::getInstance();
  Probe* const layer = place("layer", 0, 0, INTANGIBLE);
  layer->setVelX(1.0F);
  Probe* trail = nullptr;
  // The new object joins the end of the world while the walk over it is still going on, so the
  // walk reaches it. It then makes the two cells of a first step, from 0 to 2. The null test keeps
  // a later move from creating another.
  layer->onMoved = [&] {
    if (trail == nullptr) {
      trail = place("trail", 0, 10, INTANGIBLE);
      trail->setVelX(1.0F);
    }
  };
  world.update();
  ASSERT_NE(trail, nullptr);
  EXPECT_EQ(at(trail->getPosition()), "(2,10)");
}

// ---------------------------------------------------------------------------------------
// Drawing order

TEST_F(WorldManagerTest, HigherAltitudesAreDrawnLaterAndOutsideZeroToFourNever) {
  GraphicsManager::getInstance();
  // Created out of order, so the expected sequence can only come from the altitudes. The probe at
  // -1 is named 9, because its name has to differ from that of the one at 1.
  for (int altitude : {4, 5, 0, 3, -1, 1, 2}) {
    Probe* const probe = place(std::to_string(altitude < 0 ? 9 : altitude), 6, 6);
    probe->setAltitude(altitude);
  }
  world.draw();
  EXPECT_EQ(journal, (Lines{"0 draw", "1 draw", "2 draw", "3 draw", "4 draw"}));
  EXPECT_EQ(harness::cellAt(6, 6).ch, '4');
}

TEST_F(WorldManagerTest, AtTheSameAltitudeTheLaterObjectWins) {
  GraphicsManager::getInstance();
  place("first", 6, 6)->setAltitude(2);
  place("second", 6, 6)->setAltitude(2);
  // Created last but drawn first: altitude decides before creation order does.
  place("under", 6, 6)->setAltitude(1);
  world.draw();
  EXPECT_EQ(journal, (Lines{"under draw", "first draw", "second draw"}));
  EXPECT_EQ(harness::cellAt(6, 6).ch, 's');
}

// ---------------------------------------------------------------------------------------
// Collisions

struct CollisionCase {
  Solidness mover;
  Solidness other;
  bool events;
  bool refused;
};

// Events need both parties to be solid, that is, neither INTANGIBLE. Only BLOCKING against
// BLOCKING refuses the move; with one PASSABLE party both are told and the mover goes ahead.
const CollisionCase kCollisionCases[] = {
    {BLOCKING, BLOCKING, true, true},      {BLOCKING, PASSABLE, true, false},
    {PASSABLE, BLOCKING, true, false},     {PASSABLE, PASSABLE, true, false},
    {BLOCKING, INTANGIBLE, false, false},  {PASSABLE, INTANGIBLE, false, false},
    {INTANGIBLE, BLOCKING, false, false},  {INTANGIBLE, PASSABLE, false, false},
    {INTANGIBLE, INTANGIBLE, false, false},
};

TEST_F(WorldManagerTest, OneMoverAndOneOtherFollowTheSolidnessTable) {
  GraphicsManager::getInstance();
  int row = 2;
  for (const CollisionCase& c : kCollisionCases) {
    SCOPED_TRACE("mover " + std::to_string(c.mover) + ", other " + std::to_string(c.other));
    // Objects of earlier cases stay in the world, so each case gets a row of its own. The nine
    // cases use rows 4 to 20, inside the 24 rows of the screen, so no edge event gets in.
    row += 2;
    Probe* const mover = place("mover", 5, row, c.mover);
    place("other", 6, row, c.other);
    mover->setVelX(1.0F);
    journal.clear();
    const int refusalsBefore = refusals();

    const int result = world.moveObject(mover, Position(6, row));
    const std::string where = at(Position(6, row));
    Lines expected;
    if (c.events) {
      expected = {"mover collision mover>other at " + where, "other collision mover>other at " + where};
    }
    if (!c.refused) {
      expected.push_back("mover setPosition " + where);
    }
    EXPECT_EQ(journal, expected);
    EXPECT_EQ(result, c.refused ? -1 : 0);
    EXPECT_EQ(refusals() - refusalsBefore, c.refused ? 1 : 0);
    EXPECT_EQ(at(mover->getPosition()), c.refused ? at(Position(5, row)) : where);
    // The collision box has to follow the position, and stay behind with it when the move is
    // refused.
    EXPECT_EQ(at(mover->getBox().getCorner()), at(mover->getPosition()));
    // A refusal does not stop the mover: its velocity is left as it was, so a later update may try
    // again.
    EXPECT_EQ(mover->getVelX(), 1.0F);
  }
}

TEST_F(WorldManagerTest, EveryColliderGetsItsEventsAndOneBlockerIsEnoughToRefuse) {
  GraphicsManager::getInstance();
  // With the blocker met first, the passable object after it must still get its events; with the
  // blocker met last, the earlier events must not prevent the refusal.
  const Solidness orders[][2] = {{PASSABLE, BLOCKING}, {BLOCKING, PASSABLE}};
  int row = 2;
  for (const auto& order : orders) {
    SCOPED_TRACE("first collider " + std::to_string(order[0]));
    row += 2;
    Probe* const mover = place("mover", 5, row);
    place("ghost", 6, row, INTANGIBLE);
    place("one", 6, row, order[0]);
    place("two", 6, row, order[1]);
    journal.clear();
    const int refusalsBefore = refusals();

    EXPECT_EQ(world.moveObject(mover, Position(6, row)), -1);
    const std::string where = at(Position(6, row));
    EXPECT_EQ(journal, (Lines{"mover collision mover>one at " + where, "one collision mover>one at " + where,
                              "mover collision mover>two at " + where, "two collision mover>two at " + where}));
    // Two colliders, but one refused move and one log line.
    EXPECT_EQ(refusals() - refusalsBefore, 1);
    EXPECT_EQ(at(mover->getPosition()), at(Position(5, row)));
  }
}

TEST_F(WorldManagerTest, IsCollisionListsTheSolidObjectsOnTheTargetInWorldOrder) {
  Probe* const mover = place("mover", 5, 5);
  Probe* const first = place("first", 6, 5, PASSABLE);
  place("ghost", 6, 5, INTANGIBLE);
  Probe* const second = place("second", 6, 5);
  place("beside", 7, 5);

  // Only asks what would be hit. The checks below make sure that the mover, its box and the
  // journal are the same afterwards.
  const ObjectList colliders = world.isCollision(mover, Position(6, 5));
  ASSERT_EQ(colliders.getCount(), 2);
  EXPECT_EQ(colliders.at(0), first);
  EXPECT_EQ(colliders.at(1), second);
  EXPECT_EQ(at(mover->getPosition()), "(5,5)");
  EXPECT_EQ(at(mover->getBox().getCorner()), "(5,5)");
  EXPECT_TRUE(journal.empty());
}

TEST_F(WorldManagerTest, LeavingTheCellOfABlockingObjectIsNoCollision) {
  GraphicsManager::getInstance();
  Probe* const mover = place("mover", 5, 5);
  place("wall", 5, 5);
  // Only the target cell counts: two blocking objects that share a cell can separate.
  EXPECT_EQ(world.moveObject(mover, Position(6, 5)), 0);
  EXPECT_EQ(journal, Lines{"mover setPosition (6,5)"});
}

// A one-cell sprite gives the box extents 1 and 1: it covers its cell and the cells to
// the right, below and diagonally below-right.
TEST_F(WorldManagerTest, AOneCellSpriteTouchesTheNeighboursRightAndBelow) {
  GraphicsManager::getInstance();
  Sprite sprite(1);
  sprite.setWidth(1);
  sprite.setHeight(1);
  sprite.addFrame(Frame(1, 1, "m\r"));
  const struct {
    int x;
    int y;
    bool collides;
  } cases[] = {{5, 5, true}, {6, 5, true}, {5, 6, true}, {6, 6, true}, {4, 5, false},
               {5, 4, false}, {7, 5, false}, {5, 7, false}, {4, 4, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE("wall at " + at(Position(c.x, c.y)));
    // Starts well below all the wall positions and is then moved to (5,5), so only the target can
    // cause a contact.
    Probe* const mover = place("mover", 5, 12);
    mover->setSprite(&sprite, true);
    Probe* const wall = place("wall", c.x, c.y);
    journal.clear();
    EXPECT_EQ(world.moveObject(mover, Position(5, 5)), c.collides ? -1 : 0);
    // A refused move leaves two entries, one collision event for each party. A successful one
    // leaves only the setPosition entry.
    EXPECT_EQ(journal.size(), c.collides ? 2U : 1U);
    world.markForDelete(mover);
    world.markForDelete(wall);
    world.executeMarkedForDelete();
  }
}

// One move and the numbers of the edges it should report, in the order expected; an empty list
// means that none is crossed.
struct EdgeCase {
  Position from;
  Position to;
  Lines out;
};

TEST_F(WorldManagerTest, CrossingAnEdgeOfTheScreenSendsEdgeEventsAfterTheMove) {
  // The cases below are written for a screen of 80 by 24, so with any other size they would prove
  // nothing and the test stops here.
  ASSERT_EQ(GraphicsManager::getInstance().getHorizontal(), 80);
  ASSERT_EQ(GraphicsManager::getInstance().getVertical(), 24);
  const std::string left = std::to_string(EDGE_LEFT);
  const std::string right = std::to_string(EDGE_RIGHT);
  const std::string top = std::to_string(EDGE_TOP);
  const std::string bottom = std::to_string(EDGE_BOTTOM);
  const EdgeCase cases[] = {
      {{1, 5}, {0, 5}, {left}},
      {{0, 5}, {-1, 5}, {}},
      {{3, 5}, {-2, 5}, {left}},
      {{79, 5}, {80, 5}, {right}},
      {{80, 5}, {81, 5}, {}},
      {{78, 5}, {79, 5}, {}},
      {{5, 1}, {5, 0}, {top}},
      {{5, 0}, {5, -1}, {}},
      {{5, 23}, {5, 24}, {bottom}},
      {{5, 22}, {5, 23}, {}},
      {{1, 1}, {0, 0}, {left, top}},
      {{79, 23}, {80, 24}, {right, bottom}},
  };
  // An event marks the crossing, not the state of being outside. On the left and top, coordinate 0
  // already counts as out: 1 to 0 reports, 0 to -1 doesn't. On the right and bottom, 80 and 24 are
  // the first ones out: 79 to 80 reports, 78 to 79 doesn't. A move through a corner reports the
  // horizontal edge first. Solidness makes no difference.
  for (const Solidness solidness : {BLOCKING, INTANGIBLE}) {
    for (const EdgeCase& c : cases) {
      SCOPED_TRACE(at(c.from) + " to " + at(c.to) + ", solidness " + std::to_string(solidness));
      Probe* const mover = place("m", c.from.getX(), c.from.getY(), solidness);
      journal.clear();
      EXPECT_EQ(world.moveObject(mover, c.to), 0);
      Lines expected = {"m setPosition " + at(c.to)};
      for (const std::string& location : c.out) {
        expected.push_back("m out " + location);
      }
      EXPECT_EQ(journal, expected);
      EXPECT_EQ(at(mover->getPosition()), at(c.to));
      world.markForDelete(mover);
      world.executeMarkedForDelete();
    }
  }
}

TEST_F(WorldManagerTest, ARefusedMoveSendsNoEdgeEvent) {
  GraphicsManager::getInstance();
  Probe* const mover = place("mover", 1, 5);
  place("wall", 0, 5);
  // Moving from 1 to 0 would report the left edge if the wall did not hold the mover back.
  EXPECT_EQ(world.moveObject(mover, Position(0, 5)), -1);
  EXPECT_EQ(journal, (Lines{"mover collision mover>wall at (0,5)", "wall collision mover>wall at (0,5)"}));
}

TEST_F(WorldManagerTest, CenterViewForPutsThePositionInTheMiddleOfTheView) {
  // The corner is the target less half the view's size, with halves cut toward zero. For 80 by 24
  // around (50,20) that is (50-40, 20-12) = (10,8), and 81 by 25 gives the same. For -5 by -3 the
  // halves are -2 and -1, so the corner is (2,1). The view's previous corner plays no part.
  const struct {
    Box view;
    Position target;
    Position corner;
  } cases[] = {
      {Box(Position(0, 0), 80, 24), Position(50, 20), Position(10, 8)},
      {Box(Position(0, 0), 80, 24), Position(0, 0), Position(-40, -12)},
      {Box(Position(30, 30), 81, 25), Position(50, 20), Position(10, 8)},
      {Box(Position(0, 0), -5, -3), Position(0, 0), Position(2, 1)},
      {Box(Position(7, 7), 0, 0), Position(3, 4), Position(3, 4)},
      // Near the int limits the corner saturates.
      {Box(Position(0, 0), 80, 24), Position(INT_MIN, INT_MIN + 5), Position(INT_MIN, INT_MIN)},
      {Box(Position(0, 0), -80, -24), Position(INT_MAX, INT_MAX - 5), Position(INT_MAX, INT_MAX)},
      {Box(Position(0, 0), INT_MIN, INT_MIN), Position(INT_MAX, 0), Position(INT_MAX, 1073741824)},
      {Box(Position(0, 0), INT_MAX, INT_MAX), Position(INT_MIN, 0), Position(INT_MIN, -1073741823)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(at(c.target) + " in a view " + std::to_string(c.view.getHorizontal()) + " x " +
                 std::to_string(c.view.getVertical()));
    world.setView(c.view);
    world.centerViewFor(c.target);
    const Box view = world.getView();
    EXPECT_EQ(at(view.getCorner()), at(c.corner));
    // Centering moves the view and leaves its size alone, even a zero or negative one.
    EXPECT_EQ(view.getHorizontal(), c.view.getHorizontal());
    EXPECT_EQ(view.getVertical(), c.view.getVertical());
  }
}

TEST_F(WorldManagerTest, BoundaryAndViewKeepWhatWasLastSet) {
  // Until a view is set, it is an empty box at the origin.
  const Box start = world.getView();
  EXPECT_EQ(at(start.getCorner()), "(0,0)");
  EXPECT_EQ(start.getHorizontal(), 0);
  world.setBoundry(Box(Position(1, 2), 30, 40));
  // The boundary and the view are given different values, so a setter that wrote to the wrong one
  // would show. A negative corner is kept as it is.
  world.setView(Box(Position(-3, 4), 50, 60));
  EXPECT_EQ(at(world.getBoundry().getCorner()), "(1,2)");
  EXPECT_EQ(world.getBoundry().getVertical(), 40);
  EXPECT_EQ(at(world.getView().getCorner()), "(-3,4)");
  EXPECT_EQ(world.getView().getHorizontal(), 50);
}

}  // namespace
