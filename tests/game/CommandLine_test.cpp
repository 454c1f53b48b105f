/*
 * Runs argument lists through CommandLine::parse and checks the command that comes back: accepted,
 * with a mode, its values and possibly a board URL, or refused, with a line that says why. The
 * lists leave out the program's own name, so the first element is already the first argument.
 * Tables of Accepted and Refused rows hold input and expected result side by side, and a loop
 * parses each row afresh. The last test checks plainWord, which tells whether a word keeps to a
 * given set of characters and to a length limit.
 */
#include "CommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Mode = CommandLine::Mode;

// A list that parse must accept. The values are compared as a whole vector, so their number and
// order count as well as their text.
struct Accepted {
  std::vector<std::string> arguments;
  Mode mode;
  std::vector<std::string> values;
};

TEST(CommandLine, TheFirstArgumentDecidesOnceEveryArgumentIsKnown) {
  // An empty list means PLAY. --invite keeps a place for the name that may be left out, so
  // friend.pub alone gives friend.pub and an empty string, while --guest with one path gives just
  // one value. Without --rooms, --serve yields 8, and a number loses its leading zero: 07 becomes
  // 7. The order of the values belongs to the mode and not to the input: --room-socket /s --room
  // 10 still gives 10 and then /s.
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
      {{"--board"}, Mode::BOARD, {}},
      {{"--forget", "alice"}, Mode::FORGET, {"alice"}},
      {{"--forget", "--bogus"}, Mode::FORGET, {"--bogus"}},
      {{"--sshd-config", "quazor"}, Mode::SSHD_CONFIG, {"quazor"}},
      {{"--sshd-config", "--help"}, Mode::SSHD_CONFIG, {"--help"}},
      {{"--serve"}, Mode::SERVE, {"8"}},
      {{"--serve", "--rooms", "1"}, Mode::SERVE, {"1"}},
      {{"--serve", "--rooms", "64"}, Mode::SERVE, {"64"}},
      {{"--serve", "--rooms", "07"}, Mode::SERVE, {"7"}},
      // The fingerprint is the visit's to check: a wrong one is refused with status 1.
      {{"--visit", "SHA256:abc"}, Mode::VISIT, {"SHA256:abc"}},
      {{"--visit", "--help"}, Mode::VISIT, {"--help"}},
      {{"--room", "1", "--room-socket", "/run/quazor/room-1"}, Mode::ROOM, {"1", "/run/quazor/room-1"}},
      {{"--room", "64", "--room-socket", "/s"}, Mode::ROOM, {"64", "/s"}},
      {{"--room-socket", "/s", "--room", "10"}, Mode::ROOM, {"10", "/s"}},
  };
  for (const Accepted& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    const CommandLine command = CommandLine::parse(c.arguments);
    // ASSERT returns from the test, so a list refused by mistake ends it here with the refusal
    // printed, and the rows after it are not run.
    ASSERT_TRUE(command.accepted()) << command.refusal();
    EXPECT_EQ(command.mode(), c.mode);
    EXPECT_EQ(command.values(), c.values);
  }
}

// A list that parse must refuse, with the exact text that refusal() must hold, down to its
// punctuation.
struct Refused {
  std::vector<std::string> arguments;
  std::string line;
};

// --board-url goes with the commands of the board, before or after them.
TEST(CommandLine, TakesABoardUrlWithTheBoardsCommands) {
  const std::string url = "postgresql://quazor@db.example.org/board";
  // The URL may stand before the command, after it, or between --serve and --rooms, and it must
  // not disturb what the command itself receives: --serve still falls back to 8 rooms, and
  // --forget still has alice as its one value. --help puts up with it too.
  const Accepted cases[] = {
      {{"--board", "--board-url", url}, Mode::BOARD, {}},
      {{"--board-url", url, "--board"}, Mode::BOARD, {}},
      {{"--forget", "alice", "--board-url", url}, Mode::FORGET, {"alice"}},
      {{"--board-url", url, "--forget", "alice"}, Mode::FORGET, {"alice"}},
      {{"--serve", "--board-url", url}, Mode::SERVE, {"8"}},
      {{"--serve", "--board-url", url, "--rooms", "3"}, Mode::SERVE, {"3"}},
      {{"--help", "--board-url", url}, Mode::HELP, {}},
  };
  for (const Accepted& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    const CommandLine command = CommandLine::parse(c.arguments);
    ASSERT_TRUE(command.accepted()) << command.refusal();
    EXPECT_EQ(command.mode(), c.mode);
    EXPECT_EQ(command.values(), c.values);
    // The URL is kept apart from values(), so code that reads the values by position finds them in
    // the same places with or without it.
    EXPECT_EQ(command.boardUrl(), url);
  }
  // Leaving the option out gives an empty string, which a caller can take to mean that no URL was
  // named.
  EXPECT_EQ(CommandLine::parse({"--board"}).boardUrl(), "") << "the state folder's SQLite file";
  // Asked of a mode alone, without a parsed command.
  EXPECT_TRUE(CommandLine::takesBoardUrl(Mode::BOARD));
  EXPECT_FALSE(CommandLine::takesBoardUrl(Mode::PLAY));
}

