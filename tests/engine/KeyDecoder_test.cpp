// The key decoder on its own: bytes fed as a terminal sends them, keys taken as a step
// takes them. No terminal and no curses: the table is the test's.

#include <brimstack/KeyDecoder.h>

#include <gtest/gtest.h>

#include <cctype>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

using brimstack::KeyDecoder;

namespace {

// Key codes in the table lie above 255, so in the expected lists they cannot be confused with
// plain bytes, which come out under their own value, as 'a' does as 97.
constexpr int kUp = 259;
constexpr int kF1 = 265;
constexpr int kMouse = 409;
// The wait is inclusive: a lone Escape fed at 0 is still held back at 20 and becomes key 27 at 21.
constexpr int kDelayMs = 20;
// A release that comes 167 ms after its press makes no click.
constexpr int kClickMs = 166;

// With an empty string the table gets no mouse entry, though the mouse code is still handed over;
// the cases without a mouse run this way.
KeyDecoder decoder(const std::string& mouse) {
  std::vector<std::pair<std::string, int>> keys = {{"\x1bOA", kUp}, {"\x1bOP", kF1}, {"\x7f", 263}};
  if (!mouse.empty()) {
    keys.emplace_back(mouse, kMouse);
  }
  return KeyDecoder(keys, kMouse, kDelayMs, kClickMs);
}

// The keys as "code" or "click x,y".
std::vector<std::string> names(const std::vector<KeyDecoder::Key>& keys) {
  std::vector<std::string> named;
  for (const KeyDecoder::Key& key : keys) {
    // A click is shown by its position alone, so its code is not compared.
    named.push_back(key.click ? "click " + std::to_string(key.x) + "," + std::to_string(key.y)
                              : std::to_string(key.code));
  }
  return named;
}

// The time is a plain number handed to both feed and take, so the cases need no real clock and no
// sleeping.
struct Fed {
  std::string bytes;
  long atMs;
};

// The last take happens at takeAtMs, which must not lie before the last feed; a later time lets an
// unfinished sequence grow old.
struct Case {
  const char* name;
  const char* mouse;  // kmous of the table, "" for none
  std::vector<Fed> feeds;
  long takeAtMs;
  std::vector<std::string> keys;
};

// By its name: the test's name stays the same from build to build.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class Decoding : public testing::TestWithParam<Case> {};

// Keys from the take after each feed and from the final take are joined in order, so a case states
// what came out but not at which take. The limit of 256 is far above the keys of any case and
// never cuts one short.
TEST_P(Decoding, GivesTheKeysOfTheBytesFed) {
  const Case& c = GetParam();
  KeyDecoder keys = decoder(c.mouse);
  std::vector<std::string> taken;
  for (const Fed& fed : c.feeds) {
    keys.feed(fed.bytes.data(), fed.bytes.size(), fed.atMs);
    // Each feed is followed by a step, as bytes arrive between steps.
    const auto now = names(keys.take(256, fed.atMs));
    taken.insert(taken.end(), now.begin(), now.end());
  }
  const auto later = names(keys.take(256, c.takeAtMs));
  taken.insert(taken.end(), later.begin(), later.end());
  EXPECT_EQ(taken, c.keys);
}

// Mouse positions in the reports count from 1 and in the keys from 0: SGR "0;11;6" gives 10,5. X10
// sends each number as one byte with 32 added, so '!' (33) is column 1 and gives 0, and 0xff gives
// 255 - 33 = 222. A click needs press and release, and carries the place of the press: pressed at
// 2;3 and released at 5;3 gives 1,2. The literal "\x1b" "d" is in two pieces because d is a hex
// digit and would otherwise be read into the escape.
INSTANTIATE_TEST_SUITE_P(
    Bytes, Decoding,
    testing::Values(
        Case{"letters and a named key", "", {{"a\x1bOAb\x7f", 0}}, 0, {"97", "259", "98", "263"}},
        Case{"a key split across reads", "", {{"\x1bO", 0}, {"A", 5}}, 5, {"259"}},
        Case{"a fresh Escape waits", "", {{"\x1b", 0}}, kDelayMs, {}},
        Case{"an old Escape is a key", "", {{"\x1b", 0}}, kDelayMs + 1, {"27"}},
        Case{"an Escape before a byte no key starts with", "", {{"\x1b" "d", 0}}, 0, {"27", "100"}},
        Case{"an old unfinished key comes byte by byte", "", {{"\x1bO", 0}}, kDelayMs + 1, {"27", "79"}},
        Case{"Escapes in a row", "", {{"\x1b\x1b\x1b", 0}}, kDelayMs + 1, {"27", "27", "27"}},
        Case{"an unnamed control sequence is no key", "", {{"\x1b[1;5Aq\x1bOzp", 0}}, 0, {"113", "112"}},
        Case{"an unnamed sequence split across reads", "", {{"\x1b[1;", 0}, {"5Pq", 5}}, 5, {"113"}},
        Case{"UTF-8 characters are no keys", "", {{"\xc3\xb1q\xf0\x9f\x98\x80\xe2\x82\xac", 0}}, 0, {"113"}},
        Case{"a character split across reads", "", {{"\xc3", 0}, {"\xa0q", 5}}, 5, {"113"}},
        Case{"a stray continuation byte", "", {{"\x80\xbfq", 0}}, 0, {"113"}},
        Case{"a lead byte that never ends", "", {{"\xe2\x82", 0}}, kDelayMs + 1, {}},
        Case{"SGR click", "\x1b[<", {{"\x1b[<0;11;6M\x1b[<0;11;6m", 0}}, 0, {"click 10,5"}},
        Case{"SGR click split across reads", "\x1b[<", {{"\x1b[<0;1", 0}, {"1;6M\x1b[<0;11;6m", 5}}, 5,
             {"click 10,5"}},
        Case{"SGR click with a modifier", "\x1b[<", {{"\x1b[<4;3;4M\x1b[<4;3;4m", 0}}, 0, {"click 2,3"}},
        Case{"SGR wheel and other buttons", "\x1b[<",
             {{"\x1b[<64;2;3M\x1b[<65;2;3M\x1b[<1;2;3M\x1b[<1;2;3m\x1b[<2;2;3M\x1b[<2;2;3mz", 0}}, 0, {"122"}},
        Case{"SGR press held too long", "\x1b[<", {{"\x1b[<0;2;3M", 0}, {"\x1b[<0;2;3m", kClickMs + 1}},
             kClickMs + 1, {}},
        Case{"SGR motion between press and release", "\x1b[<", {{"\x1b[<0;2;3M\x1b[<32;5;3M\x1b[<0;5;3m", 0}}, 0,
             {"click 1,2"}},
        Case{"X10 click", "\x1b[M", {{"\x1b[M !!\x1b[M#!!", 0}}, 0, {"click 0,0"}},
        Case{"X10 click far out", "\x1b[M", {{"\x1b[M \xff\xfe\x1b[M#\xff\xfe", 0}}, 0, {"click 222,221"}},
        Case{"X10 wheel", "\x1b[M", {{"\x1b[M`!!z", 0}}, 0, {"122"}},
        Case{"X10 report split across reads", "\x1b[M", {{"\x1b[M ", 0}, {"!!\x1b[M#!!", 5}}, 5, {"click 0,0"}}),
    [](const testing::TestParamInfo<Case>& info) {
      // GoogleTest takes only letters, digits and underscores here, and the names must be unique,
      // so two cases may not differ in punctuation alone.
      std::string name;
      for (const char c : std::string(info.param.name)) {
        // The cast matters because isalnum is undefined for a negative char.
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      }
      return name;
    });

// A step takes at most its limit; the rest stays, in order, for the steps after.
TEST(KeyDecoderLimits, AStepTakesAtMostItsLimitAndTheRestComesInOrder) {
  KeyDecoder keys = decoder("");
  std::string bytes;
  // Plain letters start no sequence, so each byte is one key and is ready at time 0 without
  // waiting.
  for (int i = 0; i < 1000; ++i) {
    bytes += static_cast<char>('a' + i % 26);
  }
  keys.feed(bytes.data(), bytes.size(), 0);
  std::string taken;
  std::vector<size_t> perStep;
  while (keys.hasPending()) {
    const auto step = keys.take(256, 0);
    perStep.push_back(step.size());
    for (const KeyDecoder::Key& key : step) {
      taken += static_cast<char>(key.code);
    }
  }
  EXPECT_EQ(taken, bytes);
  // 1000 = 3 * 256 + 232.
  EXPECT_EQ(perStep, (std::vector<size_t>{256, 256, 256, 232}));
}

// What it keeps is bounded: bytes beyond its room are left to wait in the terminal.
TEST(KeyDecoderLimits, KeepsNoMoreThanItsRoom) {
  KeyDecoder keys = decoder("");
  const std::string flood(KeyDecoder::MAX_PENDING + 100, 'x');
  keys.feed(flood.data(), flood.size(), 0);
  EXPECT_EQ(keys.room(), 0u);
  size_t taken = 0;
  while (keys.hasPending()) {
    taken += keys.take(256, 0).size();
  }
  // All bytes are alike, so this checks how many were kept, not which; once they are taken the
  // whole room is free again.
  EXPECT_EQ(taken, KeyDecoder::MAX_PENDING);
  EXPECT_EQ(keys.room(), KeyDecoder::MAX_PENDING);
}

}  // namespace
