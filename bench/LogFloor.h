#ifndef QUAZOR_BENCH_LOGFLOOR_H
#define QUAZOR_BENCH_LOGFLOOR_H

// The log of a scenario read back step by step, and its floor: how long writing a
// step's log lines alone takes, with the least work a stream allows, to a file under the
// same limit as the log's. The floor's file counts every line of the log, timed or not,
// so that it rotates at the same lines as the log's own file.

#include <vector>

namespace bench {

// Log lines of the timed phases of one step: their number and bytes, and how long
// writing the same lines alone takes (the floor).
struct StepLog {
  long long calls = 0;
  long long bytes = 0;
  double floorMs = -1;
  bool rotated = false;  // one of these lines went to a new file
};

// Reads the copy of the log (kWholeLog, with the offsets where the log's files began)
// and cuts it into steps at the loop's own lines: a step's timed lines are those after
// "Run step %i" and before "LAG" or "Step complete...". Only the steps flagged in
// measured are kept; withFloor replays their lines to time the floor. mismatches counts
// the lines where the floor's file and the log's did not rotate alike.
std::vector<StepLog> readLog(const std::vector<long long>& starts, const std::vector<bool>& measured,
                             bool withFloor, long long& mismatches);

}  // namespace bench

#endif
