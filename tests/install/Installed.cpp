/*
 * Supports tests that install the project under a prefix and check the result: its files, its
 * manual page, the game run in a tmux pane, and outside programs built against the engine. Build
 * settings arrive as compile-time macros, and the work goes largely through shell commands, so
 * paths are quoted before they join one. A Session starts a command, reads and types into its
 * screen, and learns the exit status from a file that the wrapping shell writes, so it must be
 * started before anything waits on it. Failures come back as values such as an empty string, false
 * or -1, which callers have to test.
 */
#include "Installed.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>

namespace installed {

const std::vector<std::string> kSprites = {"spr-bike-white.txt", "spr-bike-blue.txt",   "spr-bike-green.txt",
                                           "spr-bike-red.txt",   "spr-bike-yellow.txt", "spr-quazor.txt"};

std::string buildDir() { return QUAZOR_BUILD_DIR; }
std::string buildType() { return QUAZOR_BUILD_TYPE; }
std::string cmakeCommand() { return QUAZOR_CMAKE; }
std::string cpackCommand() { return QUAZOR_CPACK; }
std::string projectVersion() { return QUAZOR_VERSION; }
std::string cxxCompiler() { return QUAZOR_CXX; }
std::string generator() { return QUAZOR_GENERATOR; }
std::string engineFlags() { return QUAZOR_ENGINE_FLAGS; }
// Relative to an install prefix; engineLibDir() joins the two. It is filled during static
// initialization, so initializers in other source files can't count on it being set.
const std::string kEngineLibDir = QUAZOR_ENGINE_LIBDIR;

bool installInto(const std::string& prefix) {
  const Result result = run(shellQuote(cmakeCommand()) + " --install " + shellQuote(buildDir()) + " --prefix " +
                            shellQuote(prefix));
  if (result.status != 0) {
    std::cerr << "cmake --install failed with status " << result.status << ":\n" << result.out << result.err;
    return false;
  }
  return true;
}

std::string installScratch() {
  const std::string prefix = makeTempDir("quazor-prefix");
  // The install runs only if the folder was made, and a failure of either gives an empty string,
  // so callers need one test.
  return !prefix.empty() && installInto(prefix) ? prefix : std::string();
}

std::string linkTarget(const std::string& path) {
  std::error_code error;
  // Gives the target as the link stores it, without following it further. A path that is missing
  // or is no link sets the error and yields an empty string.
  const std::filesystem::path target = std::filesystem::read_symlink(path, error);
  return error ? std::string() : target.string();
}

std::vector<std::string> entries(const std::string& dir) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
    names.push_back(entry.path().filename().string());
  }
  // Directory iteration has no defined order, so sorting is what lets callers compare the result
  // with a fixed list. A folder that can't be opened gives an empty list.
  std::sort(names.begin(), names.end());
  return names;
}

namespace {

// The frames of a sprite file: a header of frames, width, height and colour, then each
// frame's rows followed by "end".
std::vector<std::vector<std::string>> framesOf(const std::string& spriteFile) {
  std::vector<std::string> lines = linesOf(readFile(spriteFile));
  // A carriage return left at a row's end would count towards the frame's width and keep it from
  // matching the screen.
  for (std::string& line : lines) {
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    }
  }
  std::vector<std::vector<std::string>> frames;
  if (lines.size() < 4 || lines[2].rfind("height ", 0) != 0) {
    return frames;
  }
  // The 7 skips "height ". Text that is no number gives 0, and the loop below then yields no
  // frames instead of stepping through empty ones.
  const size_t height = static_cast<size_t>(std::atoi(lines[2].c_str() + 7));
  for (size_t next = 4; height > 0 && next + height <= lines.size(); next += height + 1) {
    frames.emplace_back(lines.begin() + static_cast<long>(next), lines.begin() + static_cast<long>(next + height));
  }
  return frames;
}

std::string padded(const std::string& row, size_t width) {
  // Never shortens, so a row padded to left + width can be compared from left on without running
  // past its end.
  return row.size() >= width ? row : row + std::string(width - row.size(), ' ');
}

}  // namespace

