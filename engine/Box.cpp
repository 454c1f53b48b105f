#include "Box.h"

Box::Box(Position corner, int horizontal, int vertical)
    : corner_(corner), horizontal_(horizontal), vertical_(vertical) {}
