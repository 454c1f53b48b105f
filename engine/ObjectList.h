#ifndef BRIMSTACK_OBJECTLIST_H
#define BRIMSTACK_OBJECTLIST_H

#include "ObjectListIterator.h"

namespace brimstack {

class Object;

/// The capacity of an ObjectList, and so the most objects the world holds.
inline constexpr int MAX_OBJECTS = 5000;

/// A fixed-capacity, ordered list of object pointers that never allocates. It owns no
/// object. Copying a list takes a snapshot: a walk over the copy is not disturbed by
/// changes to the original. Duplicates and null pointers are accepted.
class ObjectList {
 public:
  ObjectList() = default;
  /// Copies only the slots in use; the free slots hold nothing worth copying.
  ObjectList(const ObjectList& other);
  /// Takes a snapshot of other, as the copy constructor does.
  ObjectList& operator=(const ObjectList& other);

  /// False, and no change, when the list already holds MAX_OBJECTS entries.
  bool insert(Object* object);
  /// Removes the first occurrence, keeping the order of the rest. True even if absent.
  bool remove(Object* object);
  /// Removes every entry for which drop(entry) is true, keeping the order of the rest, in
  /// one pass: drop is asked once for each entry, from the first to the last.
  template <typename Drop>
  void removeIf(Drop drop);
  /// Whether the pointer is in the list.
  bool contains(const Object* object) const;
  /// Empties the list; the objects are left alone.
  void clear() { count_ = 0; }
  /// True when the list holds no entry.
  bool isEmpty() const { return count_ <= 0; }
  /// True when the list holds MAX_OBJECTS entries and insert would fail.
  bool isFull() const { return count_ > MAX_OBJECTS - 1; }
  /// The entries in the list.
  int getCount() const { return count_; }
  /// This list followed by other's entries, as many as still fit.
  ObjectList operator+(const ObjectList& other) const;
  /// A cursor at the first entry of this list.
  ObjectListIterator createIterator() const;

  /// Entry at index; null when index is outside 0 .. count - 1.
  Object* at(int index) const;

 private:
  Object* items_[MAX_OBJECTS];
  int count_ = 0;
};

template <typename Drop>
void ObjectList::removeIf(Drop drop) {
  int kept = 0;
  for (int i = 0; i < count_; ++i) {
    Object* const entry = items_[i];
    if (!drop(entry)) {
      items_[kept++] = entry;
    }
  }
  count_ = kept;
}

}  // namespace brimstack

#endif