// Collects the first column of the first README table whose header starts with "| Key |", in table
// order. The first line after it that doesn't start with a bar ends the table.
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
    // For "| Space | jump |" the second bar is at 8, so seven characters from 1 on give " Space ",
    // which the next two steps trim to "Space".
    std::string cell = line.substr(1, end == std::string::npos ? std::string::npos : end - 1);
    // In a cell of blanks nothing is found, so this erases all of it; the next line then adds 1 to
    // npos, which wraps to 0, and the cell stays empty.
    cell.erase(0, cell.find_first_not_of(' '));
    cell.erase(cell.find_last_not_of(' ') + 1);
    // The row under the header is the table's rule.
    if (!cell.empty() && cell.find_first_not_of("-:") != std::string::npos &&
        std::find(keys.begin(), keys.end(), cell) == keys.end()) {
      // A key that stands in several rows is kept once, at its first place.
      keys.push_back(cell);
    }
  }
  return keys;
}

namespace {

// Appends words to text, with one blank between words.
void appendWords(std::string& text, const std::string& words) {
  // Reading by words also folds runs of blanks and drops those at the ends, so source lines join
  // the same way however they are spaced.
  std::istringstream in(words);
  for (std::string word; in >> word;) {
    text += (text.empty() ? "" : " ") + word;
  }
}

// Text with the escapes a page uses undone: fonts (\fB, \fI, \fR, \fP) dropped, \- a
// hyphen, \& nothing, \e a backslash.
std::string unescape(const std::string& text) {
  std::string plain;
  for (size_t i = 0; i < text.size(); ++i) {
    // A backslash that ends the text has nothing to escape and is kept as it is.
    if (text[i] != '\\' || i + 1 == text.size()) {
      plain += text[i];
      continue;
    }
    const char next = text[++i];
    if (next == 'f' && i + 1 < text.size()) {
      // Skips the font letter as well, so "\fBq\fR" becomes "q".
      ++i;
    } else if (next == '-') {
      plain += '-';
    } else if (next == 'e') {
      plain += '\\';
    } else if (next != '&') {
      // Any other escape loses its backslash and keeps its character.
      plain += next;
    }
  }
  return plain;
}

// The words of a macro's arguments, "quoted" ones kept whole.
std::vector<std::string> arguments(const std::string& text) {
  std::vector<std::string> words;
  for (size_t i = 0; i < text.size();) {
    if (text[i] == ' ') {
      ++i;
    } else if (text[i] == '"') {
      // A quote opens an argument only where a word starts; inside a word it is an ordinary
      // character. Without a closing quote the argument runs to the end of the line.
      const size_t close = text.find('"', i + 1);
      words.push_back(text.substr(i + 1, close == std::string::npos ? std::string::npos : close - i - 1));
      i = close == std::string::npos ? text.size() : close + 1;
    } else {
      const size_t blank = text.find(' ', i);
      words.push_back(text.substr(i, blank == std::string::npos ? std::string::npos : blank - i));
      i = blank == std::string::npos ? text.size() : blank;
    }
  }
  return words;
}

// A source line as the text it shows: font macros (.B, .BR, ...) give their arguments,
// those of one font with blanks between, those of alternating fonts run together; other
// requests and macros show nothing.
std::string shownText(const std::string& line) {
  if (line.empty() || line[0] != '.') {
    return unescape(line);
  }
  const size_t blank = line.find(' ');
  // The name lies between the dot and the first blank: in ".BR quazor (6)" it is "BR", and the
  // arguments "quazor" and "(6)" are shown as "quazor(6)".
  const std::string name = line.substr(1, blank == std::string::npos ? std::string::npos : blank - 1);
  const std::vector<std::string> words = arguments(blank == std::string::npos ? "" : line.substr(blank + 1));
  std::string shown;
  if (name == "B" || name == "I" || name == "R") {
    for (const std::string& word : words) {
      shown += (shown.empty() ? "" : " ") + word;
    }
  } else if (name.size() == 2 && std::string("BIR").find(name[0]) != std::string::npos &&
             std::string("BIR").find(name[1]) != std::string::npos) {
    for (const std::string& word : words) {
      shown += word;
    }
  }
  // Escapes are undone only after the arguments are split, so a character they produce can't act
  // as a separator or a quote.
  return unescape(shown);
}

}  // namespace

std::vector<ManEntry> ManPage::entries(const std::string& heading) const {
  // Looks up with find so that asking for an unknown heading gives an empty list and leaves the
  // page unchanged.
  const auto found = tagged.find(heading);
  return found == tagged.end() ? std::vector<ManEntry>() : found->second;
}

