/*
 * Checks the text form of a terminal request in both directions: format writes the line a lender
 * sends, and parse and parseKeys turn received lines back into values or refuse them. Single
 * requests are compared word for word, while tables of good and bad lines pin down the limits of
 * the grammar. A request that carries keys spans two lines, so parse handles the first and
 * parseKeys the second. Nothing here opens a socket or a terminal; the tests share no state and
 * can run in any order.
 */
#include <brimstack/TerminalRequest.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace brimstack;

namespace {

TEST(TerminalRequest, FormatsTheLineThatParseReads) {
  for (const bool spectator : {false, true}) {
    const TerminalRequest request(spectator, "xterm-256color");
    const std::string line = request.format();
    EXPECT_EQ(line, std::string("brimstack-terminal/1 ") + (spectator ? "spectator" : "player") + " xterm-256color\n");
    // format ends the line with a line feed but parse refuses one, so the last character is cut
    // off first, as a reader that splits its input into lines would do.
    const std::optional<TerminalRequest> read = TerminalRequest::parse(line.substr(0, line.size() - 1));
    // The request is dereferenced below, so a refused line has to end the test here.
    ASSERT_TRUE(read);
    EXPECT_EQ(read->isSpectator(), spectator);
    EXPECT_EQ(read->getTerm(), "xterm-256color");
  }
}

TEST(TerminalRequest, CarriesATagWhenItHasOne) {
  const TerminalRequest request(false, "vt100", "v17");
  EXPECT_EQ(request.format(), "brimstack-terminal/1 player vt100 v17\n");
  const std::optional<TerminalRequest> read = TerminalRequest::parse("brimstack-terminal/1 spectator vt100 room-2_a");
  ASSERT_TRUE(read);
  EXPECT_TRUE(read->isSpectator());
  EXPECT_EQ(read->getTerm(), "vt100");
  EXPECT_EQ(read->getTag(), "room-2_a");
  EXPECT_EQ(TerminalRequest::parse("brimstack-terminal/1 player vt100")->getTag(), "");
}

// Only what format writes is a request: a peer's line is outside input.
TEST(TerminalRequest, RefusesEveryOtherLine) {
  // Exactly at the limit, so the table can show that this length passes and that one more
  // character is refused.
  const std::string longest(TERMINAL_TYPE_MAX, 'x');
  struct Case {
    const char* name;
    std::string line;
    bool valid;
  };
  // Most bad rows differ from a good line in one detail, so a refusal points at that rule. The
  // byte zero row gives its length, 31, because a string built from the bare literal would stop at
  // the zero and lose it; "100" is added separately, since directly after \0 its digits would be
  // read as part of the octal escape.
  const Case cases[] = {
      {"plain", "brimstack-terminal/1 player vt100", true},
      {"every plain character", "brimstack-terminal/1 player aZ09._+-", true},
      {"longest type", "brimstack-terminal/1 spectator " + longest, true},
      {"type too long", "brimstack-terminal/1 player " + longest + "x", false},
      {"empty", "", false},
      {"other version", "brimstack-terminal/2 player vt100", false},
      {"other protocol", "quazor player vt100", false},
      {"unknown role", "brimstack-terminal/1 host vt100", false},
      {"no type", "brimstack-terminal/1 player", false},
      {"empty type", "brimstack-terminal/1 player ", false},
      {"a path as type", "brimstack-terminal/1 player ../../tmp/x", false},
      {"control character", "brimstack-terminal/1 player vt\033100", false},
      {"a format", "brimstack-terminal/1 player %s%n", false},
      {"two blanks", "brimstack-terminal/1  player vt100", false},
      {"a tag", "brimstack-terminal/1 player vt100 more", true},
      {"longest tag", "brimstack-terminal/1 player vt100 " + std::string(TERMINAL_TAG_MAX, 't'), true},
      {"tag too long", "brimstack-terminal/1 player vt100 " + std::string(TERMINAL_TAG_MAX + 1, 't'), false},
      {"empty tag", "brimstack-terminal/1 player vt100 ", false},
      {"a fifth word", "brimstack-terminal/1 player vt100 v1 more", false},
      {"tag with a dot", "brimstack-terminal/1 player vt100 v.1", false},
      {"tag with a slash", "brimstack-terminal/1 player vt100 ../x", false},
      {"tag with a format", "brimstack-terminal/1 player vt100 %s", false},
      {"tag with a control character", "brimstack-terminal/1 player vt100 v\0331", false},
      {"line feed kept", "brimstack-terminal/1 player vt100\n", false},
      {"carriage return", "brimstack-terminal/1 player vt100\r", false},
      {"byte zero", std::string("brimstack-terminal/1 player vt\0", 31) + "100", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TerminalRequest::parse(c.line).has_value(), c.valid);
  }
}

// A lender's keys follow on a second line, announced by the last word of the first; a
// request without keys is the one line it always was.
TEST(TerminalRequest, CarriesKeysOnALineOfTheirOwn) {
  const TerminalRequest request(false, "vt100", "v1", {259, 122, 120});
  EXPECT_EQ(request.format(), "brimstack-terminal/1 player vt100 v1 +keys\nkeys 259 122 120\n");
  // Only the first line is given to parse, so the request announces keys while its own list is
  // still empty.
  const std::optional<TerminalRequest> read = TerminalRequest::parse("brimstack-terminal/1 player vt100 v1 +keys");
  ASSERT_TRUE(read);
  EXPECT_TRUE(read->expectsKeys());
  EXPECT_EQ(read->getTag(), "v1");
  EXPECT_TRUE(read->getKeys().empty());
  // With no tag, +keys stands in the tag's place and still counts as the announcement, leaving the
  // tag empty.
  const std::optional<TerminalRequest> untagged = TerminalRequest::parse("brimstack-terminal/1 spectator vt100 +keys");
  ASSERT_TRUE(untagged);
  EXPECT_TRUE(untagged->expectsKeys());
  EXPECT_EQ(untagged->getTag(), "");
  // A refused line gives an empty optional, which never equals a vector, so this checks
  // acceptance, codes and order at once.
  EXPECT_EQ(TerminalRequest::parseKeys("keys 259 122 120"), (std::vector<int>{259, 122, 120}));

  // Without keys nothing changes, a type named +keys included.
  EXPECT_EQ(TerminalRequest(false, "vt100").format(), "brimstack-terminal/1 player vt100\n");
  // The third word is the type whatever it says, so +keys announces keys only after a type.
  const std::optional<TerminalRequest> plain = TerminalRequest::parse("brimstack-terminal/1 player +keys");
  ASSERT_TRUE(plain);
  EXPECT_FALSE(plain->expectsKeys());
  EXPECT_EQ(plain->getTerm(), "+keys");
  EXPECT_FALSE(TerminalRequest::parse("brimstack-terminal/1 player vt100")->expectsKeys());
  EXPECT_FALSE(TerminalRequest::parse("brimstack-terminal/1 player vt100 v1 +keys more"));
  // The first +keys here stands where a tag would, and is not accepted as one.
  EXPECT_FALSE(TerminalRequest::parse("brimstack-terminal/1 player vt100 +keys +keys"));
}

TEST(TerminalRequest, ALineOfKeysIsOnlyWhatFormatWrites) {
  std::string most = "keys";
  // Each code brings its own leading blank, so the line ends without a trailing one, which would
  // be refused by itself.
  for (int i = 0; i < TERMINAL_KEYS_MAX; ++i) {
    most += " 511";
  }
  struct Case {
    const char* name;
    std::string line;
    bool valid;
  };
  // Codes run from 1 to 511, in plain decimal with single blanks between them. The row with one
  // key too many adds a code that is valid alone, so only the count can refuse it. The huge number
  // exceeds 64 bits and must come back as a refusal, not as a wrapped value or an exception.
  const Case cases[] = {
      {"one key", "keys 1", true},
      {"the most keys, the largest code", most, true},
      {"one key too many", most + " 1", false},
      {"a code too large", "keys 512", false},
      {"code zero", "keys 0", false},
      {"a leading zero", "keys 0119", false},
      {"a sign", "keys +119", false},
      {"a negative code", "keys -1", false},
      {"no codes", "keys", false},
      {"no codes but a blank", "keys ", false},
      {"two blanks", "keys 1  2", false},
      {"a trailing blank", "keys 1 ", false},
      {"a letter", "keys w", false},
      {"a huge number", "keys 99999999999999999999", false},
      {"another first word", "key 1", false},
      {"a request line", "brimstack-terminal/1 player vt100", false},
      {"line feed kept", "keys 1\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TerminalRequest::parseKeys(c.line).has_value(), c.valid);
  }
}

}  // namespace
