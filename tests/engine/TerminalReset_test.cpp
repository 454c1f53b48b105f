// What the joining program writes to set a terminal right that a game left behind, read
// from the real terminfo entries of three kinds of terminal.

#include <gtest/gtest.h>

#include <string>

#include <brimstack/TerminalReset.h>

using brimstack::TerminalReset;

namespace {

struct Case {
  const char* term;
  // The whole sequence, as the entries of the terminfo database installed here give it.
  const char* sequence;
};

TEST(TerminalReset, EachTypeGetsItsOwnSequenceWithTheMainScreenLastAndNoPadding) {
  const Case cases[] = {
      // Plain text, the cursor shown, the keypad off, the mouse reports off by the
      // entry's own switch, then the main screen.
      {"xterm-256color", "\033(B\033[m\033[?12l\033[?25h\033[?1l\033>\033[?1006;1000l\033[?1049l\033[23;0;0t"},
      // Mouse reports without a switch of the entry's: the common one.
      {"screen-256color", "\033[m\017\033[34h\033[?25h\033[?1l\033>\033[?1000l\033[?1049l"},
      // No second screen: the game's picture is cleared instead; the delays are gone.
      {"vt100", "\033[m\017\033[?1l\033>\033[H\033[J"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.term);
    EXPECT_EQ(TerminalReset::sequenceFor(c.term), c.sequence);
  }
}

TEST(TerminalReset, ATypeWithoutAnEntryGetsNothing) {
  for (const char* term : {"", "no-such-terminal-type"}) {
    SCOPED_TRACE(term);
    EXPECT_EQ(TerminalReset::sequenceFor(term), "");
    EXPECT_FALSE(TerminalReset::reset(1, term));
  }
}

}  // namespace