std::optional<ManEntry> ManPage::entry(const std::string& heading, const std::string& tag) const {
  // The first entry with the tag wins if several share it.
  for (const ManEntry& e : entries(heading)) {
    if (e.tag == tag) {
      return e;
    }
  }
  return std::nullopt;
}

// Reads the page twice: as man renders it, for the headings and the lines under them, and from its
// source, for the tagged entries, whose borders the rendered text no longer marks. The result of
// the man run is kept in the page for callers to check.
ManPage readManPage(const std::string& path) {
  ManPage page;
  // A fixed width keeps line breaks the same on any terminal, and cat as the pager keeps man from
  // waiting for a key.
  page.man = run("MANWIDTH=80 MANPAGER=cat man --warnings -l " + shellQuote(path));
  std::string section;
  // Headings start in the first column; so do the page's header and footer lines, which
  // name the page as the header's first word does, such as QUAZOR(6).
  const std::vector<std::string> shown = linesOf(page.man.out);
  const std::string name = shown.empty() ? std::string() : shown.front().substr(0, shown.front().find(' '));
  for (const std::string& line : shown) {
    if (!line.empty() && line[0] != ' ' && (name.empty() || line.find(name) == std::string::npos)) {
      page.headings.push_back(line);
      section = line;
    } else if (!section.empty()) {
      // Lines before the first heading belong to no section and are dropped.
      page.sections[section].push_back(line);
    }
  }

  const bool gzipped = path.size() > 3 && path.compare(path.size() - 3, 3, ".gz") == 0;
  const std::string source = gzipped ? run("gzip -dc " + shellQuote(path)).out : readFile(path);
  section.clear();
  ManEntry* entry = nullptr;
  bool tagNext = false;
  for (const std::string& line : linesOf(source)) {
    if (line.rfind(".SH ", 0) == 0) {
      const std::vector<std::string> words = arguments(line.substr(4));
      section.clear();
      // Joins the arguments, so a heading of several words gets the same key with or without
      // quotes in the source.
      for (const std::string& word : words) {
        section += (section.empty() ? "" : " ") + word;
      }
      entry = nullptr;
      tagNext = false;
    } else if (line.rfind(".TP", 0) == 0) {
      page.tagged[section].push_back({});
      // The pointer leads into a vector that the next push_back may move, so it is taken anew
      // after each one.
      entry = &page.tagged[section].back();
      tagNext = true;
    } else if (line.rfind(".PP", 0) == 0 || line.rfind(".P ", 0) == 0 || line == ".P" || line.rfind(".LP", 0) == 0) {
      // A new paragraph ends the entry; text after it is ignored until the next .TP.
      entry = nullptr;
    } else if (entry != nullptr && tagNext) {
      // Only the line right after .TP is the tag; later ones add to the entry's text.
      entry->tag = shownText(line);
      tagNext = false;
    } else if (entry != nullptr) {
      appendWords(entry->text, shownText(line));
    }
  }
  return page;
}

// Maps each path in the page's FILES section to where this test's install or run should have put
// it, and returns those not found as "tag (path)". A page without such entries gives an empty list
// too.
std::vector<std::string> missingFiles(const ManPage& page, const std::string& prefix, const std::string& home,
                                      const std::string& stateHome, const std::string& configHome,
                                      const std::string& root) {
  std::vector<std::string> missing;
  for (const ManEntry& file : page.entries("FILES")) {
    static const std::string kStateHome = "$XDG_STATE_HOME";
    static const std::string kConfigHome = "$XDG_CONFIG_HOME";
    std::string path = file.tag;
    // The slash is part of the test, so a longer variable name with the same start doesn't match.
    // With stateHome "/t/s", "$XDG_STATE_HOME/a" becomes "/t/s/a".
    if (path.rfind(kStateHome + "/", 0) == 0) {
      path = stateHome + path.substr(kStateHome.size());
    } else if (path.rfind(kConfigHome + "/", 0) == 0) {
      path = configHome + path.substr(kConfigHome.size());
    } else if (path.rfind('/', 0) == 0) {
      path = root + path;
    } else if (path.rfind("~/", 0) == 0) {
      // Drops only the tilde; the slash after it joins the rest to home.
      path = home + path.substr(1);
    } else {
      path = prefix + "/" + path;
    }
    std::error_code error;
    // A tag ending in a slash promises a folder, so a plain file of that name counts as missing.
    // The path can't be empty here, as the last branch above adds at least a slash.
    const bool folder = path.back() == '/';
    if (folder ? !std::filesystem::is_directory(path, error) : !std::filesystem::exists(path, error)) {
      missing.push_back(file.tag + " (" + path + ")");
    }
  }
  return missing;
}