TEST(CommandLine, RefusesWithTheLineThatNamesTheFault) {
  // The lines shared by several rows below. A command with values of its own answers with one
  // usage line whether a value is absent, malformed or one too many, so these rows do not tell
  // such causes apart.
  const std::string invite = "--invite takes a public key file and, optionally, a name; see quazor --help";
  const std::string uninvite = "--uninvite takes the name of an invited friend; see quazor --help";
  const std::string guest = "--guest is what an invited key runs over ssh; see quazor --invite";
  const std::string forget = "--forget takes the name of a visitor on the board; see quazor --help";
  const std::string url = "--board-url takes the URL of a PostgreSQL database, postgresql://...; see quazor --help";
  const std::string sshdConfig = "--sshd-config takes the name of the user that runs the arcade; see man quazor-arcade";
  const std::string serve = "--serve takes --rooms N, N from 1 to 64, and --board-url URL; see man quazor-arcade";
  const std::string visit = "--visit is what a key of the arcade runs over ssh; see quazor --serve";
  const std::string room = "--room N --room-socket PATH is what the arcade starts for each of its rooms";
  // The rows fix which complaint wins. An unknown argument goes before a misplaced one: --host
  // --bogus names --bogus, and of two unknown ones the first is named. Options such as --invites
  // or --rooms count as unknown when another command leads. Room counts run from 1 to 64, so 0, 65
  // and 2x fail; --room also refuses 07, which --serve reads as 7. The literal ending in two
  // question marks is split between them because, before C++17, two question marks and a single
  // quote form a trigraph.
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
      {{"--board", "alice"}, "unknown argument 'alice'; see quazor --help"},
      {{"--forget"}, forget},
      {{"--forget", "alice", "bob"}, forget},
      {{"--board", "--board-url"}, url},
      {{"--board", "--board-url", "board.sqlite"}, url},
      {{"--board", "--board-url", "host=db dbname=board"}, url},
      {{"--board", "--board-url", "postgresql://a", "--board-url", "postgresql://b"},
       "--board-url is given twice; see quazor --help"},
      {{"--board-url", "postgresql://a"}, "--board-url goes with --serve, --board or --forget; see quazor --help"},
      {{"--host", "--board-url", "postgresql://a"}, "--board-url goes with --serve, --board or --forget; see quazor --help"},
      {{"--board", "--host"}, "--board takes no other argument; see quazor --help"},
      {{"--sshd-config"}, sshdConfig},
      {{"--sshd-config", "quazor", "more"}, sshdConfig},
      {{"--host", "--sshd-config", "quazor"}, "unknown argument '--sshd-config'; see quazor --help"},
      {{"--serve", "--rooms"}, serve},
      {{"--serve", "--rooms", "0"}, serve},
      {{"--serve", "--rooms", "65"}, serve},
      {{"--serve", "--rooms", "100"}, serve},
      {{"--serve", "--rooms", "-1"}, serve},
      {{"--serve", "--rooms", "2x"}, serve},
      {{"--serve", "--rooms", ""}, serve},
      {{"--serve", "--rooms", "2", "--rooms", "3"}, serve},
      {{"--serve", "--host"}, serve},
      {{"--rooms", "2", "--serve"}, "unknown argument '--rooms'; see quazor --help"},
      {{"--visit"}, visit},
      {{"--visit", "SHA256:a", "SHA256:b"}, visit},
      // A room's number is 1 to 64 as the arcade writes it, its socket an absolute path.
      {{"--room"}, room},
      {{"--room", "1"}, room},
      {{"--room", "1", "--room-socket"}, room},
      {{"--room", "0", "--room-socket", "/s"}, room},
      {{"--room", "65", "--room-socket", "/s"}, room},
      {{"--room", "07", "--room-socket", "/s"}, room},
      {{"--room", "-1", "--room-socket", "/s"}, room},
      {{"--room", "1x", "--room-socket", "/s"}, room},
      {{"--room", "", "--room-socket", "/s"}, room},
      {{"--room", "1", "--room-socket", "run/room-1"}, room},
      {{"--room", "1", "--room-socket", ""}, room},
      {{"--room", "1", "--room", "/s"}, room},
      {{"--room", "1", "--host", "/s"}, room},
      {{"--room", "1", "--room-socket", "/s", "--host"}, room},
      {{"--host", "--room"}, "unknown argument '--room'; see quazor --help"},
  };
  for (const Refused& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    const CommandLine command = CommandLine::parse(c.arguments);
    // EXPECT goes on after a failure, so a list accepted by mistake also shows what refusal()
    // held, and the remaining rows still run.
    EXPECT_FALSE(command.accepted());
    EXPECT_EQ(command.refusal(), c.line);
  }
}

TEST(CommandLine, APlainWordHasOnlyItsCharactersAndAtMost64Bytes) {
  EXPECT_TRUE(plainWord("friend", kNameCharacters));
  EXPECT_TRUE(plainWord("Pal_2.x-y", kNameCharacters));
  // The limit is inclusive: 64 bytes pass and 65 fail, though the characters are the same.
  EXPECT_TRUE(plainWord(std::string(64, 'p'), kNameCharacters));
  EXPECT_FALSE(plainWord(std::string(65, 'p'), kNameCharacters));
  // An empty word holds no wrong character, so a check of characters alone would let it through.
  EXPECT_FALSE(plainWord("", kNameCharacters));
  // Near misses, each with something outside the set. Dots pass, as Pal_2.x-y shows, so it is the
  // slash that rules out ../pal. The letter å is not ASCII, and a word with it fails as well.
  for (const char* word : {"my pal", "../pal", "pal\"", "pal\n", "pal+x", "pål"}) {
    EXPECT_FALSE(plainWord(word, kNameCharacters)) << word;
  }
  // The set is the caller's choice: pal+x fails above, while the same characters with + added let
  // a terminal name such as xterm+256color through.
  EXPECT_TRUE(plainWord("xterm+256color", std::string("+") + kNameCharacters));
}

}  // namespace
