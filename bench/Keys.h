#ifndef QUAZOR_BENCH_KEYS_H
#define QUAZOR_BENCH_KEYS_H

// Key presses for the scripted matches. They go into curses' own input queue, so the
// input manager reads them exactly as it reads typed keys. Kept apart so that the curses
// header (and its macros) stays out of the benchmark's other code.
namespace keys {

int up();
int down();
int left();
int right();
// Queues one key for the next read; curses reads queued keys last in, first out, so
// the benchmark queues at most one per step.
void push(int key);

}  // namespace keys

#endif
