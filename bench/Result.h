#ifndef QUAZOR_BENCH_RESULT_H
#define QUAZOR_BENCH_RESULT_H

// The figures of one scenario, and the text they travel in from the child process that
// measured them to the parent that prints the table: one line of figures, then one line
// per slowest step.

#include <cstdio>
#include <string>
#include <vector>

namespace bench {

struct Result {
  int steps = 0;
  int matchesEnded = 0;
  double workMedian = 0;
  double workP99 = 0;
  double workMax = 0;
  int lagSteps = 0;
  double logCallsPerStep = 0;
  double logBytesPerStep = 0;
  double floorMedian = -1;
  double floorP99 = -1;
  double termMean = 0;
  long long termMax = 0;
  int maxObjects = 0;
  long rssStart = 0;
  long rssEnd = 0;
  long rssPeak = 0;
  int rotations = 0;         // of the log during the scenario
  double rotationWork = -1;  // most work of a match step whose timed lines rotated the log
  // The slowest steps: step number, work ms, floor ms, log calls, ms of each phase.
  struct Slow {
    int step;
    double work;
    double floor;
    long long calls;
    double phases[5];
  };
  std::vector<Slow> slowest;
};

void writeResult(std::FILE* out, const Result& result);
// False when the text does not hold a whole line of figures.
[[nodiscard]] bool readResult(const std::string& text, Result& result);

}  // namespace bench

#endif
