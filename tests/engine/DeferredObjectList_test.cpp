#include <brimstack/DeferredObjectList.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <brimstack/ObjectListIterator.h>
#include "ObjectAddresses.h"

using namespace brimstack;

namespace {

std::vector<int> ids(const ObjectList& list) {
  std::vector<int> result;
  for (ObjectListIterator it = list.createIterator(); !it.isDone(); it.next()) {
    result.push_back(idOf(it.currentItem()));
  }
  return result;
}

// One operation on both lists: the deferred one and a plain one that removes at once.
enum Op { INSERT, REMOVE, EMPTY, READ };
struct Step {
  Op op;
  int id;
};

// Runs the steps on both lists and compares, at every question and at the end, what the
// deferred list shows with what removing at once left.
void expectSameAsAtOnce(const std::vector<int>& before, const std::vector<Step>& steps) {
  DeferredObjectList deferred;
  ObjectList atOnce;
  for (int id : before) {
    deferred.edit().insert(obj(id));
    atOnce.insert(obj(id));
  }
  for (size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE("step " + std::to_string(i));
    const Step& step = steps[i];
    switch (step.op) {
      case INSERT:
        EXPECT_EQ(deferred.edit().insert(obj(step.id)), atOnce.insert(obj(step.id)));
        break;
      case REMOVE:
        deferred.removeLater(obj(step.id));
        atOnce.remove(obj(step.id));
        break;
      case EMPTY:
        EXPECT_EQ(deferred.isEmpty(), atOnce.isEmpty());
        break;
      case READ:
        EXPECT_EQ(ids(deferred.list()), ids(atOnce));
        break;
    }
  }
  EXPECT_EQ(deferred.isEmpty(), atOnce.isEmpty());
  EXPECT_EQ(ids(deferred.list()), ids(atOnce));
  EXPECT_EQ(deferred.list().getCount(), atOnce.getCount());
}

TEST(DeferredObjectList, RemovalsNotedInARowLeaveWhatRemovingEachAtOnceLeaves) {
  const struct {
    const char* name;
    std::vector<int> before;
    std::vector<Step> steps;
  } cases[] = {
      {"one removal", {1, 2, 3}, {{REMOVE, 2}}},
      {"every other entry, keeping the order of the rest", {1, 2, 3, 4, 5, 6, 7}, {{REMOVE, 2}, {REMOVE, 6}, {REMOVE, 4}}},
      {"all of them, the last one first", {1, 2, 3}, {{REMOVE, 3}, {REMOVE, 2}, {REMOVE, 1}}},
      {"a pointer held twice, removed once: its first entry goes",
       {4, 1, 4, 2},
       {{REMOVE, 4}, {REMOVE, 2}}},
      {"a pointer held twice, removed twice", {4, 1, 4, 2}, {{REMOVE, 1}, {REMOVE, 4}, {REMOVE, 4}}},
      {"a pointer held twice, removed three times", {4, 1, 4}, {{REMOVE, 4}, {REMOVE, 4}, {REMOVE, 4}}},
      {"absent pointers take nothing", {1, 2, 3}, {{REMOVE, 9}, {REMOVE, 8}, {REMOVE, 2}}},
      {"more removals than entries", {1, 2}, {{REMOVE, 5}, {REMOVE, 6}, {REMOVE, 7}, {REMOVE, 1}, {READ, 0}}},
      {"null entries are removed like any other", {1, 0, 2, 0}, {{REMOVE, 0}, {REMOVE, 2}}},
      {"from an empty list", {}, {{REMOVE, 1}, {REMOVE, 2}, {EMPTY, 0}}},
      // An insert comes after the removals noted before it: a pointer that was absent
      // then stays once it is inserted.
      {"an absent pointer's removal does not take it once inserted",
       {1, 2},
       {{REMOVE, 3}, {INSERT, 3}, {REMOVE, 1}, {READ, 0}}},
      {"a removed pointer inserted again stays", {1, 2, 3}, {{REMOVE, 2}, {REMOVE, 3}, {INSERT, 2}, {EMPTY, 0}}},
      {"emptiness while removals wait", {1, 2, 3},
       {{REMOVE, 1}, {EMPTY, 0}, {REMOVE, 9}, {EMPTY, 0}, {REMOVE, 2}, {EMPTY, 0}, {REMOVE, 3}, {EMPTY, 0}}},
      // Past a few removals at once the list is settled through a table of pointers.
      {"many at once: held twice, absent, null",
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 4, 0, 11, 0, 12},
       {{REMOVE, 4}, {REMOVE, 4}, {REMOVE, 4}, {REMOVE, 0}, {REMOVE, 13}, {REMOVE, 14}, {REMOVE, 2}, {REMOVE, 6},
        {REMOVE, 8}, {REMOVE, 10}, {REMOVE, 12}, {REMOVE, 1}, {EMPTY, 0}, {INSERT, 13}, {INSERT, 4}}},
      {"many at once, then all the rest",
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
       {{REMOVE, 12}, {REMOVE, 1}, {REMOVE, 11}, {REMOVE, 2}, {REMOVE, 10}, {REMOVE, 3}, {REMOVE, 9}, {REMOVE, 4},
        {REMOVE, 8}, {REMOVE, 5}, {EMPTY, 0}, {REMOVE, 7}, {EMPTY, 0}, {REMOVE, 6}, {EMPTY, 0}}},
      {"emptiness when absent pointers made up the count", {1, 2},
       {{REMOVE, 8}, {REMOVE, 9}, {EMPTY, 0}, {REMOVE, 1}, {REMOVE, 2}, {EMPTY, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expectSameAsAtOnce(c.before, c.steps);
  }
}

TEST(DeferredObjectList, ClearDropsTheNotedRemovals) {
  DeferredObjectList list;
  list.edit().insert(obj(1));
  list.edit().insert(obj(2));
  list.removeLater(obj(1));
  list.clear();
  EXPECT_TRUE(list.isEmpty());
  list.edit().insert(obj(1));
  EXPECT_EQ(ids(list.list()), std::vector<int>{1}) << "a removal noted before clear takes nothing after it";
}

TEST(DeferredObjectList, AFullListLosesEveryEntryButOneInOnePassAndTakesNewOnesAgain) {
  DeferredObjectList list;
  for (int i = 1; i <= MAX_OBJECTS; ++i) {
    ASSERT_TRUE(list.edit().insert(obj(i)));
  }
  EXPECT_FALSE(list.edit().insert(obj(MAX_OBJECTS + 1)));
  for (int i = 1; i <= MAX_OBJECTS; ++i) {
    if (i != 2500) {
      list.removeLater(obj(i));
    }
    ASSERT_FALSE(list.isEmpty()) << i;
  }
  EXPECT_EQ(ids(list.list()), std::vector<int>{2500});
  EXPECT_TRUE(list.edit().insert(obj(7777)));
  EXPECT_EQ(ids(list.list()), (std::vector<int>{2500, 7777}));
}

// A copy carries the noted removals along, as a copy of the list after them would: the
// managers' interest lists move down a slot when an earlier type goes.
TEST(DeferredObjectList, ACopyShowsTheSameAsTheOriginal) {
  DeferredObjectList original;
  for (int i = 1; i <= 5; ++i) {
    original.edit().insert(obj(i));
  }
  original.removeLater(obj(2));
  original.removeLater(obj(4));
  DeferredObjectList copy;
  copy.edit().insert(obj(9));
  copy = original;
  EXPECT_EQ(ids(copy.list()), (std::vector<int>{1, 3, 5}));
  EXPECT_EQ(ids(original.list()), (std::vector<int>{1, 3, 5}));
}

// Random lists with repeated and null entries, and random runs of inserts, removals
// (of held and of absent pointers) and questions, against the plain list.
TEST(DeferredObjectList, RandomRunsMatchRemovingAtOnce) {
  std::mt19937 random(20270102);
  for (int run = 0; run < 200; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    const int ids = 1 + static_cast<int>(random() % 60);
    std::vector<int> before;
    const int length = static_cast<int>(random() % 80);
    for (int i = 0; i < length; ++i) {
      before.push_back(static_cast<int>(random() % static_cast<unsigned>(ids)));
    }
    // Runs of removals between the other operations, short and long, so that the list
    // is settled both one removal at a time and through the table.
    std::vector<Step> steps;
    const int count = static_cast<int>(random() % 40);
    for (int i = 0; i < count; ++i) {
      const unsigned roll = random() % 10;
      const Op op = roll < 6 ? REMOVE : roll < 8 ? INSERT : roll < 9 ? EMPTY : READ;
      const int times = op == REMOVE ? 1 + static_cast<int>(random() % 30) : 1;
      for (int j = 0; j < times; ++j) {
        steps.push_back({op, static_cast<int>(random() % static_cast<unsigned>(ids + 5))});
      }
    }
    expectSameAsAtOnce(before, steps);
    if (testing::Test::HasFailure()) {
      break;
    }
  }
}

}  // namespace
