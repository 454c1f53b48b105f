#ifndef QUAZOR_TESTS_HARNESS_H
#define QUAZOR_TESTS_HARNESS_H

// What every test process gets from the harness's main: a fresh temporary working
// directory (so each test has its own brimstack.log), a pseudo-terminal of its own on
// standard input and output for curses (80 x 24 unless the test changes it before the
// screen starts), TERM=xterm-256color and NO_COLOR unset, and a test report that curses
// cannot garble.

#include <string>
#include <vector>

#include <brimstack/Object.h>

namespace harness {

// The directory the test runs in.
std::string workDir();
// The project's source tree, for sprite fixtures.
std::string sourceDir();
// Resizes the test's terminal; takes effect for a screen started afterwards.
void setTerminalSize(int columns, int rows);
// Resizes the test's terminal under a running screen and has curses take the new size
// in, as it does when it reports a resize to the game. False when curses refused it.
bool resizeTerminal(int columns, int rows);

// Puts a key into curses' input queue (starts the graphics manager if need be): the
// input manager's next read takes it as if it had been typed. False when curses refused.
bool queueKey(int key);

// The log file as it is on disk now.
std::string logOnDisk();
// Flushes the log first, so that the latest line is complete.
std::string logText();
std::vector<std::string> logLines();
// One log line as the log manager writes it, without its line feed.
std::string logLine(const std::string& caller, const std::string& message);
// Number of lines equal to logLine(caller, message).
int countLogLines(const std::string& caller, const std::string& message);

// Writes a file below the working directory, creating its folders.
void writeFile(const std::string& path, const std::string& content);
std::string readFile(const std::string& path);

// One cell of the graphics manager's back buffer as curses holds it.
struct Cell {
  char ch;
  int pair;
  bool bold;
  bool underline;
  bool reverse;
  bool dim;
};
// The back buffer at a screen column and row (starts the graphics manager if need be).
Cell cellAt(int x, int y);
// Every row of the back buffer as text, one string per row.
std::vector<std::string> bufferRows();

// A bare game object that counts its own destructions, so a test can see it go.
class Counted : public brimstack::Object {
 public:
  explicit Counted(int& destroyed) : destroyed_(destroyed) {}
  ~Counted() override { ++destroyed_; }

 private:
  int& destroyed_;
};

}  // namespace harness

#endif
