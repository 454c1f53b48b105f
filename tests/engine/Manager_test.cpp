#include <brimstack/Manager.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <brimstack/Event.h>
#include "Harness.h"
#include <brimstack/InputManager.h>
#include <brimstack/Object.h>

using namespace brimstack;

namespace {

// Every delivery, in order, as "name:type".
std::vector<std::string> deliveries;

// Keeps the events it receives; an optional hook runs after each one, so that a test can
// change the registry from inside a delivery.
class Recorder : public Object {
 public:
  using Hook = std::function<void(Recorder&, Event*)>;

  explicit Recorder(std::string name) : name_(std::move(name)) { setType("recorder"); }

  void setHook(Hook hook) { hook_ = std::move(hook); }
  const std::string& name() const { return name_; }

  // The delivery is noted before the hook runs, so an object that withdraws itself in its hook
  // still counts as called. Only text is stored, no pointer to the event.
  int eventHandler(Event* event) override {
    deliveries.push_back(name_ + ":" + event->getType());
    if (hook_) {
      hook_(*this, event);
    }
    return 0;
  }

 private:
  std::string name_;
  Hook hook_;
};

std::string reg(const std::string& message) { return harness::logLine("Manager::registerInterest()", message); }
std::string unreg(const std::string& message) { return harness::logLine("Manager::unregisterInterest()", message); }
// This line of the withdrawal is written under its own spelling of the caller.
std::string comparing(const std::string& tag) {
  return harness::logLine("Manager::unregisterInterset()", "comparing " + tag);
}

using Lines = std::vector<std::string>;
using Names = std::vector<std::string>;

// gtest builds a new fixture for each test, so manager_ and the mark start afresh, while
// deliveries is shared by the tests of a process.
class Registry : public testing::Test {
 protected:
  // The world owns every object and deletes what is left at exit.
  Recorder* make(const std::string& name) { return new Recorder(name); }

  void deliver(Manager& manager, const std::string& type) {
    Event event;
    event.setType(type);
    manager.onEvent(&event);
  }
  void deliver(const std::string& type) { deliver(manager_, type); }

  void listen(const std::string& type, std::initializer_list<Recorder*> objects) {
    for (Recorder* object : objects) {
      manager_.registerInterest(object, type);
    }
  }
  // The hook of an object that withdraws itself from the type when it gets an event.
  Recorder::Hook withdrawFrom(const std::string& type) {
    return [this, type](Recorder& self, Event*) { manager_.unregisterInterest(&self, type); };
  }

  // The deliveries since the last call.
  Names delivered() { return std::exchange(deliveries, {}); }

  void mark() { mark_ = harness::logLines().size(); }
  Lines linesSinceMark() const {
    const Lines lines = harness::logLines();
    // The mark is a line count. It is capped at the current length, because a log that has become
    // shorter would otherwise put the start past the end.
    return Lines(lines.begin() + static_cast<long>(std::min(mark_, lines.size())), lines.end());
  }

  static Lines deliveryLines(const Recorder* object, const std::string& type) {
    const std::string uid = std::to_string(object->getUID());
    return {harness::logLine("Manager::onEvent()", "uid = " + uid),
            harness::logLine("Manager::onEvent()", type + " calling on event " + uid),
            harness::logLine("Manager::onEvent()", "OBJECT TYPE = recorder")};
  }

  // The tags of the table in slot order, as a withdrawal that matches nothing walks them.
  Lines slotOrder() { return slotOrder(manager_); }
  Lines slotOrder(Manager& manager) {
    mark();
    // probe_ is never registered and no test uses this type, so the table stays as it is, yet the
    // walk still logs a "comparing" line for each slot. With A and C in the table the log gets
    // "KILLING!!! 2 __no such type__", "comparing A" and "comparing C"; the prefix test drops the
    // first, and the rest give {A, C}.
    manager.unregisterInterest(probe_, "__no such type__");
    Lines tags;
    for (const std::string& line : linesSinceMark()) {
      const std::string prefix = comparing("");
      if (line.compare(0, prefix.size(), prefix) == 0) {
        tags.push_back(line.substr(prefix.size()));
      }
    }
    return tags;
  }

