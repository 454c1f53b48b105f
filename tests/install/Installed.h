#ifndef QUAZOR_TESTS_INSTALLED_H
#define QUAZOR_TESTS_INSTALLED_H

// Helpers for the installation tests: installing the build into a scratch prefix,
// running shell commands with their output and status, and telling whether the title
// picture is on a screen.

#include <string>
#include <vector>

#include "Tmux.h"

namespace installed {

using e2e::makeTempDir;
using e2e::shellQuote;

inline constexpr int kWait = 30000;  // generous: sanitizer builds on a busy machine step slowly
inline const std::string kTitlePrompt = "Press SPACE to start, CTRL + C to exit";

// The sprite files as the game loads them, and the files every installation holds,
// relative to its prefix.
extern const std::vector<std::string> kSprites;
inline const std::string kCommand = "bin/quazor";
inline const std::string kProgram = "lib/quazor/quazor";
inline const std::string kSpriteDir = "share/quazor/sprites";
inline const std::string kManPage = "share/man/man6/quazor.6";
inline const std::string kReadme = "share/doc/quazor/README.md";

std::string buildDir();
std::string cmakeCommand();
std::string cpackCommand();
std::string projectVersion();

struct Result {
  int status = -1;  // the exit status, or 128 + the signal
  std::string out;
  std::string err;
};
// Runs a command line through /bin/sh with no input.
Result run(const std::string& commandLine);

// Installs the build into a fresh scratch prefix; empty when that failed (the reason is
// in the test's log).
std::string installScratch();

std::string readFile(const std::string& path);
// The target of a symbolic link, empty when path is none.
std::string linkTarget(const std::string& path);
// The file names in a directory, sorted.
std::vector<std::string> entries(const std::string& dir);
using e2e::linesOf;

// Whether a frame of the picture in spriteFile is on the screen, anywhere.
bool pictureShown(const std::string& spriteFile, const std::vector<std::string>& rows);

// The command line that starts an installed quazor from a folder with the given
// environment changes, for example {"HOME=/tmp/x", "-u", "XDG_STATE_HOME"}.
std::string commandLine(const std::string& command, const std::vector<std::string>& environment);

// An installed quazor started in tmux at 80 x 24. A shell in front of it writes its exit
// status to a file: tmux can miss the end of a pane's process and never report it.
class Session {
 public:
  Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Runs commandLine (see above) from dir.
  void start(const std::string& commandLine, const std::string& dir);
  e2e::Tmux& tmux() { return tmux_; }
  // Waits for the title prompt and the picture of spriteFile on the screen.
  bool waitForTitle(const std::string& spriteFile);
  // The process id of the program that the shell in front started; 0 when there is none.
  int programPid();
  // Sends CTRL + C and waits for the exit status, -1 when none came.
  int interrupt();

 private:
  e2e::Tmux tmux_{80, 24};
  std::string statusFile_;
};

}  // namespace installed

#endif
