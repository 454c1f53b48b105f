#include "Installed.h"

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

namespace installed {

const std::vector<std::string> kSprites = {"spr-bike-white.txt", "spr-bike-blue.txt",   "spr-bike-green.txt",
                                           "spr-bike-red.txt",   "spr-bike-yellow.txt", "spr-quazor.txt"};

std::string buildDir() { return QUAZOR_BUILD_DIR; }
std::string cmakeCommand() { return QUAZOR_CMAKE; }
std::string cpackCommand() { return QUAZOR_CPACK; }
std::string projectVersion() { return QUAZOR_VERSION; }

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

Result run(const std::string& commandLine) {
  Result result;
  const std::string dir = makeTempDir("quazor-run");
  if (dir.empty()) {
    return result;
  }
  const std::string full = "(" + commandLine + ") </dev/null >" + shellQuote(dir + "/out") + " 2>" +
                           shellQuote(dir + "/err");
  const int status = std::system(full.c_str());
  if (status != -1 && WIFEXITED(status)) {
    result.status = WEXITSTATUS(status);
  } else if (status != -1 && WIFSIGNALED(status)) {
    result.status = 128 + WTERMSIG(status);
  }
  result.out = readFile(dir + "/out");
  result.err = readFile(dir + "/err");
  return result;
}

std::string installScratch() {
  const std::string prefix = makeTempDir("quazor-prefix");
  if (prefix.empty()) {
    return prefix;
  }
  const Result result = run(shellQuote(cmakeCommand()) + " --install " + shellQuote(buildDir()) + " --prefix " +
                            shellQuote(prefix));
  if (result.status != 0) {
    std::cerr << "cmake --install failed with status " << result.status << ":\n" << result.out << result.err;
    return std::string();
  }
  return prefix;
}

std::string linkTarget(const std::string& path) {
  std::error_code error;
  const std::filesystem::path target = std::filesystem::read_symlink(path, error);
  return error ? std::string() : target.string();
}

std::vector<std::string> entries(const std::string& dir) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

namespace {

// The frames of a sprite file: a header of frames, width, height and colour, then each
// frame's rows followed by "end".
std::vector<std::vector<std::string>> framesOf(const std::string& spriteFile) {
  std::vector<std::string> lines = linesOf(readFile(spriteFile));
  for (std::string& line : lines) {
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    }
  }
  std::vector<std::vector<std::string>> frames;
  if (lines.size() < 4 || lines[2].rfind("height ", 0) != 0) {
    return frames;
  }
  const size_t height = static_cast<size_t>(std::atoi(lines[2].c_str() + 7));
  for (size_t next = 4; height > 0 && next + height <= lines.size(); next += height + 1) {
    frames.emplace_back(lines.begin() + static_cast<long>(next), lines.begin() + static_cast<long>(next + height));
  }
  return frames;
}

std::string padded(const std::string& row, size_t width) {
  return row.size() >= width ? row : row + std::string(width - row.size(), ' ');
}

}  // namespace

bool pictureShown(const std::string& spriteFile, const std::vector<std::string>& rows) {
  size_t screenWidth = 0;
  for (const std::string& row : rows) {
    screenWidth = std::max(screenWidth, row.size());
  }
  for (const std::vector<std::string>& frame : framesOf(spriteFile)) {
    const size_t width = frame.front().size();
    for (size_t top = 0; top + frame.size() <= rows.size(); ++top) {
      for (size_t left = 0; left < screenWidth; ++left) {
        bool same = true;
        for (size_t r = 0; r < frame.size() && same; ++r) {
          same = padded(rows[top + r], left + width).compare(left, width, frame[r]) == 0;
        }
        if (same) {
          return true;
        }
      }
    }
  }
  return false;
}

std::string commandLine(const std::string& command, const std::vector<std::string>& environment) {
  std::string line = "env";
  for (const std::string& word : environment) {
    line += " " + shellQuote(word);
  }
  return line + " " + shellQuote(command);
}

Session::Session() : statusFile_(makeTempDir("quazor-status") + "/status") {}

void Session::start(const std::string& commandLine, const std::string& dir) {
  // The trap runs a command rather than ignoring the interrupt, so the game still starts
  // with it at its default and curses installs its handler, while the shell outlives
  // CTRL + C to write the status.
  tmux_.start("/bin/sh -c " + shellQuote("trap : INT; " + commandLine + "; echo $? > " + shellQuote(statusFile_)), dir);
}

bool Session::waitForTitle(const std::string& spriteFile) {
  return tmux_.waitFor(kTitlePrompt, kWait) &&
         tmux_.waitUntil([&](const std::string&) { return pictureShown(spriteFile, tmux_.rows()); }, kWait);
}

int Session::programPid() {
  const std::string shell = tmux_.format("#{pane_pid}");
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    // /proc/PID/stat: pid (name) state ppid ...; the name may hold blanks and parentheses.
    const std::string stat = readFile(entry.path().string() + "/stat");
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) {
      continue;
    }
    std::istringstream rest(stat.substr(close + 1));
    std::string state, parent;
    rest >> state >> parent;
    if (parent == shell) {
      return std::atoi(entry.path().filename().c_str());
    }
  }
  return 0;
}

int Session::interrupt() {
  tmux_.keys({"C-c"});
  std::string status;
  tmux_.waitUntil([&](const std::string&) { return !(status = readFile(statusFile_)).empty(); }, kWait);
  return status.empty() ? -1 : std::atoi(status.c_str());
}

}  // namespace installed
