/*
 * Turns a scenario's figures into text and back, with 18 fields on the first line and nine on each
 * line after it. The two functions keep separate format strings, so a field added, moved or
 * retyped in one has to change in the other. Fractions are rounded to two or four decimals, and a
 * -1 that marks a missing figure comes back as -1.
 */
#include "Result.h"

namespace bench {

void writeResult(std::FILE* out, const Result& r) {
  std::fprintf(out, "%d %d %.4f %.4f %.4f %d %.2f %.2f %.4f %.4f %.2f %lld %d %ld %ld %ld %d %.4f\n", r.steps,
               r.matchesEnded, r.workMedian, r.workP99, r.workMax, r.lagSteps, r.logCallsPerStep, r.logBytesPerStep,
               r.floorMedian, r.floorP99, r.termMean, r.termMax, r.maxObjects, r.rssStart, r.rssEnd, r.rssPeak,
               r.rotations, r.rotationWork);
  for (const Result::Slow& slow : r.slowest) {
    std::fprintf(out, "%d %.4f %.4f %lld %.4f %.4f %.4f %.4f %.4f\n", slow.step, slow.work, slow.floor, slow.calls,
                 slow.phases[0], slow.phases[1], slow.phases[2], slow.phases[3], slow.phases[4]);
  }
}

bool readResult(const std::string& text, Result& r) {
  size_t lineEnd = text.find('\n');
  // Starts after the first line feed; the size check ends the loop at the text's final one. A last
  // line without a line feed is still tried, and a row that yields fewer than nine fields is left
  // out.
  while (lineEnd != std::string::npos && lineEnd + 1 < text.size()) {
    Result::Slow slow{};
    const size_t next = text.find('\n', lineEnd + 1);
    if (std::sscanf(text.c_str() + lineEnd + 1, "%d %lf %lf %lld %lf %lf %lf %lf %lf", &slow.step, &slow.work,
                    &slow.floor, &slow.calls, &slow.phases[0], &slow.phases[1], &slow.phases[2], &slow.phases[3],
                    &slow.phases[4]) == 9) {
      r.slowest.push_back(slow);
    }
    lineEnd = next;
  }
  // Fields converted before a mismatch stay in r, so its contents count only when this returns
  // true.
  return std::sscanf(text.c_str(), "%d %d %lf %lf %lf %d %lf %lf %lf %lf %lf %lld %d %ld %ld %ld %d %lf", &r.steps,
                     &r.matchesEnded, &r.workMedian, &r.workP99, &r.workMax, &r.lagSteps, &r.logCallsPerStep,
                     &r.logBytesPerStep, &r.floorMedian, &r.floorP99, &r.termMean, &r.termMax, &r.maxObjects,
                     &r.rssStart, &r.rssEnd, &r.rssPeak, &r.rotations, &r.rotationWork) == 18;
}

}  // namespace bench
