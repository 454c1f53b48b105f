/*
 * Runs programs in the pane of a private tmux server and reads back what they show, so tests can
 * drive a terminal program from outside. Each action becomes a tmux command line passed to the
 * shell, and its output is the only result; a failed command simply gives an empty string. start
 * must come first, since it creates the session "main" that the other commands address. Waiting is
 * done by polling the captured screen, and scratch directories are noted in one shared list for
 * removal at exit.
 */
#include "Tmux.h"

#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "Watchdog.h"

namespace e2e {

namespace {


// The command's exit status is dropped, so one that fails and one that prints nothing both give an
// empty string.
std::string capture(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) {
    return output;
  }
  std::array<char, 4096> buffer{};
  size_t got = 0;
  while ((got = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
    output.append(buffer.data(), got);
  }
  pclose(pipe);
  return output;
}


// Applies one "ESC [ ... m" parameter list to the current colour and attributes.
void applyGraphicRendition(const std::string& parameters, Cell& pen) {
  std::vector<int> values;
  std::istringstream in(parameters);
  for (std::string value; std::getline(in, value, ';');) {
    // An empty parameter means 0, a reset; so does an empty list, as in "ESC [ m", for which the
    // loop adds nothing.
    values.push_back(value.empty() ? 0 : std::atoi(value.c_str()));
  }
  if (values.empty()) {
    values.push_back(0);
  }
  for (size_t i = 0; i < values.size(); ++i) {
    const int v = values[i];
    if (v == 0) {
      pen = Cell();
    } else if (v == 1) {
      pen.bold = true;
    } else if (v == 2) {
      pen.dim = true;
    } else if (v == 22) {
      pen.bold = false;
      pen.dim = false;
    } else if (v == 4) {
      pen.underline = true;
    } else if (v == 24) {
      pen.underline = false;
    } else if (v == 7) {
      pen.reverse = true;
    } else if (v == 27) {
      pen.reverse = false;
    } else if (v >= 30 && v <= 37) {
      pen.foreground = v - 30;
    } else if (v >= 90 && v <= 97) {
      // Bright colours share the numbers of the basic ones: 91 and 31 both give 1.
      pen.foreground = v - 90;
    } else if (v == 39) {
      pen.foreground = -1;
    } else if (v == 38 || v == 48) {
      // Extended colours: 5;n or 2;r;g;b. A 256-colour foreground below 8 is a basic one.
      if (i + 2 < values.size() && values[i + 1] == 5) {
        if (v == 38) {
          // Palette colours from 8 up are moved by 100, 208 becoming 308, so they never equal a
          // basic colour.
          pen.foreground = values[i + 2] < 8 ? values[i + 2] : values[i + 2] + 100;
        }
        // The colour's own parameters must be skipped for a background too: in 48;5;1 the 1 would
        // otherwise turn bold on.
        i += 2;
      } else if (i + 4 < values.size() && values[i + 1] == 2) {
        i += 4;
      }
    }
  }
}

// Scratch paths of this test program. They are removed when the program ends with every
// test passed, and kept for a look when one failed.
class Scratch {
 public:
  ~Scratch() {
    if (!testing::UnitTest::GetInstance()->Passed()) {
      return;
    }
    for (const std::string& path : paths_) {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  }
  void add(const std::string& path) { paths_.push_back(path); }

 private:
  std::vector<std::string> paths_;
};

Scratch& scratch() {
  static Scratch paths;
  return paths;
}

}  // namespace

// A newline at the end adds no empty line: "a\nb\n" gives two lines.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line);
  }
  return lines;
}

std::string shellQuote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      // A quote cannot stand inside single quotes, so the string is closed, an escaped quote added
      // and the string reopened: it's becomes 'it'\''s'.
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

// Counts without overlap: "aa" is in "aaaa" twice. The part must not be empty, as the search moves
// on by its length.
int countOf(const std::string& text, const std::string& part) {
  int count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) {
    ++count;
  }
  return count;
}

std::string makeTempDir(const std::string& prefix) {
  std::string pattern = "/tmp/" + prefix + "-XXXXXX";
  // mkdtemp replaces the X's in place, so pattern then holds the real path. On failure the result
  // is empty and nothing is noted for removal.
  if (mkdtemp(pattern.data()) == nullptr) {
    return std::string();
  }
  removeAtExit(pattern);
  return pattern;
}

