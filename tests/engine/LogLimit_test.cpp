// The log's size limit (BRIMSTACK_LOG_LIMIT) and its rotation to brimstack.log.1. Every
// test sets the variable before the log manager exists, as a player sets it before the
// game starts; a later startUp(bool) reads it again.

#include <gtest/gtest.h>
#include <sched.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Harness.h"
#include <brimstack/LogManager.h>

using namespace brimstack;

namespace {

constexpr const char* kVariable = "BRIMSTACK_LOG_LIMIT";
constexpr const char* kRotated = "brimstack.log.1";

std::string line(const std::string& caller, const std::string& message) {
  return harness::logLine(caller, message) + "\n";
}

const std::string kStarted = line("LogManager::startUp()", "Log Started");
// The prefix of every filler line; a filler line of n bytes carries n - 20 'x'.
const std::string kFillerPrefix = "Message: \t F \t\t\t\t\t\t";

std::string filler(size_t bytes) { return kFillerPrefix + std::string(bytes - kFillerPrefix.size() - 1, 'x') + "\n"; }

// Logs a filler line of the given length and returns it.
std::string logFiller(size_t bytes) {
  const std::string text = filler(bytes);
  const std::string message = text.substr(kFillerPrefix.size(), text.size() - kFillerPrefix.size() - 1);
  LogManager::getInstance().log("F", "%s", message.c_str());
  return text;
}

long long sizeOf(const char* path) {
  struct stat info {};
  return stat(path, &info) == 0 ? static_cast<long long>(info.st_size) : -1;
}

std::string notice(const std::string& shown) {
  return harness::logLine("LogManager::startUp()", "BRIMSTACK_LOG_LIMIT=\"" + shown +
                                                       "\" is not a size (a whole number, optionally followed by K, "
                                                       "M or G) or off; the default limit, 64M, applies");
}

// With a limit of 2K the live file may hold 1024 bytes: "Log Started" and ten fillers
// fill it to exactly that, which is allowed; returns the file's expected content.
std::string fillToHalfOf2K() {
  std::string expected = kStarted;
  for (int i = 0; i < 9; ++i) {
    expected += logFiller(100);
  }
  expected += logFiller(1024 - expected.size());
  return expected;
}

TEST(LogLimit, RotatesWhenTheNextLineWouldPassHalfTheLimitWithEveryByteInPlace) {
  setenv(kVariable, "2K", 1);
  LogManager& log = LogManager::getInstance();
  const std::string first = fillToHalfOf2K();
  ASSERT_EQ(first.size(), 1024u);
  log.flush();
  EXPECT_EQ(sizeOf(kRotated), -1) << "a file of exactly half the limit stays";
  EXPECT_EQ(harness::logOnDisk(), first);

  const std::string next = logFiller(24);
  EXPECT_EQ(harness::readFile(kRotated), first) << "the completed file, \"Log Started\" first";
  log.flush();
  EXPECT_EQ(harness::logOnDisk(), next);
}

TEST(LogLimit, LiveFileHoldsEarlierLinesAndThePrefixOfTheLatestAroundARotation) {
  setenv(kVariable, "2K", 1);
  LogManager& log = LogManager::getInstance();
  const std::string first = fillToHalfOf2K();
  // Just before: every earlier line in full, of the latest only its prefix.
  EXPECT_EQ(harness::logOnDisk(), first.substr(0, first.size() - (filler(1024 - 951).size() - kFillerPrefix.size())));

  // Just after: the rotated file is complete, the new file holds the prefix of its first
  // line, and the next call completes that line.
  log.log("After::rotation()", "first in the new file");
  EXPECT_EQ(harness::readFile(kRotated), first);
  EXPECT_EQ(harness::logOnDisk(), "Message: \t After::rotation() \t\t\t\t\t\t");
  log.log("After::rotation()", "second");
  EXPECT_EQ(harness::logOnDisk(), line("After::rotation()", "first in the new file") +
                                      "Message: \t After::rotation() \t\t\t\t\t\t");
}

TEST(LogLimit, ManyRotationsKeepBothFilesWholeNewestLastAndTheTotalWithinTheLimit) {
  setenv(kVariable, "3K", 1);
  LogManager& log = LogManager::getInstance();
  std::string all = kStarted;
  for (int i = 0; i < 2000; ++i) {
    all += logFiller(21 + static_cast<size_t>(i * 37 % 200));
    ASSERT_LE(sizeOf(LOG_FILE_NAME), 1536);
    ASSERT_LE(sizeOf(kRotated), 1536);
  }
  log.flush();
  const std::string older = harness::readFile(kRotated);
  const std::string live = harness::logOnDisk();
  ASSERT_FALSE(older.empty());
  ASSERT_FALSE(live.empty());
  // Both files start on a line of their own and end with a line feed, and together they
  // are the newest lines, in order.
  EXPECT_EQ(older.compare(0, kFillerPrefix.size(), kFillerPrefix), 0);
  EXPECT_EQ(live.compare(0, kFillerPrefix.size(), kFillerPrefix), 0);
  EXPECT_EQ(older.back(), '\n');
  EXPECT_EQ(live.back(), '\n');
  ASSERT_LE(older.size() + live.size(), all.size());
  EXPECT_EQ(all.substr(all.size() - older.size() - live.size()), older + live);
  // The older file was rotated no earlier than needed: its successor's first line would
  // not have fitted.
  EXPECT_GT(older.size() + live.find('\n') + 1, 1536u);
}

TEST(LogLimit, ValidSettingsSetTheRotationPointAndLogNoNotice) {
  struct Case {
    const char* setting;
    std::uint64_t limit;
  };
  const Case cases[] = {{"1536", 1536},      {"3K", 3072},           {"0003K", 3072},
                        {"1M", 1048576},     {"2G", 2147483648ULL},  {"16G", 17179869184ULL},
                        {"0", 0},            {"0K", 0},              {"17179869183G", 17179869183ULL << 30}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    unlink(kRotated);
    setenv(kVariable, c.setting, 1);
    LogManager& log = LogManager::getInstance();
    log.startUp(true);
    log.flush();
    EXPECT_EQ(log.getLimit(), c.limit);
    EXPECT_EQ(harness::logOnDisk(), kStarted);
    if (c.limit == 0 || c.limit > 2 * 1048576) {
      continue;
    }
    size_t written = kStarted.size();
    while (sizeOf(kRotated) < 0 && written < c.limit) {
      written += logFiller(100).size();
    }
    const long long rotated = sizeOf(kRotated);
    EXPECT_LE(rotated, static_cast<long long>(c.limit / 2));
    EXPECT_GT(rotated + 100, static_cast<long long>(c.limit / 2));
  }
}

TEST(LogLimit, UnsetEmptyOrInvalidMeansTheDefaultOf64MiB) {
  const char* const settings[] = {nullptr, "", "12Q"};
  for (const char* setting : settings) {
    SCOPED_TRACE(setting == nullptr ? "unset" : setting);
    unlink(kRotated);
    if (setting == nullptr) {
      unsetenv(kVariable);
    } else {
      setenv(kVariable, setting, 1);
    }
    LogManager& log = LogManager::getInstance();
    log.startUp(true);
    const std::string message = filler(1000).substr(kFillerPrefix.size(), 1000 - kFillerPrefix.size() - 1);
    long long written = 0;
    while (sizeOf(kRotated) < 0 && written < 34000000) {
      log.log("F", "%s", message.c_str());
      written += 1000;
    }
    // The first file holds "Log Started", the notice of "12Q", and as many 1000-byte
    // lines as fit in 32 MiB.
    const long long head = static_cast<long long>(kStarted.size()) +
                           (setting != nullptr && *setting != '\0' ? static_cast<long long>(notice("12Q").size()) + 1 : 0);
    EXPECT_EQ(sizeOf(kRotated), head + 1000 * ((33554432 - head) / 1000));
  }
}

TEST(LogLimit, InvalidSettingIsNamedInOneLineRightAfterLogStarted) {
  struct Case {
    const char* setting;
    const char* shown;
  };
  const Case cases[] = {
      {"abc", "abc"},
      {"-5", "-5"},
      {"12Q", "12Q"},
      {"99999999999999999999999", "99999999999999999999999"},
      {"17179869184G", "17179869184G"},  // 2^64 bytes
      {"12 ", "12 "},
      {"K", "K"},
      {"5k", "5k"},
      {"1%n%s\n2", "1%n%s?2"},
      // Only the exact word switches the log off.
      {"OFF", "OFF"},
      {"off ", "off "},
      {"of", "of"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    setenv(kVariable, c.setting, 1);
    LogManager& log = LogManager::getInstance();
    log.startUp(true);
    EXPECT_EQ(log.getLimit(), LOG_DEFAULT_LIMIT);
    const std::vector<std::string> lines = harness::logLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0] + "\n", kStarted);
    EXPECT_EQ(lines[1], notice(c.shown));
  }
}

