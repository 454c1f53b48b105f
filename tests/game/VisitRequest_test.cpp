/*
 * Checks the single-line messages between a visit and the arcade: the visit's request, the
 * arcade's answer and the line that carries a name. Each format function ends its line with a line
 * feed, while the parsers take the line without it, so the round trips cut the last character
 * before parsing. Parsing is strict: beside the round trips stand lists of near misses, such as
 * doubled blanks or a trailing carriage return, that must give no value.
 */
#include "VisitRequest.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Seven characters of prefix and 43 of base64, 50 in all. A SHA-256 hash has 256 bits: 42 digits
// carry 252 of them and the 43rd the last 4, with the padding left off.
const std::string kKey = "SHA256:nThbg6kXUpJWGl7E1IGOCspRomTxdCARLviKw6E5SY8";

TEST(VisitRequest, ParsesExactlyWhatItFormats) {
  const VisitRequest request(kKey, "xterm-256color");
  const std::string line = request.format();
  // The literal text pins the format itself; a round trip alone would still pass if format and
  // parse changed together.
  ASSERT_EQ(line, "quazor-arcade/1 visit " + kKey + " xterm-256color\n");
  const std::optional<VisitRequest> parsed = VisitRequest::parse(line.substr(0, line.size() - 1));
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->getFingerprint(), kKey);
  EXPECT_EQ(parsed->getTerm(), "xterm-256color");
}

TEST(VisitRequest, RefusesEveryOtherLine) {
  // Exactly one blank separates the fields, so a leading, doubled or trailing blank refuses the
  // line just as a missing or extra field does.
  const char* const lines[] = {
      "",
      "quazor-arcade/1",
      "quazor-arcade/1 visit",
      "quazor-arcade/2 visit SHA256:nThbg6kXUpJWGl7E1IGOCspRomTxdCARLviKw6E5SY8 xterm",
      "quazor-arcade/1 play SHA256:nThbg6kXUpJWGl7E1IGOCspRomTxdCARLviKw6E5SY8 xterm",
      "quazor-arcade/1 visit SHA256:nThbg6kXUpJWGl7E1IGOCspRomTxdCARLviKw6E5SY8",
      "quazor-arcade/1 visit SHA256:nThbg6kXUpJWGl7E1IGOCspRomTxdCARLviKw6E5SY8 xterm more",
      "quazor-arcade/1  visit SHA256:nThbg6kXUpJWGl7E1IGOCspRomTxdCARLviKw6E5SY8 xterm",
      "quazor-arcade/1 visit SHA256:nThbg6kXUpJWGl7E1IGOCspRomTxdCARLviKw6E5SY8 xterm ",
      " quazor-arcade/1 visit SHA256:nThbg6kXUpJWGl7E1IGOCspRomTxdCARLviKw6E5SY8 xterm",
      "quazor-arcade/1 visit SHA256:nThbg6kXUpJWGl7E1IGOCspRomTxdCARLviKw6E5SY8 xterm\r",
      "quazor-arcade/1 visit SHA256:nThbg6kXUpJWGl7E1IGOCspRomTxdCARLviKw6E5SY8 ../../etc/passwd",
      "quazor-arcade/1 visit SHA256:nThbg6kXUpJWGl7E1IGOCspRomTxdCARLviKw6E5SY8 x\tterm",
      "quazor-arcade/1 visit MD5:16:27:ac:a5:76:28:2d:36:63:1b:56:4d:eb:df:a6:48 xterm",
  };
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    EXPECT_FALSE(VisitRequest::parse(line));
  }
  // A type of 65 bytes, and a line as long as the longest the arcade reads.
  EXPECT_FALSE(VisitRequest::parse("quazor-arcade/1 visit " + kKey + " " + std::string(65, 'x')));
  // One byte less and the line parses, so it was the length of the type alone that refused the
  // line before.
  EXPECT_TRUE(VisitRequest::parse("quazor-arcade/1 visit " + kKey + " " + std::string(64, 'x')));
}

