/*
 * Keeps object pointers packed in a counted array: the entries in use fill slots 0 to count_ - 1,
 * and the copies, searches and lookups here stop at that count.
 */
#include "ObjectList.h"

#include <algorithm>

namespace brimstack {

ObjectList::ObjectList(const ObjectList& other) : count_(other.count_) {
  std::copy(other.items_, other.items_ + other.count_, items_);
}

ObjectList& ObjectList::operator=(const ObjectList& other) {
  // Self-assignment would give std::copy a destination that starts inside its source range, which
  // it does not allow.
  if (this != &other) {
    std::copy(other.items_, other.items_ + other.count_, items_);
    count_ = other.count_;
  }
  return *this;
}

bool ObjectList::insert(Object* object) {
  if (isFull()) {
    return false;
  }
  items_[count_++] = object;
  return true;
}

bool ObjectList::remove(Object* object) {
  Object** const end = items_ + count_;
  Object** const found = std::find(items_, end, object);
  if (found != end) {
    // Shifts the tail down one slot to close the gap: removing B from A B C leaves A C.
    std::copy(found + 1, end, found);
    --count_;
  }
  return true;
}

bool ObjectList::contains(const Object* object) const {
  return std::find(items_, items_ + count_, object) != items_ + count_;
}

ObjectList ObjectList::operator+(const ObjectList& other) const {
  ObjectList sum(*this);
  // The insert in the condition ends the loop once sum is full.
  for (int i = 0; i < other.count_ && sum.insert(other.items_[i]); ++i) {
  }
  return sum;
}

ObjectListIterator ObjectList::createIterator() const { return ObjectListIterator(this); }

Object* ObjectList::at(int index) const {
  return (index >= 0 && index < count_) ? items_[index] : nullptr;
}

}  // namespace brimstack
