#ifndef QUAZOR_BENCH_MEASURE_H
#define QUAZOR_BENCH_MEASURE_H

// What the benchmark reads off the process and the machine: the monotonic clock, the
// resident memory, the cores the process may run on, and percentiles of its figures.

#include <vector>

namespace bench {

// Nanoseconds on the monotonic clock.
long long nowNs();
// A field of /proc/self/status in KB ("VmRSS:", "VmHWM:"); -1 when it cannot be read.
long residentKb(const char* field);
// The cores this process may run on (its affinity mask), which a container or taskset
// may make fewer than the machine has.
int usableCores();
// The nearest-rank percentile: the smallest value with at least this fraction of the
// values at or below it; 0 for no values.
double percentile(std::vector<double> values, double fraction);

}  // namespace bench

#endif