  Manager manager_;
  Recorder* probe_ = make("probe");
  std::size_t mark_ = 0;
};

// A plain manager refuses no tag here, not even the empty one; InputManager, in the last test,
// refuses "__step__".
TEST_F(Registry, NewManagerIsStartedAndAcceptsEveryTag) {
  EXPECT_TRUE(manager_.isStarted());
  EXPECT_TRUE(manager_.isValid("__step__"));
  EXPECT_TRUE(manager_.isValid(""));
  EXPECT_EQ(manager_.shutDown(), 0);
  EXPECT_FALSE(manager_.isStarted());
  EXPECT_EQ(manager_.startUp(), 0);
  EXPECT_TRUE(manager_.isStarted());
}

TEST_F(Registry, FirstObjectCreatesTheTypeAndLaterOnesJoinIt) {
  Recorder* a1 = make("a1");
  Recorder* a2 = make("a2");
  Recorder* b1 = make("b1");
  Recorder* a3 = make("a3");
  mark();
  EXPECT_EQ(manager_.registerInterest(a1, "A"), 0);
  EXPECT_EQ(manager_.registerInterest(a2, "A"), 0);
  EXPECT_EQ(manager_.registerInterest(b1, "B"), 0);
  EXPECT_EQ(manager_.registerInterest(a3, "A"), 0);
  // "equal" reports the number of types, not the length of the type's list.
  EXPECT_EQ(linesSinceMark(), (Lines{
                                  reg("tracking... recorder A"),
                                  reg("tracking2..."),
                                  reg("added new eventtype eventCount = 1"),
                                  reg("tracking... recorder A"),
                                  reg("equal. eventlistCount = 1"),
                                  reg("tracking... recorder B"),
                                  reg("tracking2..."),
                                  reg("added new eventtype eventCount = 2"),
                                  reg("tracking... recorder A"),
                                  reg("equal. eventlistCount = 2"),
                              }));

  mark();
  deliver("A");
  EXPECT_EQ(delivered(), (Names{"a1:A", "a2:A", "a3:A"}));
  Lines expected;
  for (const Recorder* object : {a1, a2, a3}) {
    const Lines lines = deliveryLines(object, "A");
    expected.insert(expected.end(), lines.begin(), lines.end());
  }
  EXPECT_EQ(linesSinceMark(), expected);

  deliver("B");
  EXPECT_EQ(delivered(), (Names{"b1:B"}));
}

TEST_F(Registry, DeliveringATypeNobodyRegisteredCallsNobodyAndLogsNothing) {
  manager_.registerInterest(make("a1"), "A");
  mark();
  deliver("B");
  // Types are matched with case, so "a" does not reach the objects of "A".
  deliver("a");
  deliver("");
  EXPECT_TRUE(delivered().empty());
  EXPECT_TRUE(linesSinceMark().empty());
}

// b1 is the only object of B, so its withdrawal empties the list and removes the slot: C, with c1
// and c2, moves from slot 2 to slot 1, counting from 0, and D later takes slot 2.
TEST_F(Registry, RemovingAMiddleTypeMovesTheLaterTypesDownWithTheirObjects) {
  Recorder* a1 = make("a1");
  Recorder* b1 = make("b1");
  Recorder* c1 = make("c1");
  Recorder* c2 = make("c2");
  Recorder* d1 = make("d1");
  Recorder* d2 = make("d2");
  listen("A", {a1});
  listen("B", {b1});
  listen("C", {c1, c2});

  mark();
  EXPECT_EQ(manager_.unregisterInterest(b1, "B"), 0);
  // The walk compares every slot, also after the match.
  EXPECT_EQ(linesSinceMark(),
            (Lines{unreg("KILLING!!! 3 B"), comparing("A"), comparing("B"), unreg("removing obj"), comparing("C")}));
  EXPECT_EQ(slotOrder(), (Lines{"A", "C"}));

  mark();
  manager_.registerInterest(d1, "D");
  EXPECT_EQ(linesSinceMark(),
            (Lines{reg("tracking... recorder D"), reg("tracking2..."), reg("added new eventtype eventCount = 3")}));
  EXPECT_EQ(slotOrder(), (Lines{"A", "C", "D"}));
  manager_.registerInterest(d2, "D");

  deliver("A");
  deliver("B");
  deliver("C");
  // The slot that D took over held C's list before the shift; none of it may remain.
  deliver("D");
  EXPECT_EQ(delivered(), (Names{"a1:A", "c1:C", "c2:C", "d1:D", "d2:D"}));
}

// The refusal comes before the "tracking..." line and before a slot is taken: B, registered after
// the refused A, is still counted as type 1.
TEST_F(Registry, NullObjectIsRefusedAndTheTableStaysAsItWas) {
  Recorder* b1 = make("b1");
  mark();
  EXPECT_EQ(manager_.registerInterest(nullptr, "A"), -1) << "a type not yet in the table";
  listen("B", {b1});
  EXPECT_EQ(manager_.registerInterest(nullptr, "B"), -1) << "a type in the table";
  EXPECT_EQ(linesSinceMark(), (Lines{reg("null object refused"), reg("tracking... recorder B"), reg("tracking2..."),
                                     reg("added new eventtype eventCount = 1"), reg("null object refused")}));
  EXPECT_EQ(slotOrder(), (Lines{"B"}));
  deliver("A");
  deliver("B");
  EXPECT_EQ(delivered(), (Names{"b1:B"}));
}

TEST_F(Registry, WithdrawalThatLeavesObjectsKeepsTheType) {
  Recorder* a1 = make("a1");
  Recorder* a2 = make("a2");
  listen("A", {a1, a2});
  manager_.unregisterInterest(a1, "A");
  deliver("A");
  EXPECT_EQ(delivered(), (Names{"a2:A"}));
  EXPECT_EQ(slotOrder(), (Lines{"A"}));
}

// Withdrawals in a row, with no delivery between them, as a deletion pass makes them:
// each takes out what it would have taken out on its own, and the type goes with its
// last object, not before.
TEST_F(Registry, WithdrawalsInARowTakeOutWhatEachWouldAndTheTypeGoesWithTheLast) {
  Recorder* a1 = make("a1");
  Recorder* a2 = make("a2");
  Recorder* a3 = make("a3");
  Recorder* a4 = make("a4");
  Recorder* a5 = make("a5");
  Recorder* stranger = make("stranger");
  Recorder* b1 = make("b1");
  listen("A", {a1, a2, a3, a1, a4, a5});
  listen("B", {b1});

  for (Recorder* object : {a1, a3, stranger, a5}) {
    manager_.unregisterInterest(object, "A");
  }
  // The stranger's withdrawal took nothing, so its registration now holds.
  listen("A", {stranger});
  deliver("A");
  EXPECT_EQ(delivered(), (Names{"a2:A", "a1:A", "a4:A", "stranger:A"}));

  mark();
  for (Recorder* object : {a2, a1, a4}) {
    manager_.unregisterInterest(object, "A");
  }
  EXPECT_EQ(harness::countLogLines("Manager::unregisterInterest()", "KILLING!!! 2 A"), 3 + 4);
  EXPECT_EQ(slotOrder(), (Lines{"A", "B"})) << "one object is left";
  manager_.unregisterInterest(stranger, "A");
  EXPECT_EQ(slotOrder(), (Lines{"B"}));
  mark();
  manager_.unregisterInterest(b1, "A");
  EXPECT_EQ(linesSinceMark(), (Lines{unreg("KILLING!!! 1 A"), comparing("B")}));
  deliver("A");
  deliver("B");
  EXPECT_EQ(delivered(), (Names{"b1:B"}));
}

// A type that goes moves the later lists down a slot, withdrawals that have not been
// read yet among them.
TEST_F(Registry, AListMovedDownASlotKeepsItsUnreadWithdrawals) {
  Recorder* a1 = make("a1");
  Recorder* c1 = make("c1");
  Recorder* c2 = make("c2");
  Recorder* c3 = make("c3");
  listen("A", {a1});
  listen("B", {a1});
  listen("C", {c1, c2, c3});
  manager_.unregisterInterest(c2, "C");
  manager_.unregisterInterest(a1, "A");
  manager_.unregisterInterest(c3, "C");
  EXPECT_EQ(slotOrder(), (Lines{"B", "C"}));
  deliver("C");
  EXPECT_EQ(delivered(), (Names{"c1:C"}));
  manager_.unregisterInterest(c1, "C");
  EXPECT_EQ(slotOrder(), (Lines{"B"}));
}

TEST_F(Registry, WithdrawalsThatMatchNothingChangeNothing) {
  const struct {
    const char* name;
    bool registerFirst;
    const char* withdrawnType;
    bool withdrawStranger;
    // "removing obj" is written as soon as the type matches, even if the object is not in the
    // list, so that line is no proof of a removal.
    Lines lines;
  } cases[] = {
      {"empty table", false, "A", false, {unreg("KILLING!!! 0 A")}},
      {"unknown type", true, "Z", false, {unreg("KILLING!!! 1 Z"), comparing("A")}},
      {"object not in the list", true, "A", true, {unreg("KILLING!!! 1 A"), comparing("A"), unreg("removing obj")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A manager holds a hundred full-size lists: too big for the stack.
    const auto manager = std::make_unique<Manager>();
    Recorder* member = make("member");
    Recorder* stranger = make("stranger");
    if (c.registerFirst) {
      manager->registerInterest(member, "A");
    }
    mark();
    EXPECT_EQ(manager->unregisterInterest(c.withdrawStranger ? stranger : member, c.withdrawnType), 0);
    EXPECT_EQ(linesSinceMark(), c.lines);

    deliver(*manager, "A");
    EXPECT_EQ(delivered(), c.registerFirst ? Names{"member:A"} : Names{});
    mark();
    // A new type shows the counter: 2 if A is still there, 1 if the table was empty. A withdrawal
    // that wrongly dropped or added a slot would change it.
    manager->registerInterest(stranger, "N");
    EXPECT_EQ(linesSinceMark().back(),
              reg(c.registerFirst ? "added new eventtype eventCount = 2" : "added new eventtype eventCount = 1"));
  }
}

// Registering does not look for duplicates: the object is appended again and called once for each
// entry.
TEST_F(Registry, ObjectRegisteredTwiceReceivesEveryEventTwice) {
  Recorder* a1 = make("a1");
  Recorder* a2 = make("a2");
  listen("A", {a1, a2});
  mark();
  EXPECT_EQ(manager_.registerInterest(a1, "A"), 0);
  EXPECT_EQ(linesSinceMark(), (Lines{reg("tracking... recorder A"), reg("equal. eventlistCount = 1")}));
  deliver("A");
  EXPECT_EQ(delivered(), (Names{"a1:A", "a2:A", "a1:A"}));

  // One withdrawal takes out the first of the two entries only.
  manager_.unregisterInterest(a1, "A");
  deliver("A");
  EXPECT_EQ(delivered(), (Names{"a2:A", "a1:A"}));
}

TEST_F(Registry, ObjectRegisteredDuringADeliveryReceivesThatSameEvent) {
  Recorder* a1 = make("a1");
  Recorder* a2 = make("a2");
  Recorder* late = make("late");
  a1->setHook([&](Recorder& self, Event*) {
    // late goes to the end of the list while the walk is at a1, and the walk still gets there, so
    // it does not stop at the length the list had at the start.
    manager_.registerInterest(late, "A");
    // Without this, the second delivery would register late once more and call it twice. It has to
    // be the last step, because it destroys the closure that is running.
    self.setHook(nullptr);
  });
  listen("A", {a1, a2});
  deliver("A");
  EXPECT_EQ(delivered(), (Names{"a1:A", "a2:A", "late:A"}));
  deliver("A");
  EXPECT_EQ(delivered(), (Names{"a1:A", "a2:A", "late:A"}));
}

TEST_F(Registry, ObjectWithdrawnDuringADeliveryMakesTheWalkSkipItsSuccessor) {
  Recorder* a1 = make("a1");
  Recorder* a2 = make("a2");
  Recorder* a3 = make("a3");
  a1->setHook(withdrawFrom("A"));
  listen("A", {a1, a2, a3});
  // The walk reads the live list: the withdrawal moves a2 under the cursor.
  deliver("A");
  // a1 is at index 0. Once it is gone, a2 is at 0 and a3 at 1, and the walk goes on with index 1.
  // The next delivery reaches a2 as usual.
  EXPECT_EQ(delivered(), (Names{"a1:A", "a3:A"}));
  deliver("A");
  EXPECT_EQ(delivered(), (Names{"a2:A", "a3:A"}));
}

TEST_F(Registry, LastObjectWithdrawnDuringADeliveryDoesNotPassTheEventToTheNextType) {
  Recorder* a1 = make("a1");
  Recorder* b1 = make("b1");
  Recorder* b2 = make("b2");
  a1->setHook(withdrawFrom("A"));
  listen("A", {a1});
  // B needs two objects for this check: after a1 the walk would go on at index 1, so with b1 alone
  // a wrong step into B's list would find nothing and go unnoticed.
  listen("B", {b1, b2});
  // Emptying A's list removes its slot and moves B's list into it mid-walk.
  deliver("A");
  EXPECT_EQ(delivered(), (Names{"a1:A"}));
  deliver("B");
  EXPECT_EQ(delivered(), (Names{"b1:B", "b2:B"}));
}

// A handler that withdraws an object of another type can empty that type and remove its
// slot; the later slots, the one being delivered among them, move down. The walk finds
// its type's new slot and goes on from the same place in the list.
TEST_F(Registry, WithdrawingFromAnotherTypeDuringADeliveryReachesEveryLaterObjectOnce) {
  const struct {
    const char* name;
    // Types in registration order, each with the names of its objects.
    std::vector<std::pair<std::string, Names>> types;
    // The object whose handler withdraws, and what it withdraws: (object, type) pairs.
    std::string withdrawer;
    // Carried out in this order; in "two types before go" B moves from slot 2 to 1 when Z goes and
    // to 0 when A goes.
    std::vector<std::pair<std::string, std::string>> withdrawals;
    Names delivered;
    Lines slotsAfter;
  } cases[] = {
      {"the type before goes", {{"A", {"p"}}, {"B", {"b1", "b2"}}}, "b1", {{"p", "A"}}, {"b1:B", "b2:B"}, {"B"}},
      {"it goes from the middle of the walk",
       {{"A", {"p"}}, {"B", {"b1", "b2", "b3"}}, {"C", {"c1"}}},
       "b2",
       {{"p", "A"}},
       {"b1:B", "b2:B", "b3:B"},
       {"B", "C"}},
      {"two types before go",
       {{"A", {"p"}}, {"Z", {"q"}}, {"B", {"b1", "b2"}}},
       "b1",
       {{"q", "Z"}, {"p", "A"}},
       {"b1:B", "b2:B"},
       {"B"}},
      {"a type after goes", {{"B", {"b1", "b2"}}, {"C", {"c1"}}}, "b1", {{"c1", "C"}}, {"b1:B", "b2:B"}, {"B"}},
      {"an object of a type before goes, the type stays",
       {{"A", {"p", "p2"}}, {"B", {"b1", "b2"}}},
       "b1",
       {{"p", "A"}},
       {"b1:B", "b2:B"},
       {"A", "B"}},
      // The type being delivered goes as well: the list that moves into its slot is
      // another type's, and the delivery ends.
      {"the type before and the delivered type go",
       {{"A", {"p"}}, {"B", {"b1"}}, {"C", {"c1"}}},
       "b1",
       {{"p", "A"}, {"b1", "B"}},
       {"b1:B"},
       {"C"}},
  };
  // In "it goes from the middle of the walk", b2 is at index 1 of slot 1 when it withdraws p. That
  // empties A and moves B to slot 0, so the walk has to go on with index 2 of slot 0, which is b3;
  // slot 1 now holds C.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto manager = std::make_unique<Manager>();
    std::map<std::string, Recorder*> objects;
    for (const auto& [type, names] : c.types) {
      for (const std::string& name : names) {
        Recorder*& object = objects[name];
        if (object == nullptr) {
          object = make(name);
        }
        manager->registerInterest(object, type);
      }
    }
    Manager* const registry = manager.get();
    const auto withdrawals = c.withdrawals;
    objects[c.withdrawer]->setHook([registry, withdrawals, &objects](Recorder& self, Event*) {
      for (const auto& [name, type] : withdrawals) {
        registry->unregisterInterest(objects[name], type);
      }
      // Drops the hook after one event: it refers to objects and the manager, which end with this
      // round, while the recorder lives on. It stays last because it destroys the running closure.
      self.setHook(nullptr);
    });
    delivered();
    deliver(*manager, "B");
    EXPECT_EQ(delivered(), c.delivered);
    EXPECT_EQ(slotOrder(*manager), c.slotsAfter);
  }
}

TEST_F(Registry, FullListRefusesTheObject) {
  Recorder* a1 = make("a1");
  Recorder* extra = make("extra");
  for (int i = 0; i < MAX_OBJECTS; ++i) {
    // Duplicates are accepted, so one object is enough to fill the list.
    ASSERT_EQ(manager_.registerInterest(a1, "A"), 0);
  }
  mark();
  EXPECT_EQ(manager_.registerInterest(extra, "A"), -1);
  // The log reads just like that of a registration that worked; only the -1 and the delivery show
  // that extra was refused.
  EXPECT_EQ(linesSinceMark(), (Lines{reg("tracking... recorder A"), reg("equal. eventlistCount = 1")}));
  deliver("A");
  const std::vector<std::string> got = delivered();
  EXPECT_EQ(got.size(), static_cast<std::size_t>(MAX_OBJECTS));
  EXPECT_EQ(std::count(got.begin(), got.end(), "extra:A"), 0);
}

// The names T99 and T100 and the counts of 100 are written out and fit only while MAX_EVENTS is
// 100; T0 to T99 then fill every slot.
TEST_F(Registry, HundredTypesFillTheTable) {
  Recorder* first = make("first");
  Recorder* second = make("second");
  for (int i = 0; i < MAX_EVENTS; ++i) {
    ASSERT_EQ(manager_.registerInterest(first, "T" + std::to_string(i)), 0);
  }
  mark();
  EXPECT_EQ(manager_.registerInterest(second, "T100"), -1);
  // The full table is noticed after "tracking2...", so the "added new eventtype" line is missing.
  EXPECT_EQ(linesSinceMark(), (Lines{reg("tracking... recorder T100"), reg("tracking2...")}));
  deliver("T100");
  EXPECT_TRUE(delivered().empty());

  // Known types still take objects.
  mark();
  EXPECT_EQ(manager_.registerInterest(second, "T99"), 0);
  EXPECT_EQ(linesSinceMark().back(), reg("equal. eventlistCount = 100"));
  deliver("T99");
  deliver("T0");
  EXPECT_EQ(delivered(), (Names{"first:T99", "second:T99", "first:T0"}));

  // A freed slot takes a new type again.
  manager_.unregisterInterest(first, "T0");
  mark();
  EXPECT_EQ(manager_.registerInterest(second, "T100"), 0);
  // first was T0's only object, so the count fell to 99 and T100 brings it back to 100.
  EXPECT_EQ(linesSinceMark().back(), reg("added new eventtype eventCount = 100"));
  deliver("T100");
  deliver("T0");
  EXPECT_EQ(delivered(), (Names{"second:T100"}));
}

TEST_F(Registry, RefusedTypeWritesOnlyTheTrackingLine) {
  InputManager& input = InputManager::getInstance();
  Recorder* object = make("object");
  mark();
  // The refusal falls between "tracking..." and "tracking2...", before a slot is taken.
  EXPECT_EQ(input.registerInterest(object, "__step__"), -1);
  EXPECT_EQ(linesSinceMark(), (Lines{reg("tracking... recorder __step__")}));
  deliver(input, "__step__");
  EXPECT_TRUE(delivered().empty());

  EXPECT_EQ(input.registerInterest(object, "__keyboard__"), 0);
  deliver(input, "__keyboard__");
  EXPECT_EQ(delivered(), (Names{"object:__keyboard__"}));
  // This manager is a singleton, so an entry left here would stay after the test.
  input.unregisterInterest(object, "__keyboard__");
}

}  // namespace
