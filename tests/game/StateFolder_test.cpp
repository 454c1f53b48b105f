/*
 * Checks where the state and runtime folders lie, how the state folder is made and kept private,
 * and how its sprites link is set. The tests change the environment of their own process and build
 * real folders, files and links by relative name, so they need a writable working directory
 * without leftovers: create_symlink throws where an entry already exists. Filesystem calls under
 * test get absolute paths, and a failure shows as a false return plus a message naming the path.
 */
#include "StateFolder.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// A null variable is removed from the environment, while "" stays set but empty; both must count
// as no folder. An empty base expects that no folder was found.
struct BaseCase {
  const char* name;
  const char* stateHome;  // null: unset
  const char* home;
  const char* base;
};

TEST(StateFolder, LiesBelowAnAbsoluteXdgStateHomeElseBelowHome) {
  const BaseCase cases[] = {
      {"XDG_STATE_HOME absolute", "/xdg/state", "/home/me", "/xdg/state"},
      {"XDG_STATE_HOME unset", nullptr, "/home/me", "/home/me/.local/state"},
      {"XDG_STATE_HOME empty", "", "/home/me", "/home/me/.local/state"},
      {"XDG_STATE_HOME relative", "relative/state", "/home/me", "/home/me/.local/state"},
      {"neither", nullptr, nullptr, ""},
      {"a relative one alone", "relative/state", nullptr, ""},
  };
  for (const BaseCase& c : cases) {
    SCOPED_TRACE(c.name);
    // setenv takes no null value, hence the two branches; the last argument 1 overwrites what the
    // previous case left.
    c.stateHome == nullptr ? unsetenv("XDG_STATE_HOME") : setenv("XDG_STATE_HOME", c.stateHome, 1);
    c.home == nullptr ? unsetenv("HOME") : setenv("HOME", c.home, 1);
    EXPECT_EQ(stateFolder::base(), c.base);
    // Without a base the path is empty too, not "/quazor", which would lie in the root folder.
    EXPECT_EQ(stateFolder::path(), *c.base == '\0' ? std::string() : std::string(c.base) + "/quazor");
  }
  // The last case above left HOME unset, so no home folder plays a part in these answers.
  for (const char* runtime : {"", "run/user/1000"}) {
    setenv("XDG_RUNTIME_DIR", runtime, 1);
    EXPECT_EQ(stateFolder::runtimeFolder(), "");
  }
  setenv("XDG_RUNTIME_DIR", "/run/user/1000", 1);
  EXPECT_EQ(stateFolder::runtimeFolder(), "/run/user/1000/quazor");
}

TEST(StateFolder, IsMadeWithItsParentsButNotBelowAFile) {
  std::string error;
  ASSERT_TRUE(stateFolder::make(fs::absolute("a/b/quazor").string(), error)) << error;
  EXPECT_TRUE(fs::is_directory("a/b/quazor"));
  ASSERT_TRUE(stateFolder::make(fs::absolute("a/b/quazor").string(), error)) << "made twice";
  // The temporary stream is closed at the end of the statement, so the file is on disk before make
  // runs. A regular file as parent stops even root, which permission bits would not.
  std::ofstream("file") << "x\n";
  const std::string below = fs::absolute("file/quazor").string();
  EXPECT_FALSE(stateFolder::make(below, error));
  EXPECT_EQ(error, "cannot make the state folder " + below);
}

