/*
 * Stores the corner and extents exactly as given, negative extents included.
 */
#include "Box.h"

namespace brimstack {

Box::Box(Position corner, int horizontal, int vertical)
    : corner_(corner), horizontal_(horizontal), vertical_(vertical) {}

}  // namespace brimstack
