#include "Installed.h"

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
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

std::vector<std::string> readmeKeys() {
  std::vector<std::string> keys;
  bool inTable = false;
  for (const std::string& line : linesOf(readFile(e2e::sourceDir() + "/README.md"))) {
    if (!inTable) {
      inTable = line.rfind("| Key |", 0) == 0;
      continue;
    }
    if (line.rfind("|", 0) != 0) {
      break;
    }
    const size_t end = line.find('|', 1);
    std::string cell = line.substr(1, end == std::string::npos ? std::string::npos : end - 1);
    cell.erase(0, cell.find_first_not_of(' '));
    cell.erase(cell.find_last_not_of(' ') + 1);
    // The row under the header is the table's rule.
    if (!cell.empty() && cell.find_first_not_of("-:") != std::string::npos &&
        std::find(keys.begin(), keys.end(), cell) == keys.end()) {
      keys.push_back(cell);
    }
  }
  return keys;
}

namespace {

constexpr size_t kTagIndent = 7;
constexpr size_t kTextIndent = 14;

// npos for a blank line.
size_t indentOf(const std::string& line) { return line.find_first_not_of(' '); }

// Appends words to text, with one blank between words.
void appendWords(std::string& text, const std::string& words) {
  std::istringstream in(words);
  for (std::string word; in >> word;) {
    text += (text.empty() ? "" : " ") + word;
  }
}

}  // namespace

namespace {

// Where an entry's tag ends on its line at the tag indent, by how man lays out a tagged
// paragraph: a tag narrower than the text indent shares its line with the start of its
// text, at the text indent; a wider one has the line to itself, its text below. So the
// tag ends before two blanks or more, or, for a tag of six characters, before the one
// blank left ahead of the text indent.
size_t tagEnd(const std::string& line) {
  const size_t gap = line.find("  ", kTagIndent);
  if (gap != std::string::npos && gap < kTextIndent) {
    return gap;
  }
  const size_t six = kTextIndent - 1 - kTagIndent;
  const bool oneWordOfSix = line.size() > kTextIndent && line[kTextIndent - 1] == ' ' &&
                            line.substr(kTagIndent, six).find(' ') == std::string::npos;
  return oneWordOfSix ? kTextIndent - 1 : line.size();
}

}  // namespace

std::vector<ManEntry> ManPage::entries(const std::string& heading) const {
  std::vector<ManEntry> found;
  const auto section = sections.find(heading);
  if (section == sections.end()) {
    return found;
  }
  const std::vector<std::string>& lines = section->second;
  bool inEntry = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    const size_t indent = indentOf(line);
    // A tag stands at the tag indent after a blank line, with its text beside it or
    // below it at the text indent. A paragraph at the tag indent goes on at that indent.
    const bool afterBlank = i == 0 || indentOf(lines[i - 1]) == std::string::npos;
    const size_t end = indent == kTagIndent ? tagEnd(line) : std::string::npos;
    const bool textBeside = end < line.size() && line.find_first_not_of(' ', end) == kTextIndent;
    const bool textBelow = i + 1 < lines.size() && indentOf(lines[i + 1]) == kTextIndent;
    if (indent == kTagIndent && afterBlank && (textBeside || textBelow)) {
      found.push_back({line.substr(kTagIndent, end - kTagIndent), ""});
      if (textBeside) {
        appendWords(found.back().text, line.substr(kTextIndent));
      }
      inEntry = true;
    } else if (inEntry && indent != std::string::npos && indent >= kTextIndent) {
      appendWords(found.back().text, line);
    } else if (indent != std::string::npos) {
      inEntry = false;
    }
  }
  return found;
}

std::optional<ManEntry> ManPage::entry(const std::string& heading, const std::string& tag) const {
  for (const ManEntry& e : entries(heading)) {
    if (e.tag == tag) {
      return e;
    }
  }
  return std::nullopt;
}

ManPage readManPage(const std::string& path) {
  ManPage page;
  page.man = run("MANWIDTH=80 MANPAGER=cat man --warnings -l " + shellQuote(path));
  std::string section;
  for (const std::string& line : linesOf(page.man.out)) {
    // Headings start in the first column; so do the page's header and footer lines.
    if (!line.empty() && line[0] != ' ' && line.find("QUAZOR(6)") == std::string::npos) {
      page.headings.push_back(line);
      section = line;
    } else if (!section.empty()) {
      page.sections[section].push_back(line);
    }
  }
  return page;
}

std::vector<std::string> missingFiles(const ManPage& page, const std::string& prefix, const std::string& home,
                                      const std::string& stateHome) {
  std::vector<std::string> missing;
  for (const ManEntry& file : page.entries("FILES")) {
    static const std::string kStateHome = "$XDG_STATE_HOME";
    std::string path = file.tag;
    if (path.rfind(kStateHome + "/", 0) == 0) {
      path = stateHome + path.substr(kStateHome.size());
    } else if (path.rfind("~/", 0) == 0) {
      path = home + path.substr(1);
    } else {
      path = prefix + "/" + path;
    }
    std::error_code error;
    const bool folder = path.back() == '/';
    if (folder ? !std::filesystem::is_directory(path, error) : !std::filesystem::exists(path, error)) {
      missing.push_back(file.tag + " (" + path + ")");
    }
  }
  return missing;
}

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
  return waitForStatus();
}

int Session::signal(int number) {
  const int pid = programPid();
  if (pid <= 0 || kill(pid, number) != 0) {
    return -1;
  }
  return waitForStatus();
}

bool Session::playUntil(const std::function<bool()>& done, int milliseconds) {
  // The screens that wait for space: the title, the menu and game over.
  // Space again only once the last one has had time to change the screen: a second
  // one would end the match that the first started.
  const std::vector<std::string> prompts = {kTitlePrompt, "press SPACE to play", "press SPACE to continue"};
  auto pressed = std::chrono::steady_clock::now() - std::chrono::seconds(1);
  return tmux_.waitUntil(
      [&](const std::string& screen) {
        if (done()) {
          return true;
        }
        const auto now = std::chrono::steady_clock::now();
        for (const std::string& prompt : prompts) {
          if (screen.find(prompt) != std::string::npos && now - pressed > std::chrono::milliseconds(500)) {
            tmux_.keys({"Space"});
            pressed = now;
            break;
          }
        }
        return false;
      },
      milliseconds);
}

int Session::waitForStatus() {
  std::string status;
  tmux_.waitUntil([&](const std::string&) { return !(status = readFile(statusFile_)).empty(); }, kWait);
  return status.empty() ? -1 : std::atoi(status.c_str());
}

}  // namespace installed