// lstat looks at a link itself, not its target. The mask drops the file type, so 0100600 becomes
// 0600; a missing entry gives 0, which matches none of the expected modes.
mode_t modeOf(const std::string& path) {
  struct stat status {};
  return lstat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// A folder and logs that an earlier version left readable to everyone become the
// owner's alone; a link named like a log is left as it is, and so is what it leads to.
TEST(StateFolder, IsKeptToItsOwnerWithItsLogs) {
  fs::create_directories("state");
  // Set explicitly, since the umask decides the mode at creation.
  chmod("state", 0755);
  std::ofstream("state/brimstack.log") << "keys\n";
  std::ofstream("state/brimstack.log.1") << "older keys\n";
  chmod("state/brimstack.log", 0644);
  chmod("state/brimstack.log.1", 0664);
  std::ofstream("shared") << "not a log\n";
  chmod("shared", 0644);
  std::string error;
  ASSERT_TRUE(stateFolder::keepPrivate(fs::absolute("state").string(), error)) << error;
  EXPECT_EQ(modeOf("state"), 0700u);
  EXPECT_EQ(modeOf("state/brimstack.log"), 0600u);
  EXPECT_EQ(modeOf("state/brimstack.log.1"), 0600u);
  // An emptied or recreated log would give end-of-file here instead of the first letter of "keys".
  EXPECT_EQ(std::ifstream("state/brimstack.log").get(), 'k') << "the log's content is kept";

  fs::remove("state/brimstack.log.1");
  fs::create_symlink(fs::absolute("shared"), "state/brimstack.log.1");
  ASSERT_TRUE(stateFolder::keepPrivate(fs::absolute("state").string(), error)) << error;
  // chmod follows links, so calling it on the linked log name would have turned this 0644 into
  // 0600.
  EXPECT_EQ(modeOf("shared"), 0644u);

  const std::string missing = fs::absolute("missing").string();
  EXPECT_FALSE(stateFolder::keepPrivate(missing, error));
  EXPECT_EQ(error, "cannot keep the state folder " + missing + " to yourself (chmod 700)");
}

// What stands at the link's path before the call. The numeric value also names the case's folder.
enum class Entry { NOTHING, RIGHT_LINK, OTHER_LINK, DANGLING_LINK, FOLDER, FILE };

TEST(StateFolder, LinksThePicturesUnlessThePlayersOwnStandInTheWay) {
  const struct {
    const char* name;
    Entry entry;
    // Whether a link to the pictures stands there afterwards. The player's folder has false here
    // and yet no error: it is left in place and the call still succeeds.
    bool linked;
    // The message after the link's path; empty when the call must return true.
    const char* error;
  } cases[] = {
      {"nothing there", Entry::NOTHING, true, ""},
      {"the right link", Entry::RIGHT_LINK, true, ""},
      {"a link elsewhere", Entry::OTHER_LINK, true, ""},
      {"a dangling link", Entry::DANGLING_LINK, true, ""},
      {"the player's folder", Entry::FOLDER, false, ""},
      {"a file", Entry::FILE, false, " is in the way of the link to the installed pictures; move it away"},
  };
  fs::create_directory("pictures");
  fs::create_directory("elsewhere");
  const std::string pictures = fs::absolute("pictures").string();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a state folder of its own, so no entry meets the one before: FOLDER is 4 and
    // uses state-4.
    const std::string state = fs::absolute(std::string("state-") + std::to_string(static_cast<int>(c.entry))).string();
    fs::create_directory(state);
    const std::string link = state + "/sprites";
    switch (c.entry) {
      case Entry::NOTHING:
        break;
      case Entry::RIGHT_LINK:
        fs::create_symlink(pictures, link);
        break;
      case Entry::OTHER_LINK:
        fs::create_symlink(fs::absolute("elsewhere"), link);
        break;
      case Entry::DANGLING_LINK:
        // The target is never created. A check that follows links would find nothing here, though
        // the name is taken.
        fs::create_symlink(fs::absolute("gone"), link);
        break;
      case Entry::FOLDER:
        fs::create_directory(link);
        break;
      case Entry::FILE:
        std::ofstream(link) << "the player's file\n";
        break;
    }
    std::string error;
    EXPECT_EQ(stateFolder::linkPictures(state, pictures, error), *c.error == '\0');
    EXPECT_EQ(error, *c.error == '\0' ? std::string() : link + c.error);
    if (c.linked) {
      // read_symlink gives the stored target, so this also proves that a link elsewhere was
      // replaced.
      EXPECT_EQ(fs::read_symlink(link).string(), pictures);
    } else {
      EXPECT_FALSE(fs::is_symlink(link));
    }
  }
  // Making the new link through the old one, as if it were a folder, would have left an entry in
  // here.
  EXPECT_TRUE(fs::is_empty("elsewhere"));
}

}  // namespace