TEST(LogLimit, OffOpensNoFileWritesNoLineAndLeavesTheFilesOfAnEarlierRunAlone) {
  struct Case {
    const char* name;
    bool earlierRun;
  };
  const Case cases[] = {{"a fresh folder", false}, {"the files of an earlier run", true}};
  setenv(kVariable, "off", 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    unlink(LOG_FILE_NAME);
    unlink(kRotated);
    if (c.earlierRun) {
      harness::writeFile(LOG_FILE_NAME, "earlier\n");
      harness::writeFile(kRotated, "older\n");
    }
    LogManager& log = LogManager::getInstance();
    EXPECT_EQ(log.startUp(true), 0);
    EXPECT_TRUE(log.isStarted());
    for (int i = 0; i < 1000; ++i) {
      logFiller(100);
    }
    log.log(std::string("As::string()"), "%s", "also nothing");
    log.flush();
    EXPECT_EQ(log.shutDown(), 0);
    EXPECT_EQ(sizeOf(LOG_FILE_NAME), c.earlierRun ? 8 : -1);
    EXPECT_EQ(sizeOf(kRotated), c.earlierRun ? 6 : -1);
    if (c.earlierRun) {
      EXPECT_EQ(harness::readFile(LOG_FILE_NAME), "earlier\n");
      EXPECT_EQ(harness::readFile(kRotated), "older\n");
    }
  }
}

