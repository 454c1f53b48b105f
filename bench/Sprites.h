#ifndef QUAZOR_BENCH_SPRITES_H
#define QUAZOR_BENCH_SPRITES_H

// The game's sprites, loaded from the source tree under the labels the game looks them
// up by, as the program entry loads them; a file that is missing is passed over.

namespace bench {

void loadSprites();

}  // namespace bench

#endif
