#ifndef QUAZOR_BENCH_KEYS_H
#define QUAZOR_BENCH_KEYS_H

// Key presses for the scripted matches. They go into curses' own input queue, so the
// input manager reads them exactly as it reads typed keys. Kept apart so that the curses
// header (and its macros) stays out of the benchmark's other code.

#include <vector>

namespace keys {

int up();
int down();
int left();
int right();
// Queues keys for the next reads, to be read in the order given (curses reads queued
// keys last in, first out, so they go in back to front).
void queue(const std::vector<int>& keys);

}  // namespace keys

#endif
