// Frame-budget benchmark. Plays scripted matches through the real engine and game (real
// world manager, real curses on a pseudo-terminal of a chosen size, the real log file)
// and prints one table: how long the work of a loop step takes against the 33 ms frame,
// how much of that the log's own writes demand, what reaches the terminal, and how much
// memory the process holds.
//
// Every scenario (Scenarios) runs in a child process of its own, in a fresh temporary
// directory, with fresh singletons (Play); the child sends one result line back through
// a pipe (Result) and the parent, whose standard output curses never touches, prints the
// table (Table).
//
// The loop is driven step by step exactly as GameManager::run drives it (Stepper): the
// same log lines, the same phases in the same order; the work of phases 3 to 7 (step
// event, input, world update, world draw, swapBuffers) is timed with the monotonic
// clock. The frame is not slept out: between two steps the benchmark only waits,
// untimed, until the terminal output of the step has been drained and counted
// (PseudoTerminal).
//
// Usage: framebudget [--only A,B,...] [--cap STEPS] [--slowest] [--no-floor] [--log-off] [--keep-logs DIR]
//   --only       run only the named scenarios
//   --cap        measure at most this many match steps per scenario
//   --slowest    list the five slowest steps of each scenario under the table
//   --no-floor   skip the floor (for profiling the game alone)
//   --log-off    run every scenario a second time with BRIMSTACK_LOG_LIMIT=off, the
//                log switched off, on the row under its run with the log as set
//   --keep-logs  copy each scenario's whole log into DIR (NAME.log: every line the log
//                wrote, across its files), with a table of its steps (NAME.steps.csv)
//
// The log keeps only its newest lines on disk (brimstack.log and, once it has rotated,
// brimstack.log.1). To read a scenario's whole log back, the benchmark copies it as it
// is written, looking after every step (LogCopy). The floor writes to a file under the
// same limit and counts every line of the log into it, so that it rotates at the same
// lines (LogFloor).

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Play.h"
#include "Result.h"
#include "Scenarios.h"
#include "Table.h"

using namespace brimstack;

int main(int argc, char** argv) {
  std::string only;
  std::string keepLogs;
  bool slowest = false;
  bool noFloor = false;
  bool logOff = false;
  int cap = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--only" && i + 1 < argc) {
      only = std::string(",") + argv[++i] + ",";
    } else if (arg == "--cap" && i + 1 < argc) {
      cap = std::atoi(argv[++i]);
    } else if (arg == "--no-floor") {
      noFloor = true;
    } else if (arg == "--log-off") {
      logOff = true;
    } else if (arg == "--slowest") {
      slowest = true;
    } else if (arg == "--keep-logs" && i + 1 < argc) {
      keepLogs = std::filesystem::absolute(argv[++i]).string();
      std::filesystem::create_directories(keepLogs);
    } else {
      std::fprintf(stderr,
                   "usage: %s [--only A,B,...] [--cap STEPS] [--slowest] [--no-floor] [--log-off] [--keep-logs DIR]\n",
                   argv[0]);
      return 2;
    }
  }
  bench::printHeader();
  int failures = 0;
  std::vector<std::string> slowRows;
  for (const bench::Scenario& scenario : bench::kScenarios) {
    if (!only.empty() && only.find(std::string(",") + scenario.name + ",") == std::string::npos) {
      continue;
    }
    bench::Scenario chosen = scenario;
    chosen.floor = chosen.floor && !noFloor;
    if (cap > 0) {
      chosen.stepCap = cap;
    }
    // The log as set, then, on request, the same scenario with the log off.
    for (const bool off : {false, true}) {
      if (off && !logOff) {
        continue;
      }
      bench::Scenario run = chosen;
      run.logOff = off;
      run.floor = run.floor && !off;
      bench::Result result;
      // The log kept is the one with the log on; with it off there is none.
      if (!bench::runInChild(run, off ? std::string() : keepLogs, result)) {
        std::printf("%-6s %-5s %4s failed\n", run.name, "", bench::logSetting(run).c_str());
        ++failures;
        continue;
      }
      bench::printRow(run, result);
      if (slowest) {
        const std::vector<std::string> rows = bench::slowestRows(run, result);
        slowRows.insert(slowRows.end(), rows.begin(), rows.end());
      }
    }
  }
  std::printf("\n%s", bench::scenarioNotes().c_str());
  if (!slowRows.empty()) {
    std::printf("\nSlowest steps:\n");
    for (const std::string& row : slowRows) {
      std::printf("%s\n", row.c_str());
    }
  }
  return failures == 0 ? 0 : 1;
}
