/*
 * Runs the game in a tmux pane and follows it from outside: keys go in through tmux, and progress
 * is read back from the game's log. The waits poll that log, reading it whole each time, and
 * compare counts of known lines or the last step number. How the run ended comes from a status
 * file that the shell around the game writes after it. A start method has to come first, since it
 * sets the directory whose log is read.
 */
#include "GameSession.h"

#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace robust {

namespace {

const std::string kStepLine = "Run step ";
const std::string kKeyLine = "key pressed --------- ";

// Checks at least once, even with a time of 0, and once more after the deadline, so a condition
// that came true during the last sleep still counts.
bool poll(const std::function<bool()>& ready, int milliseconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  do {
    if (ready()) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  } while (std::chrono::steady_clock::now() < deadline);
  return ready();
}

// A file that cannot be opened reads as empty, which exitStatus() relies on while there is no
// status file yet.
std::string readWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

}  // namespace

std::string sanitizerEnvironment(const std::string& reportDir) {
  // Leaks are looked for only at a normal exit; the interrupt ends the process without
  // one, so detect_leaks changes nothing here but is stated for the reader.
  return "ASAN_OPTIONS=" +
         shellQuote("log_path=" + reportDir + "/asan:exitcode=" + std::to_string(kAsanExitCode) +
                    ":detect_leaks=1:strict_string_checks=1") +
         " UBSAN_OPTIONS=" +
         shellQuote("log_path=" + reportDir + "/ubsan:exitcode=" + std::to_string(kUbsanExitCode) +
                    ":print_stacktrace=1:halt_on_error=1");
}

std::string sanitizerReports(const std::string& reportDir) {
  std::string reports;
  std::error_code error;
  // With the error code, a directory that cannot be opened gives an empty loop instead of an
  // exception.
  for (const auto& entry : std::filesystem::directory_iterator(reportDir, error)) {
    reports += "== " + entry.path().filename().string() + "\n" + readWhole(entry.path().string());
  }
  return reports;
}

std::string gameCommand(const std::string& reportDir) {
  return "env " + sanitizerEnvironment(reportDir) + " " + shellQuote(e2e::quazorBinary());
}

// Counts without overlap: "aa" occurs twice in "aaaa". The text must not be empty, as the search
// moves on by its length.
int occurrences(const std::string& log, const std::string& text) {
  int count = 0;
  for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + text.size())) {
    ++count;
  }
  return count;
}

// Each step line sets the count back to 0, so key, key, step, key gives 2. Keys before the first
// step line count as well.
int mostKeysInOneStep(const std::string& log) {
  int most = 0;
  int keys = 0;
  for (const std::string& line : linesOf(log)) {
    if (line.find(kStepLine) != std::string::npos) {
      keys = 0;
    } else if (line.find(kKeyLine) != std::string::npos) {
      ++keys;
      most = std::max(most, keys);
    }
  }
  return most;
}

int lastStep(const std::string& log) {
  const size_t at = log.rfind(kStepLine);
  if (at == std::string::npos) {
    return -1;
  }
  return std::atoi(log.c_str() + at + kStepLine.size());
}

const char* screenName(Screen screen) {
  switch (screen) {
    case Screen::Title:
      return "Title";
    case Screen::Menu:
      return "Menu";
    case Screen::Match:
      return "Match";
    case Screen::GameOver:
      return "GameOver";
    case Screen::SizeError:
      return "SizeError";
  }
  return "Unknown";
}

GameSession::GameSession(int columns, int rows) : tmux_(columns, rows), reportDir_(makeTempDir("quazor-reports")) {
  e2e::removeAtExit(statusFile());
}

void GameSession::start(const std::string& term, bool withSprites) { startIn(e2e::makeGameDir(withSprites), term); }

void GameSession::startIn(const std::string& dir, const std::string& term, const std::string& prelude) {
  dir_ = dir;
  // A shell in front of the game records how it ended; tmux's own record of a pane's
  // exit status is not always filled in. The trap runs a command rather than ignoring
  // the signal, so the game still starts with the interrupt at its default and curses
  // installs its handler; the shell itself outlives the interrupt to write the status.
  const std::string script =
      "trap : INT; " + prelude + " " + gameCommand(reportDir_) + "; echo $? > " + shellQuote(statusFile());
  // Quoted as a whole once more, so that the script, with its own quotes inside, reaches sh as the
  // single argument of -c.
  tmux_.start("/bin/sh -c " + shellQuote(script), dir_, term);
}

