// Joined-terminals benchmark. Scripted matches through the real engine and game (both
// players steered, both computer bikes, wall length 50, real curses, the real log or
// none), match after match, on a terminal 0 of 80 x 24 or 200 x 50, served alone or
// with 1, 3 or 8 joined terminals of the same size (pseudo-terminals added through
// GraphicsManager::addTerminal, whose output threads drain). One more case joins 3 and
// leaves one of them unread, as when a player's ssh client is stopped. The last ones join
// 3 of which one gets an Escape stream (a thread writes one Escape to it every 12 ms, as
// a broken client might), at both sizes, each beside the same case without the stream.
// These cases sleep out each frame as the game does, so that the stream meets every step
// at the game's pace (about 3 Escapes a step); their figures are still the steps' work
// alone. The loop is
// stepped as GameManager::run steps it (Stepper), its work timed, the frame not slept
// out; only match steps count, from the step that starts a match to the one that enters
// game over, and the benchmark plays on through game over, title and menu into the next
// match until it has measured enough of them.
//
// Printed for each case: the match steps measured and the matches ended, the median,
// 99th percentile and slowest step work against the 33 ms frame, and, where one is left
// unread, how many of the measured steps found that terminal behind (skipping frames) or
// already dropped; where one gets an Escape stream, how many Escapes were written to it
// while the steps were measured.
//
// Every case runs in a child process of its own, in a fresh temporary directory that it
// removes at the end, with fresh singletons; the child sends one result line back
// through a pipe.
//
// Usage: terminals [MATCH_STEPS]

#include <pty.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "Child.h"
#include "Keys.h"
#include "Measure.h"
#include "MenuControl.h"
#include "PseudoTerminal.h"
#include "Scenarios.h"
#include "Sprites.h"
#include "Stepper.h"
#include <brimstack/Box.h>
#include <brimstack/GameManager.h>
#include <brimstack/GraphicsManager.h>
#include <brimstack/JoinedTerminal.h>
#include <brimstack/LogManager.h>
#include <brimstack/WorldManager.h>

using namespace brimstack;

namespace {

struct Case {
  int joined;
  int columns;
  int rows;
  bool logOff;
  bool oneUnread;  // the last terminal joined is never read
  bool escapes;    // the last terminal joined gets one Escape every kEscapeMs
  bool paced;      // each step's frame is slept out
};

// The Escape stream's pace.
constexpr int kEscapeMs = 12;

struct Result {
  int steps = 0;
  int matches = 0;
  double median = 0;
  double p99 = 0;
  double slowest = 0;
  int behind = 0;
  int dropped = 0;
  int escapes = 0;
};

// Writes one Escape every kEscapeMs to a terminal's lending side until stopped, counting
// those written while counting is on.
class EscapeStream {
 public:
  explicit EscapeStream(int master)
      : thread_([this, master] {
          while (!stop_) {
            if (write(master, "\x1b", 1) == 1 && counting_) {
              ++written_;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(kEscapeMs));
          }
        }) {}
  ~EscapeStream() {
    stop_ = true;
    thread_.join();
  }
  EscapeStream(const EscapeStream&) = delete;
  EscapeStream& operator=(const EscapeStream&) = delete;
  void count(bool on) { counting_ = on; }
  int written() const { return written_; }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<bool> counting_{false};
  std::atomic<int> written_{0};
  std::thread thread_;
};

// Safety net: no case needs this many loop steps per match step measured.
constexpr int kMaxStepsPerMatchStep = 4;

// A pseudo-terminal of the given size, whose output a thread drains unless it is to
// stall; returns the side the game writes to, and sets master to the lending side.
int joinedTerminal(int columns, int rows, bool drained, int& master) {
  master = -1;
  int slave = -1;
  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(rows);
  if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) {
    std::perror("terminals: pseudo-terminal");
    _exit(2);
  }
  if (drained) {
    std::thread([master] {
      char buffer[65536];
      while (read(master, buffer, sizeof buffer) > 0) {
      }
    }).detach();
  }
  return slave;
}

