/*
 * Lets tests drive the terminal and read back what the engine logged and drew. Sizes and keys go
 * in through the terminal and curses; results come out of the log file and the graphics manager's
 * buffer. The log helpers build on each other: the file is read whole, split into lines, then
 * compared with a rebuilt entry.
 */
#include "Harness.h"

#include <curses.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <brimstack/GraphicsManager.h>
#include <brimstack/LogManager.h>

using namespace brimstack;

namespace harness {

std::string workDir() { return std::filesystem::current_path().string(); }

std::string sourceDir() { return QUAZOR_SOURCE_DIR; }

void setTerminalSize(int columns, int rows) {
  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(rows);
  // The size belongs to the terminal on standard input; the result is ignored, so without a
  // terminal there nothing changes.
  ioctl(STDIN_FILENO, TIOCSWINSZ, &size);
}

bool resizeTerminal(int columns, int rows) {
  setTerminalSize(columns, rows);
  GraphicsManager::getInstance();
  // resizeterm takes rows before columns, the reverse of this function's own order.
  return resizeterm(rows, columns) == OK;
}

bool queueKey(int key) {
  GraphicsManager::getInstance();
  // ungetch puts the key at the front of the input, so of several queued keys the last is read
  // first.
  return ungetch(key) == OK;
}

// A file that cannot be opened reads as an empty string.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

void writeFile(const std::string& path, const std::string& content) {
  const std::filesystem::path target(path);
  if (target.has_parent_path()) {
    std::filesystem::create_directories(target.parent_path());
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
}

std::string logOnDisk() { return readFile(LOG_FILE_NAME); }

std::string logText() {
  // Entries still buffered would be absent from the file; logOnDisk() skips this step and shows
  // only what was already written.
  LogManager::getInstance().flush();
  return logOnDisk();
}

std::vector<std::string> logLines() {
  std::vector<std::string> lines;
  std::istringstream text(logText());
  for (std::string line; std::getline(text, line);) {
    lines.push_back(line);
  }
  return lines;
}

std::string logLine(const std::string& caller, const std::string& message) {
  return "Message: \t " + caller + " \t\t\t\t\t\t" + message;
}

int countLogLines(const std::string& caller, const std::string& message) {
  const std::vector<std::string> lines = logLines();
  // Only whole lines match, so a message containing a newline counts as 0.
  return static_cast<int>(std::count(lines.begin(), lines.end(), logLine(caller, message)));
}

Cell cellAt(int x, int y) {
  // Reading a cell also moves the buffer's cursor to it.
  const chtype cell = mvwinch(GraphicsManager::getInstance().getBuffer(), y, x);
  return Cell{static_cast<char>(cell & A_CHARTEXT),
              static_cast<int>(PAIR_NUMBER(cell)),
              (cell & A_BOLD) != 0,
              (cell & A_UNDERLINE) != 0,
              (cell & A_REVERSE) != 0,
              (cell & A_DIM) != 0};
}

std::vector<std::string> bufferRows() {
  WINDOW* const buffer = GraphicsManager::getInstance().getBuffer();
  std::vector<std::string> rows;
  for (int y = 0; y < getmaxy(buffer); ++y) {
    std::string row;
    for (int x = 0; x < getmaxx(buffer); ++x) {
      row += static_cast<char>(mvwinch(buffer, y, x) & A_CHARTEXT);
    }
    rows.push_back(row);
  }
  return rows;
}

}  // namespace harness
