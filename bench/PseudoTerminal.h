#ifndef QUAZOR_BENCH_PSEUDOTERMINAL_H
#define QUAZOR_BENCH_PSEUDOTERMINAL_H

// The terminal of a scenario's child process: a pseudo-terminal of the scenario's size
// on descriptors 0 and 1, whose output a thread drains and counts. It lives as long as
// the child, which ends with _exit, so the thread is never joined.

#include <atomic>

namespace bench {

class PseudoTerminal {
 public:
  // Ends the process with status 2 when no pseudo-terminal can be had.
  PseudoTerminal(int columns, int rows);
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  // Waits until what curses wrote has passed through the terminal and been counted,
  // then returns the count so far.
  long long settle();

 private:
  int master_ = -1;
  std::atomic<long long> bytes_{0};
};

}  // namespace bench

#endif
