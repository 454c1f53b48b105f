#ifndef BRIMSTACK_DEFERREDOBJECTLIST_H
#define BRIMSTACK_DEFERREDOBJECTLIST_H

#include <cstddef>
#include <vector>

#include "ObjectList.h"

namespace brimstack {

/// An ObjectList whose removals can wait: removeLater only notes the pointer, and the
/// noted removals are carried out together, in one pass that keeps the order of the
/// rest, as soon as anything reads or changes the list. What the list shows is therefore
/// exactly what removing each at once would have left, but taking k objects out of a
/// list of n costs about n + k instead of k times n. The world's list of all
/// objects and the managers' interest lists are kept in one: a single deletion pass may
/// take thousands of walls out of both.
class DeferredObjectList {
 public:
  /// The list, every noted removal carried out.
  const ObjectList& list() const {
    settle();
    return list_;
  }
  /// The same, to be changed.
  ObjectList& edit() {
    settle();
    return list_;
  }
  /// Notes the removal of the pointer's first occurrence, as ObjectList::remove makes it
  /// (none when it is absent by then).
  void removeLater(Object* object);
  /// Whether the list is empty. Answered without the noted removals while the entries
  /// outnumber them: each takes one entry at most.
  bool isEmpty() const;
  /// Empties the list; the noted removals go with it.
  void clear();

 private:
  void settle() const {
    if (!pending_.empty()) {
      settleNow();
    }
  }
  void settleNow() const;

  // A slot of the settling's table that holds no pointer.
  static constexpr int kFree = -1;
  // Up to this many noted removals are carried out one by one.
  static constexpr std::size_t kOneByOne = 8;

  mutable ObjectList list_;
  // The noted removals, in the order they were noted.
  mutable std::vector<Object*> pending_;
  // Settling's table: each noted pointer once, with the removals it has left; emptied
  // after each settling, its room kept for the next.
  mutable std::vector<Object*> keys_;
  mutable std::vector<int> times_;
};

}  // namespace brimstack

#endif