Result play(const Case& c, int matchSteps) {
  char folder[] = "/tmp/quazor-terminals-XXXXXX";
  if (mkdtemp(folder) == nullptr || chdir(folder) != 0) {
    std::perror("terminals: temporary directory");
    _exit(2);
  }
  if (c.logOff) {
    setenv(LOG_LIMIT_VARIABLE, LOG_OFF, 1);
  }
  setenv("TERM", "xterm-256color", 1);
  unsetenv("LINES");
  unsetenv("COLUMNS");
  bench::PseudoTerminal terminal(c.columns, c.rows);

  // Start-up as the program entry and GameManager::startUp perform it.
  GameManager::getInstance();
  LogManager::getInstance();
  bench::loadSprites();
  GraphicsManager& graphics = GraphicsManager::getInstance();
  WorldManager& world = WorldManager::getInstance();
  for (int twice = 0; twice < 2; ++twice) {
    world.setBoundry(Box(Position(0, 0), graphics.getHorizontal(), graphics.getVertical()));
    world.setView(Box(Position(0, 0), graphics.getHorizontal(), graphics.getVertical()));
  }
  MenuControl* const control = new MenuControl;

  int unread = -1;
  std::unique_ptr<EscapeStream> stream;
  for (int i = 0; i < c.joined; ++i) {
    const bool drained = !(c.oneUnread && i + 1 == c.joined);
    int master = -1;
    const int number = graphics.addTerminal(joinedTerminal(c.columns, c.rows, drained, master), "xterm-256color");
    if (number < 0) {
      std::fprintf(stderr, "terminals: a terminal was refused\n");
      _exit(2);
    }
    if (!drained) {
      unread = number;
    }
    if (c.escapes && i + 1 == c.joined) {
      stream = std::make_unique<EscapeStream>(master);
    }
  }
  bench::Stepper loop;
  // Scenario A of the frame-budget benchmark at this size: both players steered, both
  // computer bikes, wall length 50, match after match.
  const bench::Scenario scenario{"T", c.columns, c.rows, true, 50, 0, matchSteps, true, false, c.logOff};
  bench::Script script(scenario);

  std::vector<double> work;
  work.reserve(static_cast<size_t>(matchSteps));
  Result result;
  terminal.settle();
  for (int steps = 0; result.steps < matchSteps && steps < matchSteps * kMaxStepsPerMatchStep; ++steps) {
    const int step = loop.nextStep();
    const State before = control->getState();
    keys::queue(script.keysBefore(step, before));
    const bool match = before == GAME;
    if (stream) {
      stream->count(match);
    }
    const double ms = loop.run();
    const State after = control->getState();
    script.stepped(step, before, after);
    terminal.settle();
    if (c.paced && ms < FRAME_TIME_MS) {
      std::this_thread::sleep_for(std::chrono::microseconds(static_cast<long>((FRAME_TIME_MS - ms) * 1000)));
    }
    if (before == GAME || after == GAME) {
      work.push_back(ms);
      ++result.steps;
      if (unread > 0) {
        result.behind += graphics.isBehind(unread) ? 1 : 0;
        result.dropped += graphics.hasTerminal(unread) ? 0 : 1;
      }
    }
    if (after == GAME_OVER && before != GAME_OVER) {
      ++result.matches;
    }
  }
  if (stream) {
    stream->count(false);
    result.escapes = stream->written();
    stream.reset();
  }
  result.median = bench::percentile(work, 0.5);
  result.p99 = bench::percentile(work, 0.99);
  result.slowest = work.empty() ? 0 : *std::max_element(work.begin(), work.end());
  // The log (when on) stays open until the process ends; its file goes with the folder.
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return result;
}

bool runInChild(const Case& c, int matchSteps, Result& r) {
  std::string line;
  const bool measured = bench::measureInChild(
      [&](std::FILE* out) {
        const Result got = play(c, matchSteps);
        std::fprintf(out, "%d %d %.4f %.4f %.4f %d %d %d\n", got.steps, got.matches, got.median, got.p99,
                     got.slowest, got.behind, got.dropped, got.escapes);
      },
      line);
  return measured && std::sscanf(line.c_str(), "%d %d %lf %lf %lf %d %d %d", &r.steps, &r.matches, &r.median,
                                 &r.p99, &r.slowest, &r.behind, &r.dropped, &r.escapes) == 8;
}

}  // namespace

