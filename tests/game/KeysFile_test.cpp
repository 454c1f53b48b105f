/*
 * Exercises KeysFile on real files: reading, locking, replacing, and refusing what is no plain
 * file. A change runs lock, read, replace, and the lock lasts until the KeysFile goes out of
 * scope, so the tests close a block or a lambda before they look at the folder. Two tests fork
 * children that report only through their exit status, since an expectation that failed in a child
 * would not reach the parent.
 */
#include "KeysFile.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "FileInFolder.h"

namespace {

namespace fs = std::filesystem;

// A keys file in a folder of its own below the test's working folder.
class KeysFileTest : public FileInFolder {
 protected:
  KeysFileTest() : FileInFolder("ssh", "authorized_keys") {}
  void write(const std::string& bytes, mode_t mode) {
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before its mode changes.
    std::ofstream(path_, std::ios::binary) << bytes;
    chmod(path_.c_str(), mode);
  }
};

TEST_F(KeysFileTest, ReplacesTheFileKeepingItsModeAndLeavesNothingBeside) {
  // 0640 differs from the 0600 that a new file gets, so a replace that forgot the old mode would
  // show.
  write("# mine\n", 0640);
  {
    KeysFile keys(path_);
    std::string error;
    std::string bytes;
    ASSERT_TRUE(keys.lock(error)) << error;
    EXPECT_EQ(folder(), (std::vector<std::string>{"authorized_keys", "authorized_keys.lock"}));
    ASSERT_TRUE(keys.read(bytes, error)) << error;
    EXPECT_EQ(bytes, "# mine\n");
    ASSERT_TRUE(keys.replace(bytes + "more\n", error)) << error;
  }
  EXPECT_EQ(contents(), "# mine\nmore\n");
  EXPECT_EQ(mode(), 0640U);
  EXPECT_EQ(folder(), std::vector<std::string>{"authorized_keys"});
}

TEST_F(KeysFileTest, ANewFileIsForItsUserAlone) {
  KeysFile keys(path_);
  std::string error;
  // Starts non-empty to prove that reading a missing file succeeds and clears the string.
  std::string bytes = "x";
  ASSERT_TRUE(keys.read(bytes, error)) << error;
  EXPECT_EQ(bytes, "");
  ASSERT_TRUE(keys.replace("new\n", error)) << error;
  EXPECT_EQ(contents(), "new\n");
  EXPECT_EQ(mode(), 0600U);
}

TEST_F(KeysFileTest, RefusesALinkAndWhatIsNoPlainFile) {
  std::ofstream("elsewhere") << "# theirs\n";
  // The target is absolute because a relative one would be looked up from the link's own folder.
  fs::create_symlink(fs::absolute("elsewhere"), path_);
  KeysFile keys(path_);
  std::string error;
  std::string bytes;
  EXPECT_FALSE(keys.read(bytes, error));
  EXPECT_EQ(error, path_ + " is a link; quazor changes only a plain file");
  EXPECT_TRUE(KeysFile::refusedAt(path_, error));
  // Removes the link itself, not the file it points to.
  fs::remove(path_);
  fs::create_directory(path_);
  EXPECT_FALSE(keys.read(bytes, error));
  EXPECT_EQ(error, path_ + " is not a plain file");
  fs::remove(path_);
  EXPECT_FALSE(KeysFile::refusedAt(path_, error));
}

// A file size limit fails the write as a full disk does.
TEST_F(KeysFileTest, AWriteThatFailsLeavesTheFileUntouched) {
  const std::string before = "# mine\nssh-ed25519 AAAA me\n";
  write(before, 0644);
  struct stat old {};
  ASSERT_EQ(stat(path_.c_str(), &old), 0);
  const pid_t child = fork();
  if (child == 0) {
    // By default this signal would kill the child at the limit; ignored, it lets the write return
    // an error instead.
    signal(SIGXFSZ, SIG_IGN);
    // The 27 bytes read plus 8192 more make 8219, well past 4096. The limit is set in the child,
    // so the test process keeps its own.
    const rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    // _exit runs no destructor: the file is let go of before it.
    const bool refused = [&] {
      KeysFile keys(path_);
      std::string error;
      std::string bytes;
      return keys.lock(error) && keys.read(bytes, error) && !keys.replace(bytes + std::string(8192, 'x'), error) &&
             error.rfind("cannot write " + fs::path(path_).parent_path().string() + "/.authorized_keys.", 0) == 0;
    }();
    _exit(refused ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the write did not fail with its line";
  struct stat now {};
  ASSERT_EQ(stat(path_.c_str(), &now), 0);
  // The same inode shows that no new file was renamed over the old one.
  EXPECT_EQ(now.st_ino, old.st_ino);
  EXPECT_EQ(contents(), before);
  EXPECT_EQ(folder(), std::vector<std::string>{"authorized_keys"});
}

// Processes that each add a line under the lock, all at once: every line arrives.
TEST_F(KeysFileTest, ChangesMadeAtOnceEachTakeEffectUnderTheLock) {
  write("# mine\n", 0600);
  constexpr int kWriters = 12;
  std::vector<pid_t> children;
  for (int i = 0; i < kWriters; ++i) {
    const pid_t child = fork();
    if (child == 0) {
      const bool added = [&] {
        KeysFile keys(path_);
        std::string error;
        std::string bytes;
        if (!keys.lock(error) || !keys.read(bytes, error)) {
          return false;
        }
        // Long enough between read and rename for the others to come in.
        usleep(20000);
        // Without the lock, two writers could read the same bytes and the later rename would drop
        // the earlier line.
        return keys.replace(bytes + "line " + std::to_string(i) + "\n", error);
      }();
      _exit(added ? 0 : 1);
    }
    children.push_back(child);
  }
  for (const pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const std::string after = contents();
  for (int i = 0; i < kWriters; ++i) {
    EXPECT_NE(after.find("line " + std::to_string(i) + "\n"), std::string::npos) << i << "\n" << after;
  }
  // One newline for the first line and one per writer, 13 in all, so no line came twice.
  EXPECT_EQ(std::count(after.begin(), after.end(), '\n'), kWriters + 1);
  EXPECT_EQ(folder(), std::vector<std::string>{"authorized_keys"});
}

}  // namespace