TEST(LogLimit, OffFromTheFirstUseAndASizeAtTheNextStartUpWritesFromThereOn) {
  setenv(kVariable, "off", 1);
  LogManager& log = LogManager::getInstance();
  log.log("Before::restart()", "nowhere");
  EXPECT_EQ(sizeOf(LOG_FILE_NAME), -1);
  setenv(kVariable, "2K", 1);
  log.startUp(true);
  log.log("After::restart()", "here");
  EXPECT_EQ(harness::logText(), kStarted + line("After::restart()", "here"));
  EXPECT_EQ(log.getLimit(), 2048u);
}

// Bytes of a replaced log file that the process still holds open after its name went;
// -1 if it holds none.
long long heldReplacedBytes() {
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
    if (!error && target.find("brimstack.log") != std::string::npos && target.find("(deleted)") != std::string::npos) {
      return sizeOf(entry.path().c_str());
    }
  }
  return -1;
}

TEST(LogLimit, ReplacedFileIsGivenBackPieceByPieceWithinTheLimitAsTheNewFileGrows) {
  setenv(kVariable, "2M", 1);
  LogManager& log = LogManager::getInstance();
  bool heldInPart = false;
  int rotations = 0;
  long long previous = 0;
  for (int i = 0; i < 4000; ++i) {
    logFiller(1000);
    const long long live = sizeOf(LOG_FILE_NAME);
    const long long held = heldReplacedBytes();
    ASSERT_LE(live + std::max(0LL, sizeOf(kRotated)) + std::max(0LL, held), 2 * 1048576);
    heldInPart = heldInPart || (held > 0 && held < 1048576 - 262144);
    if (live < previous) {
      ++rotations;
      // From the second rotation on an older file is replaced: held, not yet cut away.
      if (rotations >= 2) {
        EXPECT_GT(held, 0) << "rotation " << rotations;
      }
    }
    previous = live;
  }
  EXPECT_GE(rotations, 3);
  EXPECT_TRUE(heldInPart);
  log.shutDown();
  EXPECT_EQ(heldReplacedBytes(), -1);
}

