#ifndef QUAZOR_TESTS_INSTALLED_H
#define QUAZOR_TESTS_INSTALLED_H

// Helpers for the installation tests: installing the build into a scratch prefix,
// running shell commands with their output and status, and telling whether the title
// picture is on a screen.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Command.h"
#include "Tmux.h"

namespace installed {

using e2e::makeTempDir;
using e2e::shellQuote;

inline constexpr int kWait = 30000;  // generous: sanitizer builds on a busy machine step slowly
inline const std::string kTitlePrompt = "Press SPACE to start, CTRL + C to exit";

// The sprite files as the game loads them, and the files installations hold, relative
// to their prefix.
extern const std::vector<std::string> kSprites;
inline const std::string kProgram = "libexec/quazor/quazor";
inline const std::string kJoinProgram = "libexec/quazor/quazor-join";
inline const std::string kKeyProgram = "libexec/quazor/quazor-keys";
inline const std::string kSpriteDir = "share/quazor/sprites";
inline const std::string kReadme = "share/doc/quazor/README.md";
inline const std::string kDesktopEntry = "share/applications/org.example.quazor.desktop";
inline const std::string kIcon = "share/icons/hicolor/scalable/apps/quazor.svg";
inline const std::string kMetainfo = "share/metainfo/org.example.quazor.metainfo.xml";
// Only in an installation into a prefix (cmake --install).
inline const std::string kCommand = "bin/quazor";
inline const std::string kManPage = "share/man/man6/quazor.6";
inline const std::string kArcadeManPage = "share/man/man8/quazor-arcade.8";
inline const std::string kLicense = "share/doc/quazor/LICENSE";
// Only in the Debian package, below /usr.
inline const std::string kGamesCommand = "games/quazor";
inline const std::string kPackageManPage = "share/man/man6/quazor.6.gz";
inline const std::string kCopyright = "share/doc/quazor/copyright";
inline const std::string kChangelog = "share/doc/quazor/changelog.gz";
inline const std::string kLintianOverrides = "share/lintian/overrides/quazor";
// Only in the package quazor-arcade, below /usr.
inline const std::string kPackageArcadeManPage = "share/man/man8/quazor-arcade.8.gz";
// The engine, in every installation and in the package libbrimstack-dev.
inline const std::string kEngineIncludeDir = "include/brimstack";
extern const std::string kEngineLibDir;  // lib, or lib/<multiarch name> on Debian
inline const std::string kEngineDoc = "share/doc/libbrimstack-dev";

// The environment variables that the command and the game read (XDG_RUNTIME_DIR only
// for a hosted game and the terminals that join it).
inline const std::vector<std::string> kVariables = {"XDG_STATE_HOME", "XDG_CONFIG_HOME",     "HOME",           "TERM",
                                                    "NO_COLOR",       "BRIMSTACK_LOG_LIMIT", "XDG_RUNTIME_DIR"};

std::string buildDir();
// CMAKE_BUILD_TYPE of the build.
std::string buildType();
std::string cmakeCommand();
std::string cpackCommand();
std::string projectVersion();
// The C++ compiler and CMake generator of the build, and the flags a program linking
// the engine built here needs.
std::string cxxCompiler();
std::string generator();
std::string engineFlags();

using command::Result;
using command::run;

// Installs the build into a fresh scratch prefix; empty when that failed (the reason is
// in the test's log).
std::string installScratch();
// Installs the build into that prefix; false when that failed (the reason is in the
// test's log).
bool installInto(const std::string& prefix);

using command::readFile;
// The target of a symbolic link, empty when path is none.
std::string linkTarget(const std::string& path);
// The file names in a directory, sorted.
std::vector<std::string> entries(const std::string& dir);
using e2e::linesOf;

// The first column of the README's key table ("| Key | Where | What it does |"), each
// cell once, in the order of the table; empty when there is no such table.
std::vector<std::string> readmeKeys();

// One tagged paragraph (.TP) of a manual page section, as plain text: its tag line and
// the lines of its text, fonts and escapes undone.
struct ManEntry {
  std::string tag;
  std::string text;  // the words of its text, one blank apart
};

// A manual page, as man shows it and as its source says it.
struct ManPage {
  Result man;                         // man -l at 80 columns: status and output
  std::vector<std::string> headings;  // the section headings man shows, in order (not
                                      // the header and footer lines, which name the page)
  std::map<std::string, std::vector<std::string>> sections;  // the lines man shows below each
  // The tagged paragraphs of a section, from the source: where the rendered page has a
  // narrow tag on one line with its text, tag and text cannot be told apart from a
  // paragraph that starts with a short word.
  std::map<std::string, std::vector<ManEntry>> tagged;
  std::vector<ManEntry> entries(const std::string& heading) const;
  std::optional<ManEntry> entry(const std::string& heading, const std::string& tag) const;
};
// Reads the page at path (gzipped or not): with man -l, and its source.
ManPage readManPage(const std::string& path);

// The paths of the page's FILES entries that do not exist in an installation: a path
// that starts with $XDG_STATE_HOME, $XDG_CONFIG_HOME or ~ is looked up below stateHome,
// configHome or home, one that starts with '/' below root, any other below the prefix;
// one that ends with '/' must be a folder.
std::vector<std::string> missingFiles(const ManPage& page, const std::string& prefix, const std::string& home,
                                      const std::string& stateHome, const std::string& configHome,
                                      const std::string& root = "/");

// Whether a frame of the picture in spriteFile is on the screen, anywhere.
bool pictureShown(const std::string& spriteFile, const std::vector<std::string>& rows);

// Whether the game's log in folder has moved on to its second file and the new
// brimstack.log holds a line again. The game renames the full file to brimstack.log.1
// and then opens the new one: in between, the older file is there and the new one is
// missing or empty.
bool logMovedOn(const std::string& folder);

// The engine used from outside the tree: the small program of tests/fixtures/outside
// (kOutside), which logs kOutsideLine, the view of 80 x 24 centred on (150, 40).
extern const std::string kOutside;
inline const std::string kOutsideLine = "view corner at 110,28";
// The engine's library folder below a prefix.
std::string engineLibDir(const std::string& prefix);
// Configures and builds a CMake project against the prefix in a fresh build folder; the
// build folder, or empty when either step failed (the output is in the failure).
std::string cmakeBuild(const std::string& source, const std::string& prefix,
                       const std::vector<std::string>& definitions = {});
// The compiler line of the outside program (or, with options, a library of it) that
// pkg-config gives the engine's flags for, from the prefix's pkgconfig folder.
std::string pkgConfigLine(const std::string& prefix, const std::string& options, const std::string& output);
// Runs a program from a fresh, empty folder, without a terminal, expecting status 0 and
// no output; the lines of the log it left there.
std::vector<std::string> runAndReadLog(const std::string& program);
// Whether a line holds text.
bool hasLine(const std::vector<std::string>& lines, const std::string& text);

// The command line that starts an installed quazor from a folder with the given
// environment changes, for example {"HOME=/tmp/x", "-u", "XDG_STATE_HOME"}.
std::string commandLine(const std::string& command, const std::vector<std::string>& environment);

// An installed quazor started in tmux, at 80 x 24 unless told otherwise. A shell in front
// of it writes its exit status to a file: tmux can miss the end of a pane's process and
// never report it.
class Session {
 public:
  explicit Session(int columns = 80, int rows = 24);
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
  // Sends a signal to the program and waits for the exit status, -1 when none came.
  int signal(int number);
  // Waits for the exit status, -1 when none came.
  int waitForStatus();
  // From the title to the menu, the wall length one up, and q: the game ends and keeps
  // the choice in its settings file. The exit status, -1 when a screen never came.
  int keepAChoice();
  // Presses space on the title, menu and game-over screens until done() holds or the
  // time is up, so that match follows match; false when the time ran out.
  bool playUntil(const std::function<bool()>& done, int milliseconds);

 private:
  e2e::Tmux tmux_;
  std::string statusFile_;
};

}  // namespace installed

#endif
