// tools/loglimit.sh works out the log's limit from a setting the way the game does, so
// that the soak holds the log files to the limit the game applied. Sizes the game
// accepts go past bash's integers.

#include <string>

#include <gtest/gtest.h>

#include "Scripts.h"

namespace {

std::string limitOf(const char* setting) {
  std::string line = "bash " + scripts::shellQuote(scripts::sourcePath("tools/loglimit.sh"));
  if (setting != nullptr) {
    line += " " + scripts::shellQuote(setting);
  }
  const scripts::Result result = scripts::run(line);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  return result.out;
}

TEST(LogLimitScript, TheLimitTheGameApplies) {
  struct Case {
    const char* setting;  // null: unset
    const char* bytes;
  };
  const Case cases[] = {
      {"1536", "1536"},
      {"3K", "3072"},
      {"0003K", "3072"},
      {"1M", "1048576"},
      {"2G", "2147483648"},
      {"0", "0"},
      {"0K", "0"},
      {"17179869183G", "18446744072635809792"},          // the largest G below 2^64
      {"18446744073709551615", "18446744073709551615"},  // 2^64 - 1
      {"off", "off"},                                    // no log at all
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    EXPECT_EQ(limitOf(c.setting), std::string(c.bytes) + "\n");
  }
}

TEST(LogLimitScript, AnythingElseGivesTheDefault) {
  const char* const settings[] = {nullptr,        "",     "abc", "-5",  "+5",   "12Q",
                                  "12 ",          " 12",  "K",   "5k",  "1\n2", "18446744073709551616",
                                  "17179869184G", "99999999999999999999999", "OFF", "off "};
  for (const char* setting : settings) {
    SCOPED_TRACE(setting == nullptr ? "unset" : setting);
    EXPECT_EQ(limitOf(setting), "67108864\n");
  }
}

}  // namespace
