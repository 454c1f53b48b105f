// The installed quazor's board commands: they work in the state folder, as the arcade
// does, whatever the current folder, and keep the board's file to its owner.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "Installed.h"

namespace {

using installed::makeTempDir;

// The runs share one home and one empty current folder, so each later command meets the state that
// the earlier ones left.
TEST(InstalledBoard, IsKeptInTheStateFolderWhateverTheCurrentFolder) {
  const std::string prefix = installed::installScratch();
  ASSERT_FALSE(prefix.empty());
  const std::string home = makeTempDir("quazor-home");
  const std::string cwd = makeTempDir("quazor-cwd");
  // Unsetting XDG_STATE_HOME makes the state folder follow HOME; a value inherited from the
  // caller's environment would put the board somewhere other than the path checked below.
  const std::string command = "cd " + installed::shellQuote(cwd) + " && " +
                              installed::commandLine(prefix + "/" + installed::kCommand,
                                                     {"-u", "XDG_STATE_HOME", "HOME=" + home});
  installed::Result result = installed::run(command + " --board");
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "The board is empty: no match has been recorded yet.\n");
  EXPECT_EQ(result.err, "");
  const std::string board = home + "/.local/state/quazor/board.sqlite";
  struct stat status {};
  // Listing an empty board is expected to create its file already, so this must succeed before any
  // match is recorded.
  ASSERT_EQ(stat(board.c_str(), &status), 0) << board;
  // The mask drops the file type bits: a regular file's 0100600 becomes 0600.
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  EXPECT_EQ(installed::entries(cwd), std::vector<std::string>());

  result = installed::run(command + " --forget alice");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "quazor: nobody on the board is called alice\n");
  result = installed::run(command + " --board --board-url postgresql://127.0.0.1:1/none");
  EXPECT_EQ(result.status, 1);
  // Searching backwards from position 0 matches only a prefix, which leaves the reason after the
  // colon open.
  EXPECT_EQ(result.err.rfind("quazor: the board (postgresql://127.0.0.1:1/none) is away: ", 0), 0u) << result.err;
  EXPECT_EQ(installed::entries(cwd), std::vector<std::string>());
}

}  // namespace
