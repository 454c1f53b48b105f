/*
 * Plays one scenario against the real engine on a pseudo-terminal and boils its steps down to a
 * Result. A forked run starts the engine in a temporary folder, then repeats a cycle: queue a key,
 * run a step, copy the log, count the terminal output. Only match steps leave a record, while the
 * measured flags cover menu steps too, so the two are indexed differently. Once the loop ends, the
 * flushed log is read back by step number and joined with the records to give the percentiles, the
 * log's share and the slowest steps.
 */
#include "Play.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "Child.h"
#include <brimstack/Box.h>
#include <brimstack/GameManager.h>
#include <brimstack/GraphicsManager.h>
#include "Keys.h"
#include "LogCopy.h"
#include "LogFloor.h"
#include <brimstack/LogManager.h>
#include "Measure.h"
#include "MenuControl.h"
#include "PseudoTerminal.h"
#include "Sprites.h"
#include "Stepper.h"
#include <brimstack/WorldManager.h>

using namespace brimstack;

namespace bench {

namespace {

constexpr double kFrameMs = FRAME_TIME_MS;

// A relative keepLogs would resolve inside the temporary folder, because the working directory
// changes here, and would vanish with it at the end.
Result play(const Scenario& scenario, const std::string& keepLogs) {
  char folder[] = "/tmp/quazor-bench-XXXXXX";
  if (mkdtemp(folder) == nullptr || chdir(folder) != 0) {
    std::perror("framebudget: temporary directory");
    _exit(2);
  }
  // Curses takes LINES and COLUMNS over the terminal's own size, so they must be gone before the
  // graphics start, or the scenario's size would not hold.
  setenv("TERM", "xterm-256color", 1);
  unsetenv("LINES");
  unsetenv("COLUMNS");
  // Has to exist before the engine starts, since curses then opens on descriptors 0 and 1.
  PseudoTerminal terminal(scenario.columns, scenario.rows);

  // Start-up as the program entry and GameManager::startUp perform it.
  GameManager::getInstance();
  LogManager& log = LogManager::getInstance();
  loadSprites();
  GraphicsManager& graphics = GraphicsManager::getInstance();
  WorldManager& world = WorldManager::getInstance();
  for (int twice = 0; twice < 2; ++twice) {
    world.setBoundry(Box(Position(0, 0), graphics.getHorizontal(), graphics.getVertical()));
    world.setView(Box(Position(0, 0), graphics.getHorizontal(), graphics.getVertical()));
  }
  MenuControl* const control = new MenuControl;
  Stepper loop;
  LogCopy logCopy;
  Script script(scenario);

  Result result;
  // The records are allocated and written once before the first step, so that the
  // benchmark's own bookkeeping does not grow the process while memory is watched.
  struct StepRecord {
    int step;
    double work;
    long long term;
    std::array<double, 5> phases;
  };
  std::vector<StepRecord> records(static_cast<size_t>(scenario.stepCap), StepRecord{-1, 0, 0, {}});
  // One flag per pass of the loop, menus included; readLog looks them up by the step number found
  // in the log, so no pass may skip its push.
  std::vector<bool> measured;
  measured.reserve(static_cast<size_t>(scenario.stepCap) * 2);
  // Start-up output is counted off here, so it is not charged to the first step.
  long long termBefore = terminal.settle();
  // Menu steps do not raise result.steps, so the cap limits match steps alone and result.steps
  // stays a valid index into records.
  while (result.steps < scenario.stepCap) {
    const int step = loop.nextStep();
    const State before = control->getState();
    keys::queue(script.keysBefore(step, before));
    const double ms = loop.run();
    // Runs outside the timed work, and after every step, since a second rotation before the next
    // call would lose lines.
    logCopy.follow();
    const State after = control->getState();
    script.stepped(step, before, after);
    const long long termNow = terminal.settle();
    // A match's steps: from the one that starts it to the one that enters game over.
    const bool inMatch = before == GAME || after == GAME;
    measured.push_back(inMatch);
    if (inMatch) {
      const double* const phase = loop.phaseMs();
      records[static_cast<size_t>(result.steps)] = {
          step, ms, termNow - termBefore, {phase[0], phase[1], phase[2], phase[3], phase[4]}};
      result.maxObjects = std::max(result.maxObjects, world.peekAllObjects().getCount());
      if (++result.steps == 1) {
        result.rssStart = residentKb("VmRSS:");
      }
    }
    // Also moved on after menu steps, so their output does not land on the next match step.
    termBefore = termNow;
    if (after == GAME_OVER && before != GAME_OVER) {
      ++result.matchesEnded;
      if (!scenario.matchAfterMatch) {
        break;
      }
    }
  }
  // Memory is read before the log is analysed, so the lines and vectors built below do not count
  // as the game's.
  result.rssEnd = residentKb("VmRSS:");
  result.rssPeak = residentKb("VmHWM:");
  log.flush();
  logCopy.finish();
  if (logCopy.lost()) {
    std::fprintf(stderr, "framebudget: %s: the log rotated more than once in a step; its lines cannot be read back\n",
                 scenario.name);
    _exit(2);
  }
  // With the log off there is no file, and so no rotation.
  result.rotations = std::max(0, static_cast<int>(logCopy.starts().size()) - 1);

  // Drops the unused placeholders, whose zero work would pull the median down.
  records.resize(static_cast<size_t>(result.steps));
  std::vector<double> work;
  for (const StepRecord& record : records) {
    work.push_back(record.work);
  }
  long long mismatches = 0;
  const std::vector<StepLog> steps = readLog(logCopy.starts(), measured, scenario.floor, mismatches);
  if (mismatches != 0) {
    std::fprintf(stderr, "framebudget: %s: the floor rotated its file apart from the log at %lld lines\n",
                 scenario.name, mismatches);
    _exit(2);
  }
  std::vector<double> floors;
  long long calls = 0;
  long long bytes = 0;
  for (size_t i = 0; i < steps.size(); ++i) {
    if (!measured[i]) {
      continue;
    }
    const StepLog& step = steps[i];
    calls += step.calls;
    bytes += step.bytes;
    if (step.rotated) {
      // i is a step number, not an index into records: after menu steps 0 to 2, step 3 is
      // records[0]. Hence the search.
      for (const StepRecord& record : records) {
        if (record.step == static_cast<int>(i)) {
          result.rotationWork = std::max(result.rotationWork, record.work);
        }
      }
    }
    // A floor of -1 means the lines were not replayed; with none replayed, the result keeps its
    // own -1.
    if (step.floorMs >= 0) {
      floors.push_back(step.floorMs);
    }
  }
  // At least 1, so a run without match steps gives averages of 0 instead of dividing by zero.
  const double count = std::max(1, result.steps);
  result.workMedian = percentile(work, 0.5);
  result.workP99 = percentile(work, 0.99);
  result.workMax = work.empty() ? 0 : *std::max_element(work.begin(), work.end());
  result.lagSteps = static_cast<int>(std::count_if(work.begin(), work.end(), [](double ms) { return ms > kFrameMs; }));
  result.logCallsPerStep = static_cast<double>(calls) / count;
  result.logBytesPerStep = static_cast<double>(bytes) / count;
  if (!floors.empty()) {
    result.floorMedian = percentile(floors, 0.5);
    result.floorP99 = percentile(floors, 0.99);
  }
  long long termTotal = 0;
  for (const StepRecord& record : records) {
    termTotal += record.term;
    result.termMax = std::max(result.termMax, record.term);
  }
  result.termMean = static_cast<double>(termTotal) / count;
  std::vector<size_t> order(work.size());
  for (size_t i = 0; i < order.size(); ++i) {
    order[i] = i;
  }
  const size_t slowCount = std::min<size_t>(order.size(), 5);
  // Sorts indexes, not times, so that the phases can still be found: work of 4, 9 and 6 ms gives
  // the order 1, 2, 0.
  std::partial_sort(order.begin(), order.begin() + static_cast<long>(slowCount), order.end(),
                    [&work](size_t a, size_t b) { return work[a] > work[b]; });
  for (size_t i = 0; i < slowCount; ++i) {
    const int step = records[order[i]].step;
    const StepLog& log = steps[static_cast<size_t>(step)];
    const std::array<double, 5>& p = records[order[i]].phases;
    result.slowest.push_back({step, work[order[i]], log.floorMs, log.calls, {p[0], p[1], p[2], p[3], p[4]}});
  }

  std::error_code ignored;
  if (!keepLogs.empty()) {
    std::FILE* const table = std::fopen((keepLogs + "/" + scenario.name + ".steps.csv").c_str(), "w");
    if (table != nullptr) {
      std::fprintf(table, "step,work_ms,floor_ms,log_calls,step_event_ms,input_ms,update_ms,draw_ms,swap_ms,term_bytes\n");
      for (const StepRecord& record : records) {
        const StepLog& log = steps[static_cast<size_t>(record.step)];
        std::fprintf(table, "%d,%.4f,%.4f,%lld,%.4f,%.4f,%.4f,%.4f,%.4f,%lld\n", record.step, record.work, log.floorMs,
                     log.calls, record.phases[0], record.phases[1], record.phases[2], record.phases[3], record.phases[4],
                     record.term);
      }
      std::fclose(table);
    }
    // Must precede the removal below, as the copy lies in the temporary folder. Errors go to
    // ignored, so a failed copy does not cost the figures.
    std::filesystem::copy_file(kWholeLog, keepLogs + "/" + scenario.name + ".log",
                               std::filesystem::copy_options::overwrite_existing, ignored);
  }
  std::filesystem::remove_all(folder, ignored);
  return result;
}

}  // namespace

// The result is filled from the child's text only; when the child fails, readResult is not called
// and result stays as it was.
bool runInChild(const Scenario& scenario, const std::string& keepLogs, Result& result) {
  std::string text;
  const bool measured = measureInChild(
      [&](std::FILE* out) {
        // Set in the child alone, and before play() first touches the log manager, so later
        // scenarios do not inherit it.
        if (scenario.logOff) {
          setenv(LOG_LIMIT_VARIABLE, LOG_OFF, 1);
        }
        writeResult(out, play(scenario, keepLogs));
      },
      text);
  return measured && readResult(text, result);
}

}  // namespace bench
