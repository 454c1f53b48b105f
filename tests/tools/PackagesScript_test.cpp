// tools/packages.sh installs the missing packages of the README's lists: as root with
// apt-get, otherwise through sudo, which must never be left to ask for a password where
// there is no terminal; both lists, or with "play" only the first. Each case runs the
// script from the source tree against a README of its own, with standard input that is
// not a terminal and a PATH of stub commands (tests/fixtures/package-stubs) that record
// what would have run.

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Scripts.h"

namespace {

// The real commands the script needs besides the stubbed ones.
const char* const kRealCommands[] = {"dirname", "env", "grep", "head", "sed", "true"};

struct Case {
  const char* name;
  const char* uid;
  const char* sudo;  // "none" for no sudo on PATH, else the stub's STUB_SUDO
  const char* installed;
  bool aptFails;
  int status;
  std::vector<std::string> calls;  // apt-get's and sudo's, in order
  std::vector<std::string> out;
  std::vector<std::string> err;
};

// The name alone, in the test's name and its report.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

const char kUpdateAsRoot[] = "apt-get update -qq (uid 0, DEBIAN_FRONTEND=noninteractive)";
const char kInstallAsRoot[] = "apt-get install -y -qq tmux gdb (uid 0, DEBIAN_FRONTEND=noninteractive)";
const char kInstalling[] = "installing the missing packages of README.md: tmux gdb";

const Case kCases[] = {
    {"NothingMissing", "1000", "none", "g++ tmux gdb", false, 0, {}, {}, {}},
    {"RootRunsAptGetItself", "0", "none", "g++", false, 0, {kUpdateAsRoot, kInstallAsRoot}, {kInstalling}, {}},
    // No terminal: sudo is never given the chance to ask for a password.
    {"SudoWithoutPasswordUsesSudoN",
     "1000",
     "nopasswd",
     "g++",
     false,
     0,
     {"sudo -n true", "sudo -n env DEBIAN_FRONTEND=noninteractive apt-get update -qq", kUpdateAsRoot,
      "sudo -n env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq tmux gdb", kInstallAsRoot},
     {kInstalling},
     {}},
    {"SudoWantingPasswordIsNotAsked",
     "1000",
     "password",
     "g++",
     false,
     1,
     {"sudo -n true"},
     {},
     {"tools/packages.sh: cannot install tmux gdb: sudo needs a password and there is no terminal to ask on"}},
    {"NeitherRootNorSudo",
     "1000",
     "none",
     "g++",
     false,
     1,
     {},
     {},
     {"tools/packages.sh: cannot install tmux gdb: not root and no sudo; install them by hand (README.md, Packages)"}},
    {"AptGetFails",
     "0",
     "none",
     "g++",
     true,
     1,
     {kUpdateAsRoot},
     {kInstalling},
     {"E: Unable to locate package", "tools/packages.sh: apt-get could not install tmux gdb"}},
};

// Runs tools/packages.sh with the arguments, against a README of the given text, as the
// user that uid and sudo describe, with the packages installed already; calls receives
// what apt-get and sudo were asked to do.
scripts::Result runPackages(const std::string& readmeText, const std::string& arguments, const char* uid,
                            const char* sudo, const char* installed, bool aptFails, std::vector<std::string>& calls) {
  namespace fs = std::filesystem;
  const std::string dir = scripts::makeTempDir("quazor-packages");
  EXPECT_FALSE(dir.empty());
  const std::string project = dir + "/project";
  const std::string bin = dir + "/bin";
  fs::create_directories(project + "/tools");
  fs::create_directories(bin);
  fs::copy_file(scripts::sourcePath("tools/packages.sh"), project + "/tools/packages.sh");
  std::ofstream(project + "/README.md") << readmeText;
  std::vector<std::string> stubs = {"apt-get", "dpkg-query", "id"};
  if (std::string(sudo) != "none") {
    stubs.push_back("sudo");
  }
  for (const std::string& stub : stubs) {
    fs::create_symlink(scripts::sourcePath("tests/fixtures/package-stubs/" + stub), bin + "/" + stub);
  }
  for (const char* command : kRealCommands) {
    const std::string real = scripts::whichCommand(command);
    EXPECT_FALSE(real.empty()) << command;
    fs::create_symlink(real, bin + "/" + command);
  }
  const std::string bash = scripts::whichCommand("bash");
  EXPECT_FALSE(bash.empty());

  const std::string log = dir + "/calls";
  std::string line = "env -i PATH=" + scripts::shellQuote(bin) + " STUB_LOG=" + scripts::shellQuote(log) +
                     " STUB_UID=" + uid + " STUB_SUDO=" + sudo + " STUB_INSTALLED=" + scripts::shellQuote(installed);
  if (aptFails) {
    line += " STUB_APT_FAILS=1";
  }
  // Started from another folder: the script finds the project from its own path.
  const scripts::Result result = scripts::run("cd / && " + line + " " + scripts::shellQuote(bash) + " " +
                                              scripts::shellQuote(project + "/tools/packages.sh") + arguments);
  calls = scripts::linesOf(scripts::readFile(log));
  return result;
}

class PackagesScript : public ::testing::TestWithParam<Case> {};

TEST_P(PackagesScript, InstallsWhatIsMissing) {
  const Case& c = GetParam();
  std::vector<std::string> calls;
  const scripts::Result result =
      runPackages("# A game\n\n## Packages\n\n    sudo apt-get install -y g++ tmux gdb\n\nMore text.\n", "", c.uid,
                  c.sudo, c.installed, c.aptFails, calls);

  EXPECT_EQ(result.status, c.status) << result.out << result.err;
  EXPECT_EQ(calls, c.calls);
  EXPECT_EQ(scripts::linesOf(result.out), c.out);
  EXPECT_EQ(scripts::linesOf(result.err), c.err);
}

// The README's two lists, to build and play and what testing and packaging add, each on
// an install line that works with sudo and as root without it.
TEST(PackagesScriptLists, PlayInstallsTheFirstListAndNoArgumentBoth) {
  const std::string readme =
      "# A game\n\n## Packages\n\nTo play:\n\n    $(command -v sudo) apt-get install -y g++ cmake\n\n"
      "To test:\n\n    $(command -v sudo) apt-get install -y tmux gdb\n\nMore text.\n";
  struct ListCase {
    const char* arguments;
    int status;
    std::vector<std::string> calls;
    std::vector<std::string> err;
  };
  const ListCase cases[] = {
      {"", 0, {kUpdateAsRoot, "apt-get install -y -qq cmake tmux gdb (uid 0, DEBIAN_FRONTEND=noninteractive)"}, {}},
      {" play", 0, {kUpdateAsRoot, "apt-get install -y -qq cmake (uid 0, DEBIAN_FRONTEND=noninteractive)"}, {}},
      {" everything", 2, {}, {"usage: tools/packages.sh [play]"}},
  };
  for (const ListCase& c : cases) {
    SCOPED_TRACE(std::string("arguments:") + c.arguments);
    std::vector<std::string> calls;
    const scripts::Result result = runPackages(readme, c.arguments, "0", "none", "g++", false, calls);
    EXPECT_EQ(result.status, c.status) << result.out << result.err;
    EXPECT_EQ(calls, c.calls);
    EXPECT_EQ(scripts::linesOf(result.err), c.err);
  }
}

INSTANTIATE_TEST_SUITE_P(Users, PackagesScript, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
