/*
 * Checks the millisecond arithmetic of brimstack::Clock against scripted time, so that no test has
 * to sleep. script() loads a sequence of readings and rewinds it, and the clock under test draws
 * them one by one through scripted(). The sequence is global state, so it must be loaded before
 * the clock is constructed. The last test compares the real time source with the system's
 * monotonic clock.
 */
#include <brimstack/Clock.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <utility>
#include <vector>

using namespace brimstack;

namespace {

// A time source that hands out a fixed sequence of readings, one per call.
std::vector<timespec> readings;
std::size_t nextReading = 0;

// at() throws once the sequence is used up, so a clock that takes more readings than planned fails
// its test.
timespec scripted() { return readings.at(nextReading++); }

void script(std::vector<timespec> sequence) {
  readings = std::move(sequence);
  nextReading = 0;
}

timespec at(long seconds, long nanoseconds) {
  timespec reading{};
  reading.tv_sec = seconds;
  reading.tv_nsec = nanoseconds;
  return reading;
}

std::int64_t nanosecondsOf(const timespec& reading) {
  return static_cast<std::int64_t>(reading.tv_sec) * 1000000000 + reading.tv_nsec;
}

TEST(Clock, DeltaRestartsFromItsSecondReadingAndSplitLeavesTheStart) {
  script({at(100, 0), at(100, 10000000), at(100, 12000000), at(100, 20000000), at(100, 25000000)});
  Clock clock(scripted);
  // Measured up to the first reading; the clock restarts at the second.
  EXPECT_EQ(clock.delta(), 10);
  // The restart reading was 12 ms and this one is 20 ms, hence 8; the next, at 25 ms, gives 13
  // from the same start.
  EXPECT_EQ(clock.split(), 8);
  EXPECT_EQ(clock.split(), 13);
  // All five are used: one by the constructor, two by delta(), one by each split().
  EXPECT_EQ(nextReading, readings.size());
}

// For example, 999999 ns truncates to 0 ms and 1000000 ns to 1 ms, so a single nanosecond counts
// as 1.
TEST(Clock, MillisecondsTruncateEachReadingBeforeSubtracting) {
  const struct {
    const char* name;
    timespec start;
    timespec now;
    std::int64_t split;
  } cases[] = {
      {"one nanosecond across a millisecond boundary", at(0, 999999), at(0, 1000000), 1},
      {"almost a millisecond within one", at(0, 1000000), at(0, 1999999), 0},
      {"seconds count a thousand each", at(3, 500000000), at(5, 0), 1500},
      {"across a second boundary", at(7, 999999999), at(8, 0), 1},
      {"large second counts", at(2000000000, 0), at(2000000001, 250000000), 1250},
      {"a reading before the start is negative", at(10, 0), at(9, 995000000), -5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    script({c.start, c.now});
    const Clock clock(scripted);
    EXPECT_EQ(clock.split(), c.split);
  }
}

TEST(Clock, DefaultSourceIsTheMonotonicClock) {
  timespec before{};
  timespec after{};
  clock_gettime(CLOCK_MONOTONIC, &before);
  const timespec reading = Clock::monotonicNow();
  clock_gettime(CLOCK_MONOTONIC, &after);
  // The reading must lie between two taken directly around it, which holds however slowly the test
  // runs.
  EXPECT_LE(nanosecondsOf(before), nanosecondsOf(reading));
  EXPECT_LE(nanosecondsOf(reading), nanosecondsOf(after));
}

}  // namespace