TEST(LogLimit, ZeroMeansNoLimitAndLeavesAnOlderRotatedFileAlone) {
  harness::writeFile(kRotated, "from an earlier run\n");
  const char* const settings[] = {"0", "0G"};
  for (const char* setting : settings) {
    SCOPED_TRACE(setting);
    setenv(kVariable, setting, 1);
    LogManager& log = LogManager::getInstance();
    log.startUp(true);
    const std::string message = filler(1000).substr(kFillerPrefix.size(), 1000 - kFillerPrefix.size() - 1);
    for (int i = 0; i < 34000; ++i) {
      log.log("F", "%s", message.c_str());
    }
    log.flush();
    EXPECT_EQ(sizeOf(LOG_FILE_NAME), static_cast<long long>(kStarted.size()) + 34000LL * 1000);
    EXPECT_EQ(harness::readFile(kRotated), "from an earlier run\n");
  }
}

TEST(LogLimit, StartUpWithALimitRemovesTheRotatedFileOfAnEarlierRun) {
  harness::writeFile(kRotated, std::string(5000, 'o'));
  setenv(kVariable, "2K", 1);
  LogManager::getInstance().flush();
  EXPECT_EQ(sizeOf(kRotated), -1);
  EXPECT_EQ(harness::logOnDisk(), kStarted);
}

TEST(LogLimit, LineLongerThanHalfTheLimitIsLeftOutAndTheLogGoesOn) {
  setenv(kVariable, "1K", 1);
  LogManager& log = LogManager::getInstance();
  const std::string before = logFiller(100);
  logFiller(513);
  // The earlier line is complete on disk; the long one is nowhere.
  EXPECT_EQ(harness::logOnDisk(), kStarted + before);
  const std::string after = logFiller(100);
  log.flush();
  EXPECT_EQ(harness::logOnDisk(), kStarted + before + after);
  EXPECT_EQ(sizeOf(kRotated), -1);
}

TEST(LogLimit, DirectoryInPlaceOfTheRotatedFileStartsTheLogAfreshAndKeepsTheBound) {
  harness::writeFile(std::string(kRotated) + "/keep", "x");
  setenv(kVariable, "2K", 1);
  LogManager& log = LogManager::getInstance();
  fillToHalfOf2K();
  const std::string next = logFiller(24);
  log.flush();
  EXPECT_EQ(harness::logOnDisk(), next);
  EXPECT_EQ(harness::readFile(std::string(kRotated) + "/keep"), "x");
  for (int i = 0; i < 200; ++i) {
    logFiller(100);
    ASSERT_LE(sizeOf(LOG_FILE_NAME), 1024);
  }
  log.log("Still::going()", "yes");
  log.flush();
  // The file restarted at a whole line and goes on to the latest one.
  const std::string live = harness::logOnDisk();
  const std::string last = line("Still::going()", "yes");
  EXPECT_EQ(live.compare(0, 11, "Message: \t "), 0);
  ASSERT_GE(live.size(), last.size());
  EXPECT_EQ(live.substr(live.size() - last.size()), last);
}

