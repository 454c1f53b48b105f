// A log that a server opens again at each start: it goes on after the lines of its
// earlier runs, and those lines count towards the same bound.

#include <brimstack/LogFile.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "FileInFolder.h"

using brimstack::LogFile;

namespace {

class KeptLog : public FileInFolder {
 protected:
  KeptLog() : FileInFolder("kept", "server.log") {}

  std::string olderPath() const { return path_ + ".1"; }
  std::string older() const { return bytesOf(olderPath()); }
  // One run of the log: opened keeping what is there, the lines written, closed.
  void run(std::uint64_t limit, const std::vector<std::string>& lines) {
    LogFile log(path_, olderPath());
    ASSERT_TRUE(log.openKeeping(limit));
    for (const std::string& line : lines) {
      std::FILE* const stream = log.reserve(line.size());
      ASSERT_NE(stream, nullptr) << line;
      std::fputs(line.c_str(), stream);
    }
  }
};

TEST_F(KeptLog, EachRunWritesAfterTheLinesOfTheRunsBefore) {
  run(1024, {"first run\n"});
  run(1024, {"second run\n", "more\n"});
  run(0, {"third run, no limit\n"});
  EXPECT_EQ(contents(), "first run\nsecond run\nmore\nthird run, no limit\n");
  EXPECT_EQ(folder(), std::vector<std::string>{"server.log"});
}

TEST_F(KeptLog, TheBytesOfEarlierRunsCountTowardsTheRotation) {
  // A limit of 200: the live file holds 100 bytes at most.
  const std::string first(89, 'a');
  run(200, {first + "\n"});
  {
    LogFile log(path_, olderPath());
    ASSERT_TRUE(log.openKeeping(200));
    EXPECT_EQ(log.size(), 90u);
  }
  // Ten bytes more fit; the next line does not, and starts the file afresh.
  run(200, {"123456789\n", "rotated\n"});
  EXPECT_EQ(older(), first + "\n123456789\n");
  EXPECT_EQ(contents(), "rotated\n");
}

TEST_F(KeptLog, TheOlderFileOfAnEarlierRunStays) {
  std::ofstream(olderPath()) << "from long ago\n";
  run(1024, {"now\n"});
  EXPECT_EQ(older(), "from long ago\n");
  EXPECT_EQ(contents(), "now\n");
}

TEST_F(KeptLog, AFolderThatIsNotThereOpensNothing) {
  LogFile log(folder_ + "/missing/server.log", folder_ + "/missing/server.log.1");
  EXPECT_FALSE(log.openKeeping(1024));
  EXPECT_EQ(log.stream(), nullptr);
  EXPECT_EQ(log.reserve(10), nullptr);
}

}  // namespace
