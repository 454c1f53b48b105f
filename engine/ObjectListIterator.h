#ifndef BRIMSTACK_OBJECTLISTITERATOR_H
#define BRIMSTACK_OBJECTLISTITERATOR_H

namespace brimstack {

class Object;
class ObjectList;

/// A cursor over a live list: isDone() reads the list's count afresh on every call, so
/// entries appended during a walk are visited by the same walk.
class ObjectListIterator {
 public:
  /// A cursor at the first entry of list, which must outlive it.
  explicit ObjectListIterator(const ObjectList* list);

  /// Goes back to the first entry.
  void first() { index_ = 0; }
  /// Goes to the next entry.
  void next() { ++index_; }
  /// True once the cursor is past the last entry.
  bool isDone() const;
  /// The current entry; null once the walk is done.
  Object* currentItem() const;

 private:
  const ObjectList* list_;
  int index_ = 0;
};

}  // namespace brimstack

#endif