// Makes the working directory read-only for this process. root ignores permission bits,
// so there a read-only bind mount in a private mount namespace stands in; where neither
// works the caller skips.
bool makeWorkDirReadOnly() {
  const std::string dir = harness::workDir();
  if (geteuid() != 0) {
    return chmod(".", 0555) == 0;
  }
  return unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
         mount(dir.c_str(), dir.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
         mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0 && chdir(dir.c_str()) == 0;
}

void makeWorkDirWritable() {
  const std::string dir = harness::workDir();
  if (geteuid() != 0) {
    chmod(".", 0755);
  } else {
    umount2(dir.c_str(), MNT_DETACH);
    // Back onto the writable mount below, so that the harness can remove the folder.
    if (chdir(dir.c_str()) != 0) {
      std::perror("chdir");
    }
  }
}

TEST(LogLimit, FolderMadeReadOnlyAfterStartUpNeitherStopsTheCallsNorBreaksTheBound) {
  setenv(kVariable, "2K", 1);
  LogManager& log = LogManager::getInstance();
  logFiller(100);
  if (!makeWorkDirReadOnly()) {
    makeWorkDirWritable();
    GTEST_SKIP() << "the working directory cannot be made read-only here";
  }
  for (int i = 0; i < 100; ++i) {
    logFiller(100);
    ASSERT_LE(sizeOf(LOG_FILE_NAME), 1024);
  }
  EXPECT_EQ(log.shutDown(), 0);
  EXPECT_EQ(log.startUp(true), 0);
  log.log("After::restart()", "in a read-only folder");
  const long long size = sizeOf(LOG_FILE_NAME);
  const std::string onDisk = harness::logText();
  makeWorkDirWritable();
  EXPECT_EQ(sizeOf(kRotated), -1);
  EXPECT_LE(size, 1024);
  // What the file holds is whole lines of this run.
  ASSERT_FALSE(onDisk.empty());
  EXPECT_EQ(onDisk.back(), '\n');
  EXPECT_EQ(onDisk.compare(0, 9, "Message: "), 0);
}

// Puts a small filesystem of its own (256 KiB) on the working directory, in a private
// mount namespace; false where that cannot be done (not root, no namespaces).
bool mountSmallDisk() {
  const std::string dir = harness::workDir();
  return geteuid() == 0 && unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
         mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=256k") == 0 && chdir(dir.c_str()) == 0;
}

TEST(LogLimit, FullDiskNeitherFailsTheCallsNorStopsTheLogOnceThereIsRoomAgain) {
  setenv(kVariable, "64K", 1);
  if (!mountSmallDisk()) {
    GTEST_SKIP() << "no small filesystem can be mounted here";
  }
  LogManager& log = LogManager::getInstance();
  // Everything the disk has left goes to a ballast file.
  std::FILE* const ballast = std::fopen("ballast", "w");
  ASSERT_NE(ballast, nullptr);
  const std::string block(4096, 'b');
  while (std::fwrite(block.data(), 1, block.size(), ballast) == block.size() && std::fflush(ballast) == 0) {
  }
  std::fclose(ballast);
  for (int i = 0; i < 300; ++i) {
    logFiller(100);
  }
  unlink("ballast");
  // Once there is room the log goes on; from its next file on every line is whole.
  for (int i = 0; i < 700; ++i) {
    logFiller(100);
  }
  log.log("Last::line()", "with room again");
  log.flush();
  const std::string live = harness::logOnDisk();
  const std::string last = line("Last::line()", "with room again");
  makeWorkDirWritable();
  EXPECT_LE(live.size(), 32768u);
  EXPECT_EQ(live.compare(0, kFillerPrefix.size(), kFillerPrefix), 0);
  ASSERT_GE(live.size(), last.size());
  EXPECT_EQ(live.substr(live.size() - last.size()), last);
}

// A passing failure that keeps the log from opening a new file, started and ended at
// will: every file handle in use, or a folder standing where the file would be created.
struct Outage {
  const char* name;
  bool (*start)();
  void (*end)();
};

rlimit savedFileLimit{};

bool takeEveryFileHandle() {
  if (getrlimit(RLIMIT_NOFILE, &savedFileLimit) != 0) {
    return false;
  }
  const rlimit none{0, savedFileLimit.rlim_max};
  return setrlimit(RLIMIT_NOFILE, &none) == 0;
}

void giveFileHandlesBack() { setrlimit(RLIMIT_NOFILE, &savedFileLimit); }

// The open file lives on without its name. With a folder of that name, and a folder
// with something in it as the older file, the rotation can neither rename nor create.
bool putFoldersInPlace() {
  return unlink(LOG_FILE_NAME) == 0 && mkdir(LOG_FILE_NAME, 0755) == 0 && mkdir(kRotated, 0755) == 0 &&
         mkdir((std::string(kRotated) + "/keep").c_str(), 0755) == 0;
}

void takeFolderAway() { rmdir(LOG_FILE_NAME); }

std::string lostNotice(std::uint64_t lost) {
  return harness::logLine("LogManager::log()", "Log Reopened: " + std::to_string(lost) +
                                                   " lines were left out while no log file could be opened");
}

TEST(LogLimit, NoFileAfterARotationIsTriedAgainAtLaterLinesAndTheLogSaysWhatItLost) {
  const Outage outages[] = {
      {"too many open files", takeEveryFileHandle, giveFileHandlesBack},
      {"a folder in the file's place", putFoldersInPlace, takeFolderAway},
  };
  // Long enough for tries that fail while the outage lasts, and ending between two tries.
  const int kDuring = 2 * LOG_REOPEN_INTERVAL + 5;
  setenv(kVariable, "2K", 1);
  LogManager& log = LogManager::getInstance();
  for (const Outage& outage : outages) {
    for (const bool byShutDown : {false, true}) {
      SCOPED_TRACE(std::string(outage.name) + (byShutDown ? ", back at shut down" : ", back at a later line"));
      unlink(kRotated);
      log.startUp(true);
      const std::string first = fillToHalfOf2K();
      ASSERT_TRUE(outage.start()) << "the outage cannot be made here";
      // The first of these lines finds the file full and no new file to open.
      for (int i = 0; i < kDuring; ++i) {
        log.log("During::outage()", "line %i", i);
      }
      outage.end();
      std::vector<std::string> expected;
      int after = 0;
      if (byShutDown) {
        // The log tries once more for its last line.
        log.log("After::outage()", "line %i", after++);
        EXPECT_EQ(sizeOf(LOG_FILE_NAME), -1) << "no try at every line";
        log.shutDown();
        expected = {lostNotice(static_cast<std::uint64_t>(kDuring + after)),
                    harness::logLine("LogManager::shutDown()", "Log Closed")};
      } else {
        // It tries again every so many lines, never at every line: the line right after
        // the outage is still left out.
        while (sizeOf(LOG_FILE_NAME) < 0 && after <= LOG_REOPEN_INTERVAL) {
          log.log("After::outage()", "line %i", after++);
        }
        const int kept = after - 1;
        EXPECT_GT(kept, 0) << "no try at every line";
        EXPECT_LE(kept, LOG_REOPEN_INTERVAL);
        log.log("After::outage()", "line %i", after++);
        log.shutDown();
        expected = {lostNotice(static_cast<std::uint64_t>(kDuring + kept)),
                    harness::logLine("After::outage()", "line " + std::to_string(kept)),
                    harness::logLine("After::outage()", "line " + std::to_string(kept + 1)),
                    harness::logLine("LogManager::shutDown()", "Log Closed")};
      }
      EXPECT_EQ(harness::logLines(), expected);
      if (outage.start == takeEveryFileHandle) {
        EXPECT_EQ(harness::readFile(kRotated), first) << "the completed file is kept";
      }
      rmdir((std::string(kRotated) + "/keep").c_str());
      rmdir(kRotated);
    }
  }
}

}  // namespace
