#ifndef QUAZOR_TESTS_TMUX_H
#define QUAZOR_TESTS_TMUX_H

// Drives a real terminal: one private tmux server per Tmux object (its own socket), with
// one window of a fixed size. Panes stay open after their program exits, so a test can
// still read the last screen and the exit status. The server and everything it runs end
// with the test process, also when ctest kills it (Watchdog.h).

#include <functional>
#include <string>
#include <vector>

namespace e2e {

// The quazor binary under test, the join program beside it and the project's source tree.
std::string quazorBinary();
std::string joinBinary();
std::string sourceDir();

// One cell of the visible screen with its colour and video attributes.
struct Cell {
  char ch = ' ';
  // 0 to 7 for the eight basic colours (1 red, 2 green, 3 yellow, 4 blue, 6 cyan,
  // 7 white), -1 for the terminal's default.
  int foreground = -1;
  bool bold = false;
  bool dim = false;
  bool underline = false;
  bool reverse = false;
};
using Grid = std::vector<std::vector<Cell>>;

// The lines of a text, in order, without their line feeds.
std::vector<std::string> linesOf(const std::string& text);
// The text quoted for /bin/sh.
std::string shellQuote(const std::string& text);
// How often part stands in text, without overlaps.
int countOf(const std::string& text, const std::string& part);
// A fresh directory /tmp/<prefix>-XXXXXX (empty when none could be made), removed at
// exit when every test of the program passed.
std::string makeTempDir(const std::string& prefix);
// Removes a file or directory at exit when every test of the program passed.
void removeAtExit(const std::string& path);

// A fresh temporary directory; with sprites, the project's sprites/ is copied into it.
std::string makeGameDir(bool withSprites = true);
// XDG_CONFIG_HOME of a program started in dir: a folder of its own below dir, so that
// the user's own settings never reach a test. The game's settings file is
// configHome(dir) + "/quazor/settings".
std::string configHome(const std::string& dir);
// The log file of a game started in dir.
std::string readLog(const std::string& dir);

// The two forms in which a terminal reports the mouse to a program that asked for it.
// Curses reads the form that TERM's terminfo entry names (its kmous capability).
enum class MouseReport {
  X10,  // ESC [ M and three bytes: screen-256color
  SGR,  // ESC [ < button ; column ; row, then M or m: xterm-256color
};

class Tmux {
 public:
  Tmux(int columns, int rows);
  ~Tmux();
  Tmux(const Tmux&) = delete;
  Tmux& operator=(const Tmux&) = delete;

  // Starts command through /bin/sh in dir, with TERM set to term and XDG_CONFIG_HOME to
  // configHome(dir).
  void start(const std::string& command, const std::string& dir, const std::string& term = "screen-256color");
  // Starts quazor in dir.
  void startGame(const std::string& dir, const std::string& term = "screen-256color");

  // Key names as tmux knows them ("Space", "Up", "C-c", "1").
  void keys(const std::vector<std::string>& names);
  // Literal text, byte for byte.
  void type(const std::string& text);
  // A click of the first mouse button on a cell of the pane (column and row from 0): the
  // press and the release, written to the program as the terminal would report them.
  // The X10 form reaches columns and rows up to 222.
  void click(int column, int row, MouseReport report);
  void resize(int columns, int rows);
  // Closes the terminal, as closing a terminal's window does: its programs get a
  // hang-up, and the screen is gone.
  void hangUp();
  // From now on, appends every byte the pane's program writes to the terminal to the
  // file.
  void recordOutput(const std::string& path);

  // The visible screen, one line per row, trailing blanks trimmed.
  std::string screen();
  std::vector<std::string> rows();
  // With escape sequences for colours and attributes.
  std::string screenWithColours();
  // The visible screen as cells, every row as wide as the window.
  Grid cells();
  // A tmux format evaluated for the pane, for example "#{cursor_flag}".
  std::string format(const std::string& text);

  // Polls the screen until the predicate holds or the time is up.
  bool waitUntil(const std::function<bool(const std::string&)>& ready, int milliseconds = 10000);
  bool waitFor(const std::string& text, int milliseconds = 10000);
  bool waitForGone(const std::string& text, int milliseconds = 10000);

  bool dead();
  // The exit status of the pane's program, waited for a little once the pane is dead;
  // -1 while it runs, or when none came.
  int exitStatus();

 private:
  std::string run(const std::string& arguments);

  std::string socket_;
  std::string config_;
  int columns_;
  int rows_;
};

}  // namespace e2e

#endif
