/*
 * Checks which entries a list holds, in which order, and what a walk sees when the list changes
 * under it. Entries are written as plain numbers: obj turns a number into an entry and idOf turns
 * it back, with 0 standing for a null entry. Most list tests build a list with listOf or
 * listOfRange, change it, and compare ids(list) with the expected numbers. Since ids walks with an
 * ObjectListIterator, a fault in the iterator shows up in the list tests as well.
 */
#include <brimstack/ObjectList.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include <brimstack/ObjectListIterator.h>
#include "ObjectAddresses.h"

using namespace brimstack;

namespace {

// Duplicates and 0 go in as given. The result of insert is dropped, so numbers beyond the list's
// capacity would be missing without a failure here.
ObjectList listOf(const std::vector<int>& ids) {
  ObjectList list;
  for (int id : ids) {
    list.insert(obj(id));
  }
  return list;
}

ObjectList listOfRange(int first, int count) {
  ObjectList list;
  for (int i = 0; i < count; ++i) {
    list.insert(obj(first + i));
  }
  return list;
}

// The entries in walk order, as numbers.
std::vector<int> ids(const ObjectList& list) {
  std::vector<int> result;
  for (ObjectListIterator it = list.createIterator(); !it.isDone(); it.next()) {
    result.push_back(idOf(it.currentItem()));
  }
  return result;
}

// The second argument is a count, not an end: range(2, 4999) runs from 2 to 5000.
std::vector<int> range(int first, int count) {
  std::vector<int> result;
  for (int i = 0; i < count; ++i) {
    result.push_back(first + i);
  }
  return result;
}

TEST(ObjectList, HoldsExactlyFiveThousandInInsertionOrder) {
  ObjectList list;
  EXPECT_TRUE(list.isEmpty());
  // Stops one short of the limit, so that isFull is seen both just before and just after it
  // changes.
  for (int i = 1; i <= 4999; ++i) {
    ASSERT_TRUE(list.insert(obj(i))) << i;
  }
  EXPECT_FALSE(list.isFull());
  EXPECT_FALSE(list.isEmpty());
  EXPECT_EQ(list.getCount(), 4999);

  EXPECT_TRUE(list.insert(obj(5000)));
  EXPECT_TRUE(list.isFull());
  EXPECT_EQ(list.getCount(), MAX_OBJECTS);
  EXPECT_EQ(MAX_OBJECTS, 5000);

  // A refused insert has to report false and leave count, contents and order as they were.
  EXPECT_FALSE(list.insert(obj(5001)));
  EXPECT_EQ(list.getCount(), 5000);
  EXPECT_FALSE(list.contains(obj(5001)));
  EXPECT_EQ(ids(list), range(1, 5000));
}

TEST(ObjectList, RemoveTable) {
  const struct {
    const char* name;
    std::vector<int> before;
    int removed;
    std::vector<int> after;
  } cases[] = {
      {"middle of three keeps the order", {1, 2, 3}, 2, {1, 3}},
      {"first", {1, 2, 3}, 1, {2, 3}},
      {"last", {1, 2, 3}, 3, {1, 2}},
      {"only the first occurrence", {4, 1, 4, 2, 4}, 4, {1, 4, 2, 4}},
      {"absent leaves the list alone", {1, 2, 3}, 9, {1, 2, 3}},
      {"from an empty list", {}, 1, {}},
      {"the only entry", {5}, 5, {}},
      {"a null entry", {1, 0, 2}, 0, {1, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ObjectList list = listOf(c.before);
    // True is expected even where nothing matches, as with 9 in {1, 2, 3} or an empty list, so the
    // result doesn't tell whether an entry went; the count and the ids do.
    EXPECT_TRUE(list.remove(obj(c.removed)));
    EXPECT_EQ(list.getCount(), static_cast<int>(c.after.size()));
    EXPECT_EQ(ids(list), c.after);
  }
}

TEST(ObjectList, RemoveIfAsksEachEntryOnceInOrderAndKeepsTheOrderOfTheRest) {
  // Holds a duplicate, neighbouring matches (4 and the null entry) and a null, which counts as
  // even and goes too. Closing a gap during the pass must not make it miss the entry that follows.
  ObjectList list = listOf({1, 2, 3, 2, 4, 0, 5});
  std::vector<int> asked;
  list.removeIf([&asked](Object* entry) {
    asked.push_back(idOf(entry));
    return idOf(entry) % 2 == 0;
  });
  EXPECT_EQ(asked, (std::vector<int>{1, 2, 3, 2, 4, 0, 5}));
  EXPECT_EQ(ids(list), (std::vector<int>{1, 3, 5}));
  EXPECT_EQ(list.getCount(), 3);

  ObjectList full = listOfRange(1, 5000);
  full.removeIf([](Object*) { return true; });
  EXPECT_TRUE(full.isEmpty());
  EXPECT_TRUE(full.insert(obj(1)));
}

TEST(ObjectList, RemoveFromAFullListFreesOneSlot) {
  ObjectList list = listOfRange(1, 5000);
  EXPECT_TRUE(list.remove(obj(1)));
  EXPECT_FALSE(list.isFull());
  EXPECT_TRUE(list.insert(obj(7777)));
  // The new entry goes to the end, not into the place of the removed first one: 2 to 5000, then
  // 7777.
  std::vector<int> expected = range(2, 4999);
  expected.push_back(7777);
  EXPECT_EQ(ids(list), expected);
}

TEST(ObjectList, ContainsAndClear) {
  ObjectList list = listOf({1, 2, 3});
  EXPECT_TRUE(list.contains(obj(1)));
  EXPECT_TRUE(list.contains(obj(3)));
  EXPECT_FALSE(list.contains(obj(4)));
  list.clear();
  EXPECT_TRUE(list.isEmpty());
  EXPECT_EQ(list.getCount(), 0);
  EXPECT_FALSE(list.contains(obj(1)));
  EXPECT_TRUE(list.insert(obj(8)));
  EXPECT_EQ(ids(list), std::vector<int>{8});
}

TEST(ObjectList, SumKeepsLeftThenAsMuchOfRightAsFits) {
  const ObjectList left = listOfRange(1, 3000);
  const ObjectList right = listOfRange(10001, 3000);
  const ObjectList sum = left + right;
  EXPECT_EQ(sum.getCount(), 5000);
  std::vector<int> expected = range(1, 3000);
  // 3000 and 3000 exceed the limit of 5000, so 2000 of the right operand fit: 10001 to 12000. The
  // rest is dropped without an error.
  const std::vector<int> head = range(10001, 2000);
  expected.insert(expected.end(), head.begin(), head.end());
  EXPECT_EQ(ids(sum), expected);
  EXPECT_EQ(ids(left), range(1, 3000));
  EXPECT_EQ(ids(right), range(10001, 3000));
}

TEST(ObjectList, SumKeepsDuplicatesAndEmptyOperands) {
  const ObjectList small = listOf({1, 2});
  EXPECT_EQ(ids(small + small), (std::vector<int>{1, 2, 1, 2}));
  EXPECT_EQ(ids(small + ObjectList()), (std::vector<int>{1, 2}));
  EXPECT_EQ(ids(ObjectList() + small), (std::vector<int>{1, 2}));
}

TEST(ObjectList, CopyIsASnapshotOfTheEntriesInUse) {
  ObjectList original = listOf({1, 2, 3});
  const ObjectList copy(original);
  original.remove(obj(2));
  original.insert(obj(4));
  EXPECT_EQ(ids(copy), (std::vector<int>{1, 2, 3}));

  // Assigning a shorter list leaves nothing of the longer one behind.
  ObjectList target = listOfRange(100, 10);
  target = listOf({7, 8});
  EXPECT_EQ(target.getCount(), 2);
  // Index 2 held 102 before the assignment. Past the new count it must read as null, and the next
  // insert must land there.
  EXPECT_EQ(target.at(2), nullptr);
  EXPECT_FALSE(target.contains(obj(102)));
  target.insert(obj(9));
  EXPECT_EQ(ids(target), (std::vector<int>{7, 8, 9}));

  // The reference makes this a self-assignment without spelling out target = target, which
  // compilers may warn about.
  ObjectList& self = target;
  target = self;
  EXPECT_EQ(ids(target), (std::vector<int>{7, 8, 9}));
}

TEST(ObjectListIterator, EmptyListIsDoneAtOnce) {
  ObjectList list;
  const ObjectListIterator it = list.createIterator();
  EXPECT_TRUE(it.isDone());
  EXPECT_EQ(it.currentItem(), nullptr);
}

TEST(ObjectListIterator, CurrentItemPastTheEndIsNull) {
  const ObjectList list = listOf({1, 2});
  ObjectListIterator it = list.createIterator();
  EXPECT_EQ(it.currentItem(), obj(1));
  it.next();
  EXPECT_EQ(it.currentItem(), obj(2));
  it.next();
  EXPECT_TRUE(it.isDone());
  EXPECT_EQ(it.currentItem(), nullptr);
  // Stepping on past the end stays harmless, and first still brings the walk back to the start.
  it.next();
  EXPECT_EQ(it.currentItem(), nullptr);
  it.first();
  EXPECT_FALSE(it.isDone());
  EXPECT_EQ(it.currentItem(), obj(1));
}

TEST(ObjectListIterator, EntriesAppendedDuringTheWalkAreVisited) {
  ObjectList list = listOf({1, 2});
  std::vector<int> seen;
  for (ObjectListIterator it(&list); !it.isDone(); it.next()) {
    const int id = idOf(it.currentItem());
    seen.push_back(id);
    // The bound ends the walk: 1 appends 3, 2 appends 4, 3 appends 5, while 4 and 5 append
    // nothing.
    if (id < 4) {
      list.insert(obj(id + 2));
    }
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST(ObjectListIterator, RemovingTheCurrentEntrySkipsTheNextOne) {
  ObjectList list = listOf({1, 2, 3, 4});
  std::vector<Object*> seen;
  for (ObjectListIterator it(&list); !it.isDone(); it.next()) {
    seen.push_back(it.currentItem());
    if (it.currentItem() == obj(2)) {
      // Entry 3 moves into the place of 2, which the iterator is already on; next then goes to 4,
      // so 3 is never seen. Code that removes during a walk has to allow for this.
      list.remove(obj(2));
    }
  }
  EXPECT_EQ(seen, (std::vector<Object*>{obj(1), obj(2), obj(4)}));
}

TEST(ObjectListIterator, WalkOverACopyIgnoresChangesToTheOriginal) {
  ObjectList list = listOf({1, 2, 3});
  const ObjectList snapshot = list;
  std::vector<Object*> seen;
  for (ObjectListIterator it = snapshot.createIterator(); !it.isDone(); it.next()) {
    seen.push_back(it.currentItem());
    list.insert(obj(9));
    // The first step already takes 3 out of the original, yet the walk over the snapshot still
    // reaches it and meets no 9.
    list.remove(obj(3));
  }
  EXPECT_EQ(seen, (std::vector<Object*>{obj(1), obj(2), obj(3)}));
}

}  // namespace