bool logMovedOn(const std::string& folder) {
  std::error_code error;
  // On failure file_size returns the largest value, which is above 0, so the error has to be
  // tested as well, and after the call.
  return std::filesystem::exists(folder + "/brimstack.log.1", error) &&
         std::filesystem::file_size(folder + "/brimstack.log", error) > 0 && !error;
}

// Looks for any one frame of the sprite at any place on the screen, blanks included. A file that
// gives no frames is never shown.
bool pictureShown(const std::string& spriteFile, const std::vector<std::string>& rows) {
  size_t screenWidth = 0;
  for (const std::string& row : rows) {
    screenWidth = std::max(screenWidth, row.size());
  }
  for (const std::vector<std::string>& frame : framesOf(spriteFile)) {
    const size_t width = frame.front().size();
    // Adding to top, rather than subtracting from the row count, keeps the unsigned sum right when
    // the frame is taller than the screen.
    for (size_t top = 0; top + frame.size() <= rows.size(); ++top) {
      for (size_t left = 0; left < screenWidth; ++left) {
        bool same = true;
        for (size_t r = 0; r < frame.size() && same; ++r) {
          // Screen rows may be shorter than the frame reaches, so missing characters count as
          // blanks. With left 3 and width 5 the row is padded to 8 and characters 3 to 7 are
          // compared.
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
  // The command is quoted as one word, so it has to be a program's name or path without arguments.
  return line + " " + shellQuote(command);
}

Session::Session(int columns, int rows)
    : tmux_(columns, rows), statusFile_(makeTempDir("quazor-status") + "/status") {}

// The command line goes into the script as it is and must already be quoted for a shell, as
// commandLine() leaves it. The script is then quoted once more as the single argument of -c. Since
// echo follows after a semicolon, the status is written whether the program succeeds or not.
void Session::start(const std::string& commandLine, const std::string& dir) {
  // The trap runs a command rather than ignoring the interrupt, so the game still starts
  // with it at its default and curses installs its handler, while the shell outlives
  // CTRL + C to write the status.
  tmux_.start("/bin/sh -c " + shellQuote("trap : INT; " + commandLine + "; echo $? > " + shellQuote(statusFile_)), dir);
}

bool Session::waitForTitle(const std::string& spriteFile) {
  // The prompt is awaited first; the picture is then looked for anew at each poll, as it may be
  // drawn later or change frames.
  return tmux_.waitFor(kTitlePrompt, kWait) &&
         tmux_.waitUntil([&](const std::string&) { return pictureShown(spriteFile, tmux_.rows()); }, kWait);
}

// Finds the program as a child of the pane's process, since the pane's own pid belongs to the
// shell around it. Returns 0 if there is no such child.
int Session::programPid() {
  const std::string shell = tmux_.format("#{pane_pid}");
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    // /proc/PID/stat: pid (name) state ppid ...; the name may hold blanks and parentheses.
    const std::string stat = readFile(entry.path().string() + "/stat");
    // Searching from the end finds the parenthesis that closes the name: "42 (a) b) S 7" leaves "
    // S 7", so the parent is 7.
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
  // A pid of 0 must not reach kill, which would then signal the test's own process group.
  if (pid <= 0 || kill(pid, number) != 0) {
    return -1;
  }
  // For a program that the signal kills, the shell reports 128 plus its number, such as 143 for
  // 15.
  return waitForStatus();
}

bool Session::playUntil(const std::function<bool()>& done, int milliseconds) {
  // The screens that wait for space: the title, the menu and game over.
  // Space again only once the last one has had time to change the screen: a second
  // one would end the match that the first started.
  const std::vector<std::string> prompts = {kTitlePrompt, "press SPACE to play", "press SPACE to continue"};
  // Starting a second in the past lets the first prompt be answered at once.
  auto pressed = std::chrono::steady_clock::now() - std::chrono::seconds(1);
  return tmux_.waitUntil(
      [&](const std::string& screen) {
        // Tested before the prompts, so no key is sent once the wanted state is reached.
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

// Each key is sent only after the screen shows what the step before should bring, so none arrives
// too early. A text that doesn't come in time gives -1 and leaves the program running.
int Session::keepAChoice() {
  if (!tmux_.waitFor(kTitlePrompt, kWait)) {
    return -1;
  }
  tmux_.keys({"Space"});
  if (!tmux_.waitFor("press SPACE to play", kWait)) {
    return -1;
  }
  tmux_.keys({"Up"});
  if (!tmux_.waitFor("51", kWait)) {
    return -1;
  }
  tmux_.keys({"q"});
  return waitForStatus();
}

int Session::waitForStatus() {
  std::string status;
  // The shell creates the file empty before echo writes to it, so the wait is for content, not for
  // the file.
  tmux_.waitUntil([&](const std::string&) { return !(status = readFile(statusFile_)).empty(); }, kWait);
  // Exit statuses run from 0 to 255, so -1 can't be mistaken for one.
  return status.empty() ? -1 : std::atoi(status.c_str());
}

const std::string kOutside = e2e::sourceDir() + "/tests/fixtures/outside";

std::string engineLibDir(const std::string& prefix) { return prefix + "/" + kEngineLibDir; }

std::string cmakeBuild(const std::string& source, const std::string& prefix,
                       const std::vector<std::string>& definitions) {
  // A new folder for each call keeps one configuration's cache from reaching the next.
  const std::string build = makeTempDir("quazor-outside-build");
  // With the package registry off, find_package can't pick up a build tree registered by the user
  // in place of the installed prefix.
  std::string configure = shellQuote(cmakeCommand()) + " -S " + shellQuote(source) + " -B " +
                          shellQuote(build) + " -G " + shellQuote(generator()) +
                          " -DCMAKE_PREFIX_PATH=" + shellQuote(prefix) +
                          " -DCMAKE_CXX_COMPILER=" + shellQuote(cxxCompiler()) +
                          " -DCMAKE_CXX_FLAGS=" + shellQuote(engineFlags()) +
                          " -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF";
  for (const std::string& definition : definitions) {
    configure += " " + shellQuote("-D" + definition);
  }
  const Result configured = run(configure);
  if (configured.status != 0) {
    // Records the failure without ending the test, so callers must stop on the empty string.
    ADD_FAILURE() << "configuring " << source << " failed:\n" << configured.out << configured.err;
    return std::string();
  }
  const Result built = run(shellQuote(cmakeCommand()) + " --build " + shellQuote(build));
  if (built.status != 0) {
    ADD_FAILURE() << "building " << source << " failed:\n" << built.out << built.err;
    return std::string();
  }
  return build;
}

// Only composes the line; the caller runs it in a shell, which expands the $(...). An assignment
// before a command doesn't reach a substitution in its arguments, so pkg-config gets its own. The
// libraries come after the source because linkers may resolve symbols from left to right.
std::string pkgConfigLine(const std::string& prefix, const std::string& options, const std::string& output) {
  return "PKG_CONFIG_PATH=" + shellQuote(engineLibDir(prefix) + "/pkgconfig") + " " +
         shellQuote(cxxCompiler()) + " -std=c++17 -Wall -Wextra " + engineFlags() + " " +
         options + " " + shellQuote(kOutside + "/main.cpp") + " $(PKG_CONFIG_PATH=" +
         shellQuote(engineLibDir(prefix) + "/pkgconfig") + " pkg-config --cflags --libs brimstack) -o " +
         shellQuote(output);
}

std::vector<std::string> runAndReadLog(const std::string& program) {
  // A new working folder means the log read below can only come from this run. A relative path to
  // the program would no longer resolve from there.
  const std::string dir = makeTempDir("quazor-outside-cwd");
  const Result result = run("cd " + shellQuote(dir) + " && env -u TERM " + shellQuote(program));
  // These checks don't stop the function, so the log is still read and returned after a failure.
  EXPECT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_EQ(result.out + result.err, "");
  return linesOf(readFile(dir + "/brimstack.log"));
}

bool hasLine(const std::vector<std::string>& lines, const std::string& text) {
  for (const std::string& line : lines) {
    // Matches text anywhere in a line, so callers can leave out parts that vary.
    if (line.find(text) != std::string::npos) {
      return true;
    }
  }
  return false;
}

}  // namespace installed
