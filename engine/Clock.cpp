/*
 * Measures elapsed whole milliseconds between readings of a replaceable time source.
 */
#include "Clock.h"

namespace brimstack {

Clock::Clock(Source source) : source_(source), start_(source()) {}

std::int64_t Clock::delta() {
  // Each reading is cut to whole milliseconds before subtracting, so 1.9 ms to 2.1 ms counts as 1.
  const std::int64_t elapsed = milliseconds(source_()) - milliseconds(start_);
  start_ = source_();
  return elapsed;
}

std::int64_t Clock::split() const { return milliseconds(source_()) - milliseconds(start_); }

timespec Clock::monotonicNow() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now;
}

std::int64_t Clock::milliseconds(const timespec& reading) {
  return static_cast<std::int64_t>(reading.tv_sec) * 1000 + reading.tv_nsec / 1000000;
}

}  // namespace brimstack