void removeAtExit(const std::string& path) { scratch().add(path); }

std::string quazorBinary() { return QUAZOR_BINARY; }

std::string joinBinary() { return QUAZOR_JOIN_BINARY; }

std::string sourceDir() { return QUAZOR_SOURCE_DIR; }

std::string makeGameDir(bool withSprites) {
  const std::string dir = makeTempDir("quazor-e2e");
  if (withSprites) {
    std::filesystem::copy(sourceDir() + "/sprites", dir + "/sprites", std::filesystem::copy_options::recursive);
  }
  return dir;
}

// A log that does not exist reads as empty.
std::string readLog(const std::string& dir) {
  std::ifstream in(dir + "/brimstack.log", std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

Tmux::Tmux(int columns, int rows) : columns_(columns), rows_(rows) {
  // The server and the programs of its panes end with this process, however it ends.
  watchChildren();
  const std::string dir = makeTempDir("quazor-tmux");
  socket_ = dir + "/socket";
  config_ = dir + "/tmux.conf";
  // remain-on-exit keeps the pane after its program ends, which dead, exitStatus and a last look
  // at the screen depend on. With the status line off, the program gets every row. The temporary
  // stream closes here, so the file is complete before start launches the server.
  std::ofstream(config_) << "set -g remain-on-exit on\n"
                            "set -g history-limit 0\n"
                            "set -g status off\n"
                            "set -g default-terminal screen-256color\n";
}

Tmux::~Tmux() {
  // The server goes first, as its socket lies in the directory removed next.
  run("kill-server");
  std::error_code ignored;
  std::filesystem::remove_all(std::filesystem::path(socket_).parent_path(), ignored);
}

std::string Tmux::run(const std::string& arguments) {
  return capture("tmux -S " + shellQuote(socket_) + " -f " + shellQuote(config_) + " " + arguments + " 2>/dev/null");
}

void Tmux::start(const std::string& command, const std::string& dir, const std::string& term) {
  // NO_COLOR from the caller's environment would take the colours away from every test.
  // The settings come from the directory's own config folder, never from the user's.
  const std::string inner = "cd " + shellQuote(dir) + " && exec env -u NO_COLOR XDG_CONFIG_HOME=" +
                            shellQuote(configHome(dir)) + " TERM=" + shellQuote(term) + " " + command;
  // The text passes through several shells, and each shellQuote is undone by one of them. The exec
  // at each step leaves no shell waiting in front of a plain command, so the pane's status is that
  // command's own.
  run("new-session -d -s main -x " + std::to_string(columns_) + " -y " + std::to_string(rows_) + " " +
      shellQuote("exec /bin/sh -c " + shellQuote(inner)));
}

std::string configHome(const std::string& dir) { return dir + "/config"; }

void Tmux::startGame(const std::string& dir, const std::string& term) { start(shellQuote(quazorBinary()), dir, term); }

// The names are tmux's key names, such as Space or C-c; type sends its text literally, so "Space"
// there would be five letters.
void Tmux::keys(const std::vector<std::string>& names) {
  std::string arguments = "send-keys -t main";
  for (const std::string& name : names) {
    arguments += " " + shellQuote(name);
  }
  run(arguments);
}

void Tmux::recordOutput(const std::string& path) {
  run("pipe-pane -t main " + shellQuote("cat >> " + shellQuote(path)));
}

void Tmux::type(const std::string& text) { run("send-keys -t main -l " + shellQuote(text)); }

// tmux has no mouse of its own here (no client is attached), so the report is written to
// the pane as raw bytes.
void Tmux::click(int column, int row, MouseReport report) {
  std::string bytes;
  if (report == MouseReport::X10) {
    // Button, column and row each as one byte, offset by 32; columns and rows count from 1.
    const auto x10 = [column, row](int button) {
      // 33 is the offset of 32 plus 1 for counting from 1: column 4 is sent as byte 37. A byte
      // holds columns and rows up to 222.
      return std::string("\033[M") + static_cast<char>(32 + button) + static_cast<char>(33 + column) +
             static_cast<char>(33 + row);
    };
    bytes = x10(0) + x10(3);  // press, then release (button 3 means "released")
  } else {
    const std::string cell = std::to_string(column + 1) + ";" + std::to_string(row + 1);
    bytes = "\033[<0;" + cell + "M\033[<0;" + cell + "m";
  }
  std::string arguments = "send-keys -t main -H";
  for (const char c : bytes) {
    char hex[4];
    // Without the cast, a byte above 127 could be negative and print as more than two digits.
    std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(c));
    arguments += std::string(" ") + hex;
  }
  run(arguments);
}

void Tmux::resize(int columns, int rows) {
  // rows and cells fit their results to these sizes, so they must follow the window.
  columns_ = columns;
  rows_ = rows;
  run("resize-window -t main -x " + std::to_string(columns) + " -y " + std::to_string(rows));
}

void Tmux::hangUp() { run("kill-server"); }

std::string Tmux::screen() { return run("capture-pane -p -t main"); }

std::vector<std::string> Tmux::rows() {
  std::vector<std::string> lines;
  std::istringstream text(screen());
  for (std::string line; std::getline(text, line);) {
    lines.push_back(line);
  }
  // Gives one entry per screen row, so a test may index any row even when the capture is shorter.
  lines.resize(static_cast<size_t>(rows_));
  return lines;
}

std::string Tmux::screenWithColours() { return run("capture-pane -p -e -t main"); }

Grid Tmux::cells() {
  const std::string text = screenWithColours();
  Grid grid(1);
  // The pen lives across rows, because tmux writes only changes of colour and attributes.
  Cell pen;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\n') {
      grid.emplace_back();
    } else if (c == '\033' && i + 1 < text.size() && text[i + 1] == '[') {
      size_t end = i + 2;
      while (end < text.size() && !(text[end] >= '@' && text[end] <= '~')) {
        ++end;
      }
      if (end < text.size() && text[end] == 'm') {
        applyGraphicRendition(text.substr(i + 2, end - i - 2), pen);
      }
      // Stops on the sequence's final byte, which the loop then steps past.
      i = end;
    } else if (c == '\033') {
      ++i;  // a two-byte escape; nothing the screen shows
    } else {
      Cell cell = pen;
      cell.ch = c;
      grid.back().push_back(cell);
    }
  }
  // Drops the extra row begun by the last newline and fills short rows with default cells.
  grid.resize(static_cast<size_t>(rows_));
  for (std::vector<Cell>& row : grid) {
    row.resize(static_cast<size_t>(columns_));
  }
  return grid;
}