// Beside the report directory, so that it is never taken for a report.
std::string GameSession::statusFile() const { return reportDir_ + ".status"; }

// Nothing here writes the status file or sets the sanitizer options; a command line typed later
// has to bring them itself.
void GameSession::startShell(const std::string& term) {
  dir_ = e2e::makeGameDir(true);
  tmux_.start("PS1='quazor-shell$ ' /bin/sh -i", dir_, term);
}

void GameSession::runShell(const std::string& commandLine) {
  tmux_.type(commandLine);
  tmux_.keys({"Enter"});
}

std::string GameSession::log() const { return e2e::readLog(dir_); }

bool GameSession::waitForLog(const std::function<bool(const std::string&)>& ready, int milliseconds) const {
  return poll([&] { return ready(log()); }, milliseconds);
}

bool GameSession::waitForLogCount(const std::string& text, int count, int milliseconds) const {
  return waitForLog([&](const std::string& log) { return occurrences(log, text) >= count; }, milliseconds);
}

bool GameSession::waitForStepsWithout(const std::string& text, int steps, int milliseconds) const {
  return waitForLog(
      [&](const std::string& log) {
        // Counting starts at the last occurrence, so each new one starts the wait over.
        const size_t last = log.rfind(text);
        return occurrences(log.substr(last == std::string::npos ? 0 : last), kStepLine) >= steps;
      },
      milliseconds);
}

bool GameSession::waitForSteps(int steps, int milliseconds) const {
  // With no step logged yet this is -1, so a wait for 1 step is met by step 0; from step 7, a wait
  // for 20 ends at step 27.
  const int from = lastStep(log());
  return waitForLog([&](const std::string& log) { return lastStep(log) >= from + steps; }, milliseconds);
}

bool GameSession::press(const std::vector<std::string>& keys, int milliseconds) {
  for (const std::string& key : keys) {
    // Counted before the key is sent, so that a line logged at once is not missed. If a key is not
    // read in time, the remaining ones are not sent.
    const int before = logCount(kKeyLine);
    tmux_.keys({key});
    if (!waitForLogCount(kKeyLine, before + 1, milliseconds)) {
      return false;
    }
  }
  return true;
}

bool GameSession::toMenu() {
  // The target is relative, two lines more than before the key, so this also works when the menu
  // was already visited.
  const int before = logCount("State is now MENU");
  return press({"Space"}) && waitForLogCount("State is now MENU", before + 2);
}

bool GameSession::toMatch() {
  const int before = logCount("State is now GAME");
  return press({"Space"}) && waitForLogCount("State is now GAME", before + 2);
}

bool GameSession::reach(Screen screen) {
  // Title and game-over entries both log the state as "UNKNOWN".
  const std::string unknown = "State is now UNKNOWN";
  if (!waitForLogCount(unknown, 1) || !waitForSteps(1)) {
    return false;
  }
  switch (screen) {
    case Screen::Title:
      return true;
    case Screen::Menu:
      return toMenu();
    case Screen::Match:
      return toMenu() && press({"3", "4"}) && toMatch();
    case Screen::GameOver:
      // The title logged the first of these lines, so the second one marks the game-over screen.
      // This counts from the start of the log and therefore needs a fresh game.
      return toMenu() && press({"2"}) && toMatch() && waitForLogCount(unknown, 2);
    case Screen::SizeError:
      return tmux_.waitFor(kErrorText, kWait);
  }
  return false;
}

bool GameSession::interrupt() {
  tmux_.keys({"C-c"});
  // True means only that the game has ended; exitStatus() tells how.
  return poll([&] { return exitStatus() != -1; }, kWait);
}

int GameSession::exitStatus() const {
  const std::string status = readWhole(statusFile());
  // The shell creates the file just before it writes the number, so an empty file still counts as
  // running.
  return status.empty() ? -1 : std::atoi(status.c_str());
}

}  // namespace robust