int main(int argc, char** argv) {
  const int matchSteps = argc > 1 ? std::max(10, std::atoi(argv[1])) : 1500;
  // The log's limit as the environment sets it, for the cases with the log on.
  const char* const setting = std::getenv(LOG_LIMIT_VARIABLE);
  const char* const logLimit = setting == nullptr || *setting == '\0' ? "64M" : setting;
  std::printf(
      "Matches with both players and both computer bikes, match after match, %d match steps measured per\n"
      "case (frame %d ms, %d usable cores). extra = terminals joined besides terminal 0, each of the\n"
      "same size; log = %s, the log's limit, or off: no file and no line written.\n\n",
      matchSteps, FRAME_TIME_MS, bench::usableCores(), LOG_LIMIT_VARIABLE);
  std::printf("%-7s %-4s %-14s | %5s %4s | %8s %8s %8s | %6s %6s | %6s\n", "size", "log", "extra", "steps", "mtch",
              "median", "p99", "slowest", "behind", "gone", "escs");
  std::printf("%-7s %-4s %-14s | %5s %4s | %8s %8s %8s | %6s %6s | %6s\n", "", "", "", "", "", "ms", "ms", "ms",
              "steps", "steps", "");
  std::vector<Case> cases;
  for (const auto& size : {std::pair<int, int>{80, 24}, std::pair<int, int>{200, 50}}) {
    for (const bool logOff : {false, true}) {
      for (const int joined : {0, 1, 3, 8}) {
        cases.push_back({joined, size.first, size.second, logOff, false, false, false});
      }
    }
  }
  cases.push_back({3, 80, 24, false, true, false, false});
  for (const auto& size : {std::pair<int, int>{80, 24}, std::pair<int, int>{200, 50}}) {
    for (const bool escapes : {false, true}) {
      cases.push_back({3, size.first, size.second, false, false, escapes, true});
    }
  }
  int failures = 0;
  for (const Case& c : cases) {
    char size[16];
    std::snprintf(size, sizeof size, "%dx%d", c.columns, c.rows);
    char extra[32];
    std::snprintf(extra, sizeof extra,
                  c.oneUnread ? "%d, 1 not read" : c.escapes ? "%d, Esc stream" : c.paced ? "%d, paced" : "%d",
                  c.joined);
    const char* const log = c.logOff ? LOG_OFF : logLimit;
    Result r;
    if (!runInChild(c, matchSteps, r)) {
      std::printf("%-7s %-4s %-14s | failed\n", size, log, extra);
      ++failures;
      continue;
    }
    char behind[16] = "-";
    char gone[16] = "-";
    char escapes[16] = "-";
    if (c.escapes) {
      std::snprintf(escapes, sizeof escapes, "%d", r.escapes);
    }
    if (c.oneUnread) {
      std::snprintf(behind, sizeof behind, "%d", r.behind);
      std::snprintf(gone, sizeof gone, "%d", r.dropped);
    }
    std::printf("%-7s %-4s %-14s | %5d %4d | %8.3f %8.3f %8.3f | %6s %6s | %6s\n", size, log, extra, r.steps,
                r.matches, r.median, r.p99, r.slowest, behind, gone, escapes);
    std::fflush(stdout);
  }
  std::printf(
      "\nmtch = matches ended within the steps measured. behind, gone = measured steps in which the unread\n"
      "terminal was skipping frames, or had been dropped: it is dropped once its bytes have waited %d ms,\n"
      "and its writes never block the step. escs = Escapes written to the terminal with the Escape stream\n"
      "(one every %d ms) during the match steps measured. The paced cases sleep out each frame as the game\n"
      "does; set the step times with the stream against those of the paced case of 3 above them.\n",
      JoinedTerminal::MAX_BEHIND_MS, kEscapeMs);
  return failures == 0 ? 0 : 1;
}
