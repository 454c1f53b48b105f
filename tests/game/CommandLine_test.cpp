#include "CommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Mode = CommandLine::Mode;

struct Accepted {
  std::vector<std::string> arguments;
  Mode mode;
  std::vector<std::string> values;
};

TEST(CommandLine, TheFirstArgumentDecidesOnceEveryArgumentIsKnown) {
  const Accepted cases[] = {
      {{}, Mode::PLAY, {}},
      {{"--help"}, Mode::HELP, {}},
      {{"-h"}, Mode::HELP, {}},
      {{"--help", "--version"}, Mode::HELP, {}},
      {{"--version", "--help"}, Mode::VERSION, {}},
      {{"--version", "--host"}, Mode::VERSION, {}},
      {{"--host"}, Mode::HOST, {}},
      {{"--join"}, Mode::JOIN, {}},
      {{"--watch"}, Mode::WATCH, {}},
      {{"--invite", "friend.pub"}, Mode::INVITE, {"friend.pub", ""}},
      {{"--invite", "friend.pub", "pal"}, Mode::INVITE, {"friend.pub", "pal"}},
      // The values are the program's to check, whatever they look like.
      {{"--invite", "--help", "-x"}, Mode::INVITE, {"--help", "-x"}},
      {{"--invites"}, Mode::INVITES, {}},
      {{"--uninvite", "pal"}, Mode::UNINVITE, {"pal"}},
      {{"--uninvite", "--bogus"}, Mode::UNINVITE, {"--bogus"}},
      {{"--guest", "/home/me/.local/state"}, Mode::GUEST, {"/home/me/.local/state"}},
      {{"--guest", "/state", "/run/user/1000"}, Mode::GUEST, {"/state", "/run/user/1000"}},
      {{"--sshd-config", "quazor"}, Mode::SSHD_CONFIG, {"quazor"}},
      {{"--sshd-config", "--help"}, Mode::SSHD_CONFIG, {"--help"}},
  };
  for (const Accepted& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    const CommandLine command = CommandLine::parse(c.arguments);
    ASSERT_TRUE(command.accepted()) << command.refusal();
    EXPECT_EQ(command.mode(), c.mode);
    EXPECT_EQ(command.values(), c.values);
  }
}

struct Refused {
  std::vector<std::string> arguments;
  std::string line;
};

TEST(CommandLine, RefusesWithTheLineThatNamesTheFault) {
  const std::string invite = "--invite takes a public key file and, optionally, a name; see quazor --help";
  const std::string uninvite = "--uninvite takes the name of an invited friend; see quazor --help";
  const std::string guest = "--guest is what an invited key runs over ssh; see quazor --invite";
  const std::string sshdConfig = "--sshd-config takes the name of the user that runs the arcade; see man quazor";
  const Refused cases[] = {
      {{"--bogus"}, "unknown argument '--bogus'; see quazor --help"},
      {{"-x"}, "unknown argument '-x'; see quazor --help"},
      {{"play"}, "unknown argument 'play'; see quazor --help"},
      {{""}, "unknown argument ''; see quazor --help"},
      // Every argument is looked at before the first one is acted on.
      {{"--help", "--bogus"}, "unknown argument '--bogus'; see quazor --help"},
      {{"--version", "-h", "--nope", "--worse"}, "unknown argument '--nope'; see quazor --help"},
      // Shown on one line, whatever it holds.
      {{"two\nlines\t\x7f"}, "unknown argument 'two?lines?" "?'; see quazor --help"},
      {{"--host", "--join"}, "--host takes no other argument; see quazor --help"},
      {{"--join", "--version"}, "--join takes no other argument; see quazor --help"},
      {{"--watch", "--host"}, "--watch takes no other argument; see quazor --help"},
      {{"--host", "--bogus"}, "unknown argument '--bogus'; see quazor --help"},
      // The options of inviting come first and alone.
      {{"--host", "--invites"}, "unknown argument '--invites'; see quazor --help"},
      {{"--invite"}, invite},
      {{"--invite", "a.pub", "pal", "more"}, invite},
      {{"--invites", "pal"}, "--invites takes no other argument; see quazor --help"},
      {{"--uninvite"}, uninvite},
      {{"--uninvite", "pal", "more"}, uninvite},
      {{"--guest"}, guest},
      {{"--guest", "relative/state"}, guest},
      {{"--guest", ""}, guest},
      {{"--guest", "/state", "relative/runtime"}, guest},
      {{"--guest", "/state", ""}, guest},
      {{"--guest", "/state", "/runtime", "/more"}, guest},
      {{"--sshd-config"}, sshdConfig},
      {{"--sshd-config", "quazor", "more"}, sshdConfig},
      {{"--host", "--sshd-config", "quazor"}, "unknown argument '--sshd-config'; see quazor --help"},
  };
  for (const Refused& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    const CommandLine command = CommandLine::parse(c.arguments);
    EXPECT_FALSE(command.accepted());
    EXPECT_EQ(command.refusal(), c.line);
  }
}

TEST(CommandLine, APlainWordHasOnlyItsCharactersAndAtMost64Bytes) {
  EXPECT_TRUE(plainWord("friend", kNameCharacters));
  EXPECT_TRUE(plainWord("Pal_2.x-y", kNameCharacters));
  EXPECT_TRUE(plainWord(std::string(64, 'p'), kNameCharacters));
  EXPECT_FALSE(plainWord(std::string(65, 'p'), kNameCharacters));
  EXPECT_FALSE(plainWord("", kNameCharacters));
  for (const char* word : {"my pal", "../pal", "pal\"", "pal\n", "pal+x", "pål"}) {
    EXPECT_FALSE(plainWord(word, kNameCharacters)) << word;
  }
  EXPECT_TRUE(plainWord("xterm+256color", std::string("+") + kNameCharacters));
}

}  // namespace
