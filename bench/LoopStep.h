#ifndef QUAZOR_BENCH_LOOPSTEP_H
#define QUAZOR_BENCH_LOOPSTEP_H

// One step of the game loop as GameManager::run performs it, without the sleep, for the
// benchmarks that drive the loop themselves: its log lines, the step event, input,
// update, draw and swapBuffers.

namespace bench {

// Runs step number (counting it on) and returns its work in milliseconds.
double loopStep(int& number);

}  // namespace bench

#endif
