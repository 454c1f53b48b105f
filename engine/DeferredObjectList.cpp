#include "DeferredObjectList.h"

#include <cstddef>
#include <cstdint>

namespace brimstack {

void DeferredObjectList::removeLater(Object* object) {
  pending_.push_back(object);
  // More removals than entries: some take nothing. Settling now keeps the notes no longer
  // than the list, and costs no more than the removals noted since the last settling.
  if (static_cast<int>(pending_.size()) > list_.getCount()) {
    settleNow();
  }
}

bool DeferredObjectList::isEmpty() const {
  if (list_.getCount() > static_cast<int>(pending_.size())) {
    return false;
  }
  settle();
  return list_.isEmpty();
}

void DeferredObjectList::clear() {
  list_.clear();
  pending_.clear();
}

// Removing the first occurrence of each pointer in turn takes, of a pointer noted m
// times, its first m occurrences (all of them when there are fewer), whatever the
// removals of other pointers in between: so one pass over the list, asking each entry
// whether its pointer still has removals left, leaves what the removals one by one
// would have left. The pointers and their counts are kept in an open-addressing table
// of at least twice as many slots, so that each question costs the same however many
// were noted.
void DeferredObjectList::settleNow() const {
  // A few removals are cheaper one by one than through the table, whose every question
  // costs more than a comparison.
  if (pending_.size() <= kOneByOne) {
    for (Object* const object : pending_) {
      list_.remove(object);
    }
    pending_.clear();
    return;
  }
  std::size_t slots = 16;
  while (slots < pending_.size() * 2) {
    slots *= 2;
  }
  const std::size_t mask = slots - 1;
  keys_.assign(slots, nullptr);
  times_.assign(slots, kFree);
  const auto slotOf = [&](const Object* object) {
    // Fibonacci hashing of the address; the low bits of an object's address are the same
    // for all objects, the high bits of the product are well spread.
    const std::uint64_t spread = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(object)) *
                                 0x9E3779B97F4A7C15ULL;
    std::size_t slot = static_cast<std::size_t>(spread >> 32) & mask;
    while (times_[slot] != kFree && keys_[slot] != object) {
      slot = (slot + 1) & mask;
    }
    return slot;
  };
  for (Object* const object : pending_) {
    const std::size_t slot = slotOf(object);
    keys_[slot] = object;
    times_[slot] = times_[slot] == kFree ? 1 : times_[slot] + 1;
  }
  list_.removeIf([&](Object* entry) {
    const std::size_t slot = slotOf(entry);
    if (times_[slot] == kFree || times_[slot] == 0) {
      return false;
    }
    --times_[slot];
    return true;
  });
  pending_.clear();
  // Emptied, so that copying the list does not copy the table.
  keys_.clear();
  times_.clear();
}

}  // namespace brimstack
