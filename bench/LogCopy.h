#ifndef QUAZOR_BENCH_LOGCOPY_H
#define QUAZOR_BENCH_LOGCOPY_H

// The whole log of a scenario, copied as it is written into one file (kWholeLog), with
// the offsets where each of the log's files began in it. The log keeps only its newest
// files and cuts away the ones it replaces, so the copy is taken while they last:
// follow(), called after every step, reads what the live file gained, and when the log
// has moved to a new file it reads the old one (complete once rotated) to its end
// first. It misses nothing unless the log rotates twice within a step, which lost()
// then reports.

#include <sys/types.h>

#include <cstdio>
#include <vector>

namespace bench {

inline constexpr const char* kWholeLog = "whole.log";

class LogCopy {
 public:
  LogCopy();
  ~LogCopy();
  LogCopy(const LogCopy&) = delete;
  LogCopy& operator=(const LogCopy&) = delete;

  void follow();
  // Completes the copy; call once the log has been flushed.
  void finish();

  // Offsets in the copy where the log's files began, the first at 0.
  const std::vector<long long>& starts() const { return starts_; }
  bool lost() const { return lost_ || copy_ == nullptr; }

 private:
  void drain();

  std::vector<char> buffer_;
  std::FILE* copy_ = nullptr;
  int live_ = -1;
  ino_t inode_ = 0;
  long long copied_ = 0;
  std::vector<long long> starts_;
  bool lost_ = false;
};

}  // namespace bench

#endif
