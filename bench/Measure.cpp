/*
 * Reads clock, memory and affinity from Linux and ranks samples; the functions are independent and
 * keep no state.
 */
#include "Measure.h"

#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

namespace bench {

namespace {

struct CoreSetFree {
  void operator()(cpu_set_t* cores) const { CPU_FREE(cores); }
};

}  // namespace

long long nowNs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

long residentKb(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const size_t length = std::strlen(field);
  while (std::getline(status, line)) {
    if (line.compare(0, length, field) == 0) {
      // atol skips the blanks after the field name and stops at the unit behind the number.
      return std::atol(line.c_str() + length);
    }
  }
  return -1;
}

int usableCores() {
  // The mask grows with the machine: a kernel that knows more cores than the set holds
  // refuses it (EINVAL), and a larger one is tried.
  for (int capacity = CPU_SETSIZE; capacity <= (1 << 20); capacity *= 2) {
    // Memory from CPU_ALLOC has to go back through CPU_FREE, hence the deleter of its own.
    const std::unique_ptr<cpu_set_t, CoreSetFree> cores(CPU_ALLOC(capacity));
    if (cores == nullptr) {
      break;
    }
    const size_t size = CPU_ALLOC_SIZE(capacity);
    CPU_ZERO_S(size, cores.get());
    if (sched_getaffinity(0, size, cores.get()) == 0) {
      return CPU_COUNT_S(size, cores.get());
    }
    if (errno != EINVAL) {
      break;
    }
  }
  // Reached when the mask could not be had; the library may answer 0 if it does not know.
  return static_cast<int>(std::thread::hardware_concurrency());
}

double percentile(std::vector<double> values, double fraction) {
  if (values.empty()) {
    return 0;
  }
  std::sort(values.begin(), values.end());
  // Adding just under 1 rounds up: for 10 values, 0.99 gives 10.899999, so rank 10, while 0.5
  // gives 5.999999, so rank 5. The clamp turns rank 0, from a fraction of 0, into 1.
  size_t rank = static_cast<size_t>(fraction * static_cast<double>(values.size()) + 0.999999);
  rank = std::clamp<size_t>(rank, 1, values.size());
  return values[rank - 1];
}

}  // namespace bench