TEST(VisitRequest, AFingerprintIsSha256AndFortyThreeBase64Characters) {
  const std::string digits = kKey.substr(7);
  // Most of the wrong texts keep the full 50 characters, so a check of the length alone would let
  // them through: digits and seven A's make 43 + 7, and the prefix without its colon makes 6 + 43
  // + 1.
  const struct {
    // A std::string, not a char pointer, because one case ends in a zero byte, which a pointer
    // would take for the end of the text.
    std::string text;
    bool fingerprint;
  } cases[] = {
      {kKey, true},
      {"SHA256:" + std::string(43, '+'), true},
      {"SHA256:" + std::string(42, '/') + "z", true},
      {"SHA256:" + digits.substr(1), false},
      {kKey + "A", false},
      {kKey.substr(0, 49) + "=", false},
      {"sha256:" + digits, false},
      {"SHA512:" + digits, false},
      {"SHA256" + digits + "A", false},
      {digits + "AAAAAAA", false},
      {"SHA256:" + digits.substr(0, 42) + "-", false},
      {"SHA256:" + digits.substr(0, 42) + " ", false},
      {"SHA256:" + digits.substr(0, 42) + "\n", false},
      {"SHA256:" + digits.substr(0, 42) + std::string(1, '\0'), false},
      {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Only prefix, length and alphabet count. The last digit may be z, 51 or binary 110011, though
    // its two low bits lie beyond the hash's 256.
    EXPECT_EQ(VisitRequest::isFingerprint(c.text), c.fingerprint);
  }
}

TEST(VisitAnswer, ParsesExactlyWhatItFormats) {
  // The checks after the loop pick answers by index, so the order matters. Rooms 1 and 64 are the
  // ends of the valid range; 0 and 65 are refused further down.
  const VisitAnswer answers[] = {
      VisitAnswer::placed(1, "/run/user/1000/quazor/room-1", "v1", false),
      VisitAnswer::placed(64, "/home/arcade/.local/state/quazor/run/room-64", "v12345", true),
      VisitAnswer::refused("every place in the arcade is taken"),
      VisitAnswer::askName(false),
      VisitAnswer::askName(true),
  };
  for (const VisitAnswer& answer : answers) {
    const std::string line = answer.format();
    SCOPED_TRACE(line);
    // Without this the cut below could take off a character of the message instead of the line
    // feed.
    ASSERT_EQ(line.back(), '\n');
    const std::optional<VisitAnswer> parsed = VisitAnswer::parse(line.substr(0, line.size() - 1));
    ASSERT_TRUE(parsed);
    // Every getter is compared for every kind of answer, so fields that a kind does not use must
    // also come out of parse as the factory functions set them.
    EXPECT_EQ(parsed->isRefused(), answer.isRefused());
    EXPECT_EQ(parsed->getRoom(), answer.getRoom());
    EXPECT_EQ(parsed->getSocket(), answer.getSocket());
    EXPECT_EQ(parsed->getTag(), answer.getTag());
    EXPECT_EQ(parsed->isSpectator(), answer.isSpectator());
    EXPECT_EQ(parsed->getText(), answer.getText());
    EXPECT_EQ(parsed->asksName(), answer.asksName());
    EXPECT_EQ(parsed->wasTaken(), answer.wasTaken());
  }
  EXPECT_EQ(answers[0].format(), "room 1 /run/user/1000/quazor/room-1 v1 player\n");
  EXPECT_EQ(answers[1].format(), "room 64 /home/arcade/.local/state/quazor/run/room-64 v12345 spectator\n");
  EXPECT_EQ(answers[2].format(), "refused every place in the arcade is taken\n");
  EXPECT_EQ(answers[3].format(), "name?\n");
  EXPECT_EQ(answers[4].format(), "name? taken\n");
  // A question is neither a place nor a refusal.
  EXPECT_FALSE(answers[3].isRefused());
  EXPECT_EQ(answers[3].getRoom(), 0);
}

// A visit's name for its key goes to the arcade only as the board's rules have it.
TEST(VisitAnswer, ANameLineCarriesExactlyANameOfTheRules) {
  EXPECT_EQ(formatNameLine("alice"), "name alice\n");
  EXPECT_EQ(parseNameLine("name alice"), std::optional<std::string>("alice"));
  EXPECT_EQ(parseNameLine("name Bob_2-x"), std::optional<std::string>("Bob_2-x"));
  // Twelve characters are the longest name; the list below refuses the same letters with a
  // thirteenth.
  EXPECT_EQ(parseNameLine("name abcdefghijkl"), std::optional<std::string>("abcdefghijkl"));
  const char* const refused[] = {
      "", "name", "name ", "name  alice", "name alice ", "name abcdefghijklm", "name al ice", "name al!ce",
      "Name alice", "name al\x1bice", "name alice\r",
  };
  for (const char* line : refused) {
    SCOPED_TRACE(line);
    EXPECT_FALSE(parseNameLine(line));
  }
}

TEST(VisitAnswer, RefusesEveryOtherLine) {
  // A room number counts only as format writes it, so 01 is refused although its value is in
  // range. A refusal's text may hold single blanks, but no control bytes: the sequence in the list
  // would clear a terminal that printed it.
  const char* const lines[] = {
      "",
      "ok",
      "refused",
      "refused ",
      "refused two  blanks",
      "refused a\x1b[2Jscreen",
      "room 1 /run/room-1 v1",
      "room 1 /run/room-1 v1 player extra",
      "room 0 /run/room-1 v1 player",
      "room 65 /run/room-1 v1 player",
      "room 01 /run/room-1 v1 player",
      "room -1 /run/room-1 v1 player",
      "room x /run/room-1 v1 player",
      "room 1 run/room-1 v1 player",
      "room 1 /run/room-1 v/1 player",
      "room 1 /run/room-1 v1 watcher",
      "Room 1 /run/room-1 v1 player",
      "name?  taken",
      "name? free",
      "name? taken taken",
      "name",
  };
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    EXPECT_FALSE(VisitAnswer::parse(line));
  }
  // With the eight characters of "refused " the line is eight longer than kArcadeLineMax; its text
  // is otherwise plain, so the length is what refuses it.
  EXPECT_FALSE(VisitAnswer::parse("refused " + std::string(kArcadeLineMax, 'x')));
}

}  // namespace
