#ifndef QUAZOR_TESTS_GAMESESSION_H
#define QUAZOR_TESTS_GAMESESSION_H

// One run of the real quazor binary for the robustness suite: a private tmux window of a
// fixed size, a fresh game directory, and the sanitizers' reports sent to files of their
// own (the pane shows curses, so nothing written to stderr could be read back). In a
// build without sanitizers no report is ever written and the report checks read empty.

#include <functional>
#include <string>
#include <vector>

#include "Tmux.h"

namespace robust {

// Exit codes that tell a sanitizer's end from the game's own: curses' interrupt handler
// ends the process with status 1.
inline constexpr int kAsanExitCode = 86;
inline constexpr int kUbsanExitCode = 87;
// Generous: sanitizer builds on a busy two-core machine step slowly.
inline constexpr int kWait = 30000;

inline const std::string kTitlePrompt = "Press SPACE to start, CTRL + C to exit";
inline const std::string kMenuPrompt = "press SPACE to play";
inline const std::string kErrorText = "ERROR: Screen Size is too big";

// "NAME=value ..." assignments for env(1) that send ASan and UBSan reports to files
// below reportDir.
std::string sanitizerEnvironment(const std::string& reportDir);
// Every sanitizer report written below reportDir, concatenated; empty when none was.
std::string sanitizerReports(const std::string& reportDir);
// The quazor command line with the sanitizer settings, ready for /bin/sh.
std::string gameCommand(const std::string& reportDir);
using e2e::makeTempDir;
using e2e::shellQuote;

using e2e::linesOf;
// How often text occurs in the log text.
int occurrences(const std::string& log, const std::string& text);
// The largest number of "key pressed" lines between two "Run step" lines.
int mostKeysInOneStep(const std::string& log);
// The number of the last "Run step %i" line, -1 when there is none.
int lastStep(const std::string& log);

// The screens of the game, as a player meets them.
enum class Screen { Title, Menu, Match, GameOver, SizeError };
const char* screenName(Screen screen);

class GameSession {
 public:
  GameSession(int columns, int rows);
  GameSession(const GameSession&) = delete;
  GameSession& operator=(const GameSession&) = delete;

  // Starts quazor in a fresh game directory (with the shipped sprites, unless told not to).
  void start(const std::string& term = "screen-256color", bool withSprites = true);
  // Starts quazor in dir, which the caller has prepared. A prelude is a command that
  // prepares the process and then runs its arguments (the game's command line), for
  // example "unshare -m /bin/sh -c '...; exec \"$@\"' sh".
  void startIn(const std::string& dir, const std::string& term = "screen-256color", const std::string& prelude = "");
  // Starts an interactive shell in the pane, in a fresh game directory; runShell types
  // a command line into it.
  void startShell(const std::string& term = "screen-256color");
  void runShell(const std::string& commandLine);

  e2e::Tmux& tmux() { return tmux_; }
  const std::string& dir() const { return dir_; }
  const std::string& reportDir() const { return reportDir_; }

  std::string log() const;
  int logCount(const std::string& text) const { return occurrences(log(), text); }
  bool waitForLog(const std::function<bool(const std::string&)>& ready, int milliseconds = kWait) const;
  // Waits until text occurs at least count times in the log.
  bool waitForLogCount(const std::string& text, int count, int milliseconds = kWait) const;
  // Waits until the loop has run steps steps in a row without text in the log (steps
  // since the start when text is not there at all).
  bool waitForStepsWithout(const std::string& text, int steps, int milliseconds = kWait) const;
  // Waits until the loop has run steps more steps than it had when called.
  bool waitForSteps(int steps, int milliseconds = kWait) const;

  // Sends the keys one by one and waits after each until the game has read it, so that
  // a burst cannot be taken for a flood.
  bool press(const std::vector<std::string>& keys, int milliseconds = kWait);
  // Title, menu: entered through the log's state lines, so they work at any size.
  bool toMenu();
  bool toMatch();
  // Takes a freshly started game to the screen: the match with all four bikes; the
  // game-over screen through a match of player 1 alone, who rides into the right border.
  // The size error needs a terminal of 5000 cells or more so long and low (or tall and
  // narrow) that no arena of its shape within 4999 cells has a cell inside its border.
  bool reach(Screen screen);

  // Sends CTRL + C and waits for the game to end.
  bool interrupt();
  // How the game started by start() ended, as the shell reports it: the exit status, or
  // 128 + the signal that ended it; -1 while it runs. Curses' interrupt handler ends the
  // process with status 1; the sanitizers end it with their own codes.
  int exitStatus() const;
  std::string reports() const { return sanitizerReports(reportDir_); }

 private:
  std::string statusFile() const;

  e2e::Tmux tmux_;
  std::string dir_;
  std::string reportDir_;
};

}  // namespace robust

#endif
