/*
 * Pins down the exact bytes the log puts on disk: the layout of a line, when text leaves the
 * buffer, what a restart erases, and what calls do once the log is closed or cannot be opened. The
 * tests work on the one instance from getInstance() and compare with the file as read through the
 * harness. Comparisons of the whole file count on the log starting inside the test itself, so that
 * "Log Started" is its first line and no other test has logged before.
 */
#include <brimstack/LogManager.h>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "Harness.h"

using namespace brimstack;

namespace {

const std::string kPrefix = "Message: \t LogManager::startUp() \t\t\t\t\t\t";

TEST(LogFile, LineIsPrefixCallerTabsMessageAndOneLineFeed) {
  LogManager& log = LogManager::getInstance();
  log.log("Caller::op()", "value %i and %s", 42, "text");
  log.flush();
  EXPECT_EQ(harness::logOnDisk(), kPrefix + "Log Started\n" +
                                      "Message: \t Caller::op() \t\t\t\t\t\tvalue 42 and text\n");
}

TEST(LogFile, AfterOneCallTheDiskHoldsThePrefixButNotTheMessage) {
  LogManager& log = LogManager::getInstance();
  // The message stays in the buffer, so what is on disk ends after the tabs, without a line feed.
  // The next call brings it out along with its line feed, with no flush() between.
  log.log("Caller::op()", "pending message");
  const std::string onDisk = harness::logOnDisk();
  EXPECT_EQ(onDisk, kPrefix + "Log Started\nMessage: \t Caller::op() \t\t\t\t\t\t");
  log.log("Caller::next()", "x");
  EXPECT_NE(harness::logOnDisk().find("pending message\n"), std::string::npos);
}

TEST(LogFile, EveryStartEmptiesTheFile) {
  // The old text has to be there before the first getInstance(), because that call starts the log
  // and empties the file.
  harness::writeFile(LOG_FILE_NAME, "left over from an earlier run\n");
  LogManager::getInstance().flush();
  EXPECT_EQ(harness::logText(), kPrefix + "Log Started\n");
}

TEST(LogFile, CallerNameWithPercentSignIsWrittenUnchanged) {
  // The name must not be used as a format: the call passes no arguments that %s, %n and %i could
  // take.
  LogManager::getInstance().log("100%s %n %i Caller", "ok");
  EXPECT_NE(harness::logText().find("Message: \t 100%s %n %i Caller \t\t\t\t\t\tok\n"), std::string::npos);
}

TEST(LogFile, CallerNameOfAnyLengthGivenEitherWayIsWrittenWhole) {
  // The prefix is assembled in a buffer of its own; longer names take another path.
  const std::string names[] = {"", "A::b()", std::string(240, 'c'), std::string(300, 'd') + "::op()"};
  LogManager& log = LogManager::getInstance();
  std::string expected = kPrefix + "Log Started\n";
  for (const std::string& name : names) {
    log.log(name, "as string %d", 1);
    log.log(name.c_str(), "as text %s", "2");
    expected += "Message: \t " + name + " \t\t\t\t\t\tas string 1\n";
    expected += "Message: \t " + name + " \t\t\t\t\t\tas text 2\n";
  }
  log.flush();
  EXPECT_EQ(harness::logOnDisk(), expected);
}

TEST(LogFile, CallsAfterShutDownTouchNothingAndSecondShutDownIsHarmless) {
  LogManager& log = LogManager::getInstance();
  log.log("Caller::op()", "before close");
  log.shutDown();
  const std::string closed = harness::logOnDisk();
  EXPECT_EQ(closed, kPrefix + "Log Started\nMessage: \t Caller::op() \t\t\t\t\t\tbefore close\n" +
                        "Message: \t LogManager::shutDown() \t\t\t\t\t\tLog Closed\n");
  log.log("Caller::op()", "after close %i", 1);
  log.flush();
  log.shutDown();
  EXPECT_FALSE(log.isStarted());
  EXPECT_EQ(harness::logOnDisk(), closed);
}

TEST(LogFile, StartUpAgainReopensAndEmptiesTheFile) {
  LogManager& log = LogManager::getInstance();
  log.log("Caller::op()", "first life");
  EXPECT_EQ(log.startUp(false), 0);
  EXPECT_TRUE(log.isStarted());
  EXPECT_EQ(harness::logText(), kPrefix + "Log Started\n");
}

TEST(LogFile, UnwritableDirectoryLeavesEveryCallHarmless) {
  if (geteuid() == 0) {
    // root writes into read-only directories; a path that cannot exist stands in.
    mkdir("brimstack.log", 0755);
  } else {
    chmod(".", 0555);
  }
  LogManager& log = LogManager::getInstance();
  log.log("Caller::op()", "nowhere to go %i", 7);
  log.flush();
  EXPECT_EQ(log.shutDown(), 0);
  EXPECT_EQ(log.startUp(true), 0);
  log.log("Caller::op()", "still nowhere");
  chmod(".", 0755);
  // A stream that could not be opened leaves content empty, so the check passes whether the file
  // is missing or empty.
  std::ifstream file(LOG_FILE_NAME);
  std::string content;
  std::getline(file, content);
  EXPECT_EQ(content, "");
}

}  // namespace
