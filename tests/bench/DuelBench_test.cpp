// The duel benchmark plays its duels and prints its verdict. Whether the hard bike wins
// is the benchmark's figure, not the suite's: only that it ran is asserted here.

#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "Command.h"

namespace {

TEST(DuelBench, PlaysAFewDuelsOnBothSizesAndPrintsTheVerdict) {
  const command::Result result = command::run(std::string("'") + DUEL_BINARY + "' --duels 2 --cap 1500");
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(std::regex_search(result.out, std::regex("\n80 x 24: hard won [0-2] of 2 \\(")));
  EXPECT_TRUE(std::regex_search(result.out, std::regex("\n99 x 50: hard won [0-2] of 2 \\(")));
  EXPECT_TRUE(std::regex_search(result.out, std::regex("\nhard won [0-4] of 4\n$"))) << result.out;
}

TEST(DuelBench, RefusesABadOption) {
  for (const char* options : {"--duels 0", "--walls 81", "--jobs", "--what"}) {
    SCOPED_TRACE(options);
    const command::Result result = command::run(std::string("'") + DUEL_BINARY + "' " + options);
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("usage: "), std::string::npos);
    EXPECT_EQ(result.out, "");
  }
}

}  // namespace
