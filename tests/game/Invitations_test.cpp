/*
 * Checks the handling of invitations as text: in() finds them in the contents of a key file,
 * withLine() and withoutLine() add and remove one, and forcedCommand() builds the command that
 * such a line carries. The functions take and return strings, so no real key file is touched. The
 * line number that in() reports is what withoutLine() expects.
 */
#include "Invitations.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::string kLine =
    "restrict,pty,command=\"'/usr/games/quazor' --guest '/home/me/.local/state' '/run/user/1000'\" ssh-ed25519 "
    "AAAAC3NzaC1lZDI1NTE5AAAAIDp/48fG9pFBxVIU2oJGarorFSUKlrdqXfuOJKUQ1zvY friend";

TEST(Invitations, AreTheLinesWithExactlyTheirOptionsAGuestCommandAndAPlainName) {
  // Near misses surround the three real invitations. Spacing counts too: a second space before the
  // key or a space at the start of the line disqualifies it. The last line ends without a line
  // feed and is still found.
  const std::string file = "# mine\n"
                           "ssh-ed25519 AAAA me@desk\n" +
                           kLine + "\n" +
                           "restrict,pty,command=\"'/opt/quazor/bin/quazor' --guest '/s'\" ssh-rsa AAAAB3 pal\n"
                           // Not invitations: other options, another command, a comment of two words, a
                           // quote inside the command, no name.
                           "restrict,pty,no-agent-forwarding,command=\"quazor --guest /s\" ssh-rsa AAAA x\n"
                           "restrict,pty,command=\"/bin/sh\" ssh-rsa AAAA y\n"
                           "restrict,pty,command=\"quazor --guestx /s\" ssh-rsa AAAA z\n"
                           "restrict,pty,command=\"quazor --guest /s\" ssh-rsa AAAA two words\n"
                           "restrict,pty,command=\"quazor \"--guest /s\" ssh-rsa AAAA q\n"
                           "restrict,pty,command=\"quazor --guest /s\" ssh-rsa AAAA\n"
                           "restrict,pty,command=\"quazor --guest /s\" ssh-rsa  AAAA w\n"
                           " restrict,pty,command=\"quazor --guest /s\" ssh-rsa AAAA v\n"
                           "restrict,pty,command=\"quazor --guest\" ssh-rsa AAAAlast last";
  const std::vector<invitations::Invitation> found = invitations::in(file);
  // Stops here on a wrong count, since the indexing below needs three elements.
  ASSERT_EQ(found.size(), 3U);
  // Lines are counted from 1, and those that are no invitation count too.
  EXPECT_EQ(found[0].line, 3U);
  EXPECT_EQ(found[0].name, "friend");
  EXPECT_EQ(found[0].type, "ssh-ed25519");
  EXPECT_EQ(found[0].blob, "AAAAC3NzaC1lZDI1NTE5AAAAIDp/48fG9pFBxVIU2oJGarorFSUKlrdqXfuOJKUQ1zvY");
  EXPECT_EQ(found[1].line, 4U);
  EXPECT_EQ(found[1].name, "pal");
  EXPECT_EQ(found[2].line, 13U);
  EXPECT_EQ(found[2].name, "last");
  EXPECT_EQ(found[2].blob, "AAAAlast");
}

TEST(Invitations, ALineAddedAndTakenOutAgainLeavesTheFileAsItWas) {
  // A file that ends in a line feed, or is empty, gets the line at its end. Otherwise the line
  // goes before the unfinished last one: added after it, it would need an extra line feed, which
  // would remain once the line was taken out.
  const struct {
    const char* name;
    std::string before;
    std::string with;
  } cases[] = {
      {"an empty file", "", kLine + "\n"},
      {"lines of all kinds", "# mine\n\n  \t \nfrom=\"1.2.3.4\" ssh-rsa AAAA x\r\n", "# mine\n\n  \t \nfrom=\"1.2.3.4\" ssh-rsa AAAA x\r\n" + kLine + "\n"},
      {"a last line without its line feed", "# first\nssh-rsa AAAA x", "# first\n" + kLine + "\nssh-rsa AAAA x"},
      {"one line without its line feed", "ssh-rsa AAAA x", kLine + "\nssh-rsa AAAA x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string with = invitations::withLine(c.before, kLine);
    EXPECT_EQ(with, c.with);
    const std::vector<invitations::Invitation> found = invitations::in(with);
    ASSERT_EQ(found.size(), 1U);
    EXPECT_EQ(invitations::withoutLine(with, found[0].line), c.before);
  }
}

TEST(Invitations, TakingALineOutKeepsEveryOtherByte) {
  const std::string file = "one\ntwo\r\n\nfour";
  EXPECT_EQ(invitations::withoutLine(file, 1), "two\r\n\nfour");
  EXPECT_EQ(invitations::withoutLine(file, 2), "one\n\nfour");
  EXPECT_EQ(invitations::withoutLine(file, 3), "one\ntwo\r\nfour");
  EXPECT_EQ(invitations::withoutLine(file, 4), "one\ntwo\r\n\n");
  EXPECT_EQ(invitations::withoutLine(file, 5), file);
}

TEST(Invitations, TheForcedCommandQuotesEveryWordForTheShell) {
  // An empty last argument is left out and not passed on as an empty word.
  EXPECT_EQ(invitations::forcedCommand("/usr/games/quazor", "/home/me/.local/state", ""),
            "'/usr/games/quazor' --guest '/home/me/.local/state'");
  // Inside single quotes the shell leaves $(x) and backticks alone. A single quote cannot stand
  // there, so o'hara closes the quotes, adds an escaped quote and opens them again.
  EXPECT_EQ(invitations::forcedCommand("/opt/my games/quazor", "/home/o'hara/$(x) `y`", "/run/user/1000"),
            "'/opt/my games/quazor' --guest '/home/o'\\''hara/$(x) `y`' '/run/user/1000'");
}

}  // namespace
