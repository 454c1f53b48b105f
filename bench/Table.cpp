/*
 * Formats the benchmark's figures for reading: an explained header, one aligned row per scenario,
 * and text lines for the slowest steps. logSetting() names the log for both the rows and the
 * slowest-step title, and its answer also decides whether a row shows log figures. Cells that may
 * have no figure start as a dash and are overwritten only when there is one.
 */
#include "Table.h"

#include <cstdio>
#include <cstdlib>

#include <brimstack/GameManager.h>
#include <brimstack/LogManager.h>
#include "Measure.h"

using namespace brimstack;

namespace bench {

namespace {

}  // namespace

// The scenario's own flag wins over the environment variable. An unset and an empty variable both
// read as 64M; another value is returned as it stands, so 8M shows as 8M.
std::string logSetting(const Scenario& scenario) {
  if (scenario.logOff) {
    return LOG_OFF;
  }
  const char* const setting = std::getenv(LOG_LIMIT_VARIABLE);
  return setting == nullptr || *setting == '\0' ? "64M" : setting;
}

void printHeader() {
  std::printf(
      "Frame budget: %d ms per step; %d usable cores. work = phases 3-7 of a step (step event, input, world\n"
      "update, draw, swapBuffers) on the monotonic clock; no sleep between steps. Only match steps count:\n"
      "from the step that starts a match to the one that enters game over. mtch = matches ended ('+': played\n"
      "match after match up to the step cap). LAG = steps whose work exceeded %d ms. log/step = log calls\n"
      "and bytes written in the timed phases, per step. floor = the time those same lines alone take, written\n"
      "as the log writes them (prefix, flush, message, line feed) to a file in the same folder, per step;\n"
      "ratio = p99 work / p99 floor. term/stp, maxB = bytes curses sent to the terminal per step, mean and\n"
      "max. objs = most objects in the world. RSS0, RSS1 = VmRSS (KB) after the first and the last match\n"
      "step; peak = VmHWM. rot = times the log moved to a new file (the floor's file at the same lines);\n"
      "rot ms = most work of a match step whose timed lines did (- for none). log = %s, the\n"
      "log's limit, or off: no file and no line written, so no log figures and no floor.\n\n",
      FRAME_TIME_MS, usableCores(), FRAME_TIME_MS, LOG_LIMIT_VARIABLE);
  // The widths and separators mirror the row format in printRow(), so a column has to change in
  // both or the table no longer lines up.
  std::printf(
      "%-6s %-5s %4s %6s %4s | %7s %7s %7s %4s | %8s %9s | %7s %7s %5s | %3s %6s | %8s %6s | %5s | %7s %7s %7s\n",
      "scen", "size", "log", "steps", "mtch", "med ms", "p99 ms", "max ms", "LAG", "log/step", "bytes/stp", "flr med",
      "flr p99", "ratio", "rot", "rot ms", "term/stp", "maxB", "objs", "RSS0", "RSS1", "peak");
}

void printRow(const Scenario& s, const Result& r) {
  char size[16];
  std::snprintf(size, sizeof size, "%dx%d", s.columns, s.rows);
  char floorMedian[16] = "-";
  char floorP99[16] = "-";
  char ratio[16] = "-";
  // Zero or the default -1 leaves all three cells as dashes, which also keeps the ratio from
  // dividing by zero. A work p99 of 1.2 ms over a floor p99 of 0.4 ms prints 3.00.
  if (r.floorP99 > 0) {
    std::snprintf(floorMedian, sizeof floorMedian, "%.3f", r.floorMedian);
    std::snprintf(floorP99, sizeof floorP99, "%.3f", r.floorP99);
    std::snprintf(ratio, sizeof ratio, "%.2f", r.workP99 / r.floorP99);
  }
  char end[16];
  std::snprintf(end, sizeof end, "%d%s", r.matchesEnded, s.matchAfterMatch ? "+" : "");
  char rotationWork[16] = "-";
  // The default -1 means that no such step was found, while 0 would count as a real figure.
  if (r.rotationWork >= 0) {
    std::snprintf(rotationWork, sizeof rotationWork, "%.3f", r.rotationWork);
  }
  // With the log off nothing is written, and nothing can be counted.
  const std::string log = logSetting(s);
  char calls[16] = "-";
  char bytes[16] = "-";
  // Off can come from the scenario's flag or from the environment variable; in both cases a dash
  // keeps a zero from passing for a measurement.
  if (!s.logOff && log != LOG_OFF) {
    std::snprintf(calls, sizeof calls, "%.1f", r.logCallsPerStep);
    std::snprintf(bytes, sizeof bytes, "%.0f", r.logBytesPerStep);
  }
  std::printf(
      "%-6s %-5s %4s %6d %4s | %7.3f %7.3f %7.3f %4d | %8s %9s | %7s %7s %5s | %3d %6s | %8.1f %6lld | %5d | %7ld "
      "%7ld %7ld\n",
      s.name, size, log.c_str(), r.steps, end, r.workMedian, r.workP99, r.workMax, r.lagSteps, calls, bytes,
      floorMedian, floorP99, ratio, r.rotations, rotationWork, r.termMean, r.termMax, r.maxObjects, r.rssStart,
      r.rssEnd, r.rssPeak);
  // Redirected standard output is fully buffered, so without the flush a finished row could stay
  // unseen while later scenarios run.
  std::fflush(stdout);
}

// The title comes first, then one line per entry in the order of result.slowest; with no entries
// the title stands alone. The phase labels rely on phases[] keeping the order in which
// Stepper::run() times them.
std::vector<std::string> slowestRows(const Scenario& scenario, const Result& result) {
  std::vector<std::string> rows = {std::string(scenario.name) + " (log " + logSetting(scenario) + "):"};
  for (const Result::Slow& slow : result.slowest) {
    char row[200];
    std::snprintf(row, sizeof row,
                  "  step %6d  work %8.3f ms  floor %8.3f ms  log calls %7lld  (step event %.3f, input %.3f, "
                  "update %.3f, draw %.3f, swap %.3f)",
                  slow.step, slow.work, slow.floor, slow.calls, slow.phases[0], slow.phases[1], slow.phases[2],
                  slow.phases[3], slow.phases[4]);
    rows.push_back(row);
  }
  return rows;
}

}  // namespace bench
