#include "LogFloor.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "LogCopy.h"
#include <brimstack/LogFile.h>
#include <brimstack/LogManager.h>
#include "Measure.h"

using namespace brimstack;

namespace bench {

namespace {

constexpr const char kPrefixStart[] = "Message: \t ";
constexpr const char kPrefixEnd[] = " \t\t\t\t\t\t";

// One line to replay: the prefix, the message, and whether it is the first line of a
// new file of the log.
struct ReplayLine {
  std::string prefix;
  std::string message;
  bool rotate;
};

// Writes the lines as the log manager does, with the least work a stream allows: room
// for the line in a file under the same limit as the log's (which rotates it at the same
// lines as the log's own file), the prefix with the caller, a flush, the message, a line
// feed. Counts the lines where the floor's file and the log's did not rotate alike.
double replay(LogFile& file, const std::vector<ReplayLine>& lines, long long& mismatches) {
  const long long start = nowNs();
  for (const ReplayLine& line : lines) {
    const std::uint64_t bytes = line.prefix.size() + line.message.size() + 1;
    std::FILE* const stream = file.reserve(bytes);
    mismatches += (file.size() == bytes) != line.rotate;
    if (stream == nullptr) {
      continue;
    }
    std::fputs(line.prefix.c_str(), stream);
    std::fflush(stream);
    std::fputs(line.message.c_str(), stream);
    std::fputc('\n', stream);
  }
  return static_cast<double>(nowNs() - start) / 1e6;
}

}  // namespace

// The floor counts the lines outside the timed phases into its file untimed, so that it
// rotates where the log did (the first line of every file but the first).
std::vector<StepLog> readLog(const std::vector<long long>& starts, const std::vector<bool>& measured,
                             bool withFloor, long long& mismatches) {
  std::vector<StepLog> steps(measured.size());
  LogFile floor("floor.log", "floor.log.1");
  const bool floorOpen = withFloor && floor.open(LogManager::getInstance().getLimit());
  bool first = true;
  const auto countUntimed = [&](const std::string& line, bool rotate) {
    if (floorOpen) {
      const std::uint64_t bytes = line.size() + 1;
      floor.reserve(bytes);
      mismatches += !first && (floor.size() == bytes) != rotate;
    }
    first = false;
  };
  std::vector<ReplayLine> lines;
  std::string line;
  size_t current = 0;
  bool timed = false;
  const size_t prefixLength = sizeof kPrefixStart - 1;
  std::ifstream in(kWholeLog, std::ios::binary);
  long long offset = 0;
  size_t nextStart = 1;
  while (std::getline(in, line)) {
    // The first line of every file of the log but the first is where it rotated.
    const bool rotate = nextStart < starts.size() && offset == starts[nextStart];
    nextStart += rotate ? 1 : 0;
    offset += static_cast<long long>(line.size()) + 1;
    const size_t split = line.find(kPrefixEnd, prefixLength);
    if (line.compare(0, prefixLength, kPrefixStart) != 0 || split == std::string::npos) {
      continue;
    }
    const std::string caller = line.substr(prefixLength, split - prefixLength);
    std::string message = line.substr(split + sizeof kPrefixEnd - 1);
    if (caller == "GameManager::run()") {
      if (message.compare(0, 9, "Run step ") == 0) {
        countUntimed(line, rotate);
        current = static_cast<size_t>(std::atol(message.c_str() + 9));
        timed = current < measured.size() && measured[current];
        lines.clear();
        continue;
      }
      if (timed && (message == "LAG" || message.compare(0, 14, "Step complete.") == 0)) {
        if (floorOpen) {
          steps[current].floorMs = replay(floor, lines, mismatches);
        }
        countUntimed(line, rotate);
        timed = false;
        continue;
      }
    }
    if (!timed) {
      countUntimed(line, rotate);
      continue;
    }
    first = false;
    StepLog& step = steps[current];
    ++step.calls;
    step.bytes += static_cast<long long>(line.size()) + 1;
    step.rotated = step.rotated || rotate;
    if (floorOpen) {
      lines.push_back({line.substr(0, split + sizeof kPrefixEnd - 1), std::move(message), rotate});
    }
  }
  floor.close();
  return steps;
}

}  // namespace bench