std::string Tmux::format(const std::string& text) {
  std::string value = run("display-message -p -t main " + shellQuote(text));
  // The newline is removed so that callers can compare the value exactly.
  while (!value.empty() && (value.back() == '\n' || value.back() == '\r')) {
    value.pop_back();
  }
  return value;
}

bool Tmux::waitUntil(const std::function<bool(const std::string&)>& ready, int milliseconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  do {
    if (ready(screen())) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  } while (std::chrono::steady_clock::now() < deadline);
  // One more look after the deadline catches a change made during the last sleep.
  return ready(screen());
}

bool Tmux::waitFor(const std::string& text, int milliseconds) {
  return waitUntil([&text](const std::string& screen) { return screen.find(text) != std::string::npos; },
                   milliseconds);
}

bool Tmux::waitForGone(const std::string& text, int milliseconds) {
  return waitUntil([&text](const std::string& screen) { return screen.find(text) == std::string::npos; },
                   milliseconds);
}

bool Tmux::dead() { return format("#{pane_dead}") == "1"; }

int Tmux::exitStatus() {
  // tmux marks a pane dead once its terminal closes, which may come before it has
  // collected the program's status: a dead pane's status is waited for a while.
  std::string status = format("#{pane_dead_status}");
  // Waits about five seconds at least (250 times 20 ms) for a dead pane's status; a running
  // program gives -1 without waiting.
  for (int i = 0; i < 250 && status.empty() && dead(); ++i) {
    usleep(20000);
    status = format("#{pane_dead_status}");
  }
  return status.empty() ? -1 : std::atoi(status.c_str());
}

}  // namespace e2e
