#ifndef BRIMSTACK_CLOCK_H
#define BRIMSTACK_CLOCK_H

#include <cstdint>
#include <ctime>

namespace brimstack {

/// Millisecond stopwatch for the game loop. It reads the monotonic clock: the real-time
/// clock jumps when the system time is set, and a jump backwards would make one step
/// sleep for as long as the jump.
class Clock {
 public:
  /// A reading of a monotonic clock.
  using Source = timespec (*)();

  /// The source is replaceable so that tests can drive time by hand.
  explicit Clock(Source source = monotonicNow);

  /// Milliseconds since the start; restarts the clock.
  std::int64_t delta();
  /// Milliseconds since the start; the start is left as it is.
  std::int64_t split() const;

  /// The monotonic clock of the system (CLOCK_MONOTONIC).
  static timespec monotonicNow();

 private:
  static std::int64_t milliseconds(const timespec& reading);

  Source source_;
  timespec start_;
};

}  // namespace brimstack

#endif
