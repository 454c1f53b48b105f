// The game program of the build answers its arguments itself, as the installed command
// does: --help and --version print and end, a wrong argument gets one line and status 2,
// and none of them starts curses, opens the log or reads the pictures, whatever the
// terminal (here none at all, output to files, TERM unset).

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "Command.h"
#include "Tmux.h"

namespace {

struct Case {
  const char* name;
  std::vector<std::string> arguments;
  int status;
  const char* out;  // the first line of standard output, or all of it when it ends with a line feed
  const char* err;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class ProgramArguments : public testing::TestWithParam<Case> {};

TEST_P(ProgramArguments, AreAnsweredFromTheBuildWithoutAGame) {
  const Case& c = GetParam();
  // A folder with the pictures, as the source tree has them: nothing may be written there.
  const std::string dir = e2e::makeGameDir();
  const std::vector<std::string> before = e2e::linesOf(command::run("ls -A " + e2e::shellQuote(dir)).out);
  std::string line = "cd " + e2e::shellQuote(dir) + " && env -u TERM " + e2e::shellQuote(e2e::quazorBinary());
  for (const std::string& argument : c.arguments) {
    line += " " + e2e::shellQuote(argument);
  }
  const command::Result result = command::run(line);
  EXPECT_EQ(result.status, c.status);
  const std::string out = c.out;
  if (!out.empty() && out.back() == '\n') {
    EXPECT_EQ(result.out, out);
  } else {
    EXPECT_EQ(result.out.substr(0, result.out.find('\n')), out);
  }
  EXPECT_EQ(result.err, c.err);
  // The help fits a terminal of 24 rows and 80 columns.
  const std::vector<std::string> lines = e2e::linesOf(result.out);
  EXPECT_LE(lines.size(), 24U) << result.out;
  for (const std::string& text : lines) {
    EXPECT_LE(text.size(), 80U) << text;
  }
  EXPECT_EQ(result.out.find('\033'), std::string::npos) << "escape codes on standard output";
  EXPECT_EQ(e2e::linesOf(command::run("ls -A " + e2e::shellQuote(dir)).out), before) << "the program wrote a file";
}

const std::string kVersion = std::string("quazor ") + QUAZOR_VERSION + "\n";

INSTANTIATE_TEST_SUITE_P(
    Build, ProgramArguments,
    testing::Values(
        Case{"help", {"--help"}, 0, "Usage: quazor [--host | --join | --watch | --help | --version]", ""},
        Case{"short help", {"-h"}, 0, "Usage: quazor [--host | --join | --watch | --help | --version]", ""},
        Case{"version", {"--version"}, 0, kVersion.c_str(), ""},
        Case{"version then host", {"--version", "--host"}, 0, kVersion.c_str(), ""},
        Case{"a bad option", {"--bogus"}, 2, "", "quazor: unknown argument '--bogus'; see quazor --help\n"},
        Case{"help and a bad option", {"--help", "-x"}, 2, "", "quazor: unknown argument '-x'; see quazor --help\n"},
        Case{"host with more", {"--host", "--join"}, 2, "",
             "quazor: --host takes no other argument; see quazor --help\n"},
        Case{"join without a terminal", {"--join"}, 1, "", "quazor: --join needs a terminal\n"},
        Case{"host without a terminal", {"--host"}, 1, "", "quazor: --host needs a terminal\n"}),
    [](const testing::TestParamInfo<Case>& info) {
      std::string name;
      for (const char* c = info.param.name; *c != '\0'; ++c) {
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
      }
      return name;
    });

}  // namespace
