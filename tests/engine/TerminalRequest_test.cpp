/*
 * Tests the one-line text form in which a joining program asks for a role and names its terminal
 * type. Formatting and parsing must agree with each other, and parsing must refuse lines that
 * stray from the exact form, since the line comes from another program.
 */
#include <brimstack/TerminalRequest.h>

#include <gtest/gtest.h>

#include <string>

using namespace brimstack;

namespace {

TEST(TerminalRequest, FormatsTheLineThatParseReads) {
  for (const bool spectator : {false, true}) {
    const TerminalRequest request(spectator, "xterm-256color");
    const std::string line = request.format();
    EXPECT_EQ(line, std::string("brimstack-terminal/1 ") + (spectator ? "spectator" : "player") + " xterm-256color\n");
    // format ends the line with a line feed but parse expects it already removed, so the last
    // character is cut off here.
    const std::optional<TerminalRequest> read = TerminalRequest::parse(line.substr(0, line.size() - 1));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->isSpectator(), spectator);
    EXPECT_EQ(read->getTerm(), "xterm-256color");
  }
}

// Only what format writes is a request: a peer's line is outside input.
TEST(TerminalRequest, RefusesEveryOtherLine) {
  // The longest type that is still accepted; the cases use it as it is and with one more
  // character, to test both sides of the limit.
  const std::string longest(TERMINAL_TYPE_MAX, 'x');
  struct Case {
    const char* name;
    std::string line;
    bool valid;
  };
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
      {"extra word", "brimstack-terminal/1 player vt100 more", false},
      {"line feed kept", "brimstack-terminal/1 player vt100\n", false},
      {"carriage return", "brimstack-terminal/1 player vt100\r", false},
      {"byte zero", std::string("brimstack-terminal/1 player vt\0", 31) + "100", false},
  };
  // In the last case the explicit length 31 covers the 30 visible characters and the NUL, so the
  // byte really is inside the line and "100" follows it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TerminalRequest::parse(c.line).has_value(), c.valid);
  }
}

}  // namespace
