#ifndef QUAZOR_TESTS_SUPPORT_OBJECTADDRESSES_H
#define QUAZOR_TESTS_SUPPORT_OBJECTADDRESSES_H

// Lists never dereference their entries, so made-up addresses stand in for objects in
// the lists' tests: object n has address n times the fundamental alignment, and obj(0)
// is null.

#include <cstddef>
#include <cstdint>

namespace brimstack {
class Object;
}

inline brimstack::Object* obj(int n) {
  return reinterpret_cast<brimstack::Object*>(static_cast<std::uintptr_t>(n) * alignof(std::max_align_t));
}

inline int idOf(const brimstack::Object* object) {
  return static_cast<int>(reinterpret_cast<std::uintptr_t>(object) / alignof(std::max_align_t));
}

#endif
