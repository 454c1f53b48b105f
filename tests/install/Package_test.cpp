// The Debian package that cpack -G DEB makes from the build: its files below /usr, its
// control fields, and the quazor command of an unpacked copy.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "Installed.h"

namespace {

using installed::shellQuote;

// Builds the package into a scratch folder of its own, so that runs side by side do not
// share cpack's staging folder. Empty when cpack failed.
std::string makePackage() {
  const std::string dir = installed::makeTempDir("quazor-deb");
  const installed::Result result =
      installed::run("cd " + shellQuote(dir) + " && " + shellQuote(installed::cpackCommand()) + " -G DEB --config " +
                     shellQuote(installed::buildDir() + "/CPackConfig.cmake") + " -B " + shellQuote(dir));
  if (result.status != 0) {
    ADD_FAILURE() << "cpack failed with status " << result.status << ":\n" << result.out << result.err;
    return std::string();
  }
  for (const std::string& name : installed::entries(dir)) {
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".deb") == 0) {
      return dir + "/" + name;
    }
  }
  ADD_FAILURE() << "cpack made no .deb:\n" << result.out;
  return std::string();
}

std::string field(const std::string& package, const std::string& name) {
  std::string value = installed::run("dpkg-deb -f " + shellQuote(package) + " " + name).out;
  while (!value.empty() && value.back() == '\n') {
    value.pop_back();
  }
  return value;
}

// One line of dpkg-deb -c: mode, owner, size, date, time, path.
struct Entry {
  std::string mode;
  std::string owner;
  std::string path;
};

std::vector<Entry> contents(const std::string& package) {
  std::vector<Entry> found;
  for (const std::string& line : installed::linesOf(installed::run("dpkg-deb -c " + shellQuote(package)).out)) {
    std::istringstream in(line);
    Entry entry;
    std::string size, date, time;
    in >> entry.mode >> entry.owner >> size >> date >> time >> entry.path;
    found.push_back(entry);
  }
  return found;
}

const Entry* find(const std::vector<Entry>& entries, const std::string& path) {
  const auto at = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.path == path; });
  return at == entries.end() ? nullptr : &*at;
}

TEST(DebianPackage, HoldsTheCommandProgramSpritesAndManPageBelowUsr) {
  const std::string package = makePackage();
  ASSERT_FALSE(package.empty());
  const std::vector<Entry> entries = contents(package);
  ASSERT_FALSE(entries.empty());

  struct Expected {
    std::string path;
    const char* mode;
  };
  std::vector<Expected> expected = {{installed::kCommand, "-rwxr-xr-x"},
                                    {installed::kProgram, "-rwxr-xr-x"},
                                    {installed::kManPage, "-rw-r--r--"},
                                    {installed::kReadme, "-rw-r--r--"}};
  for (const std::string& sprite : installed::kSprites) {
    expected.push_back({installed::kSpriteDir + "/" + sprite, "-rw-r--r--"});
  }
  for (const Expected& file : expected) {
    const Entry* entry = find(entries, "./usr/" + file.path);
    ASSERT_NE(entry, nullptr) << "missing ./usr/" << file.path;
    EXPECT_EQ(entry->mode, file.mode) << file.path;
    EXPECT_EQ(entry->owner, "root/root") << file.path;
  }
  for (const Entry& entry : entries) {
    EXPECT_EQ(entry.path.rfind("./usr/", 0), 0U) << entry.path << " lies outside /usr";
  }
}

TEST(DebianPackage, NamesItsSectionVersionMaintainerDependenciesAndDescription) {
  const std::string package = makePackage();
  ASSERT_FALSE(package.empty());
  EXPECT_EQ(field(package, "Package"), "quazor");
  EXPECT_EQ(field(package, "Section"), "games");
  EXPECT_EQ(field(package, "Version"), installed::projectVersion());
  std::string architecture = installed::run("dpkg --print-architecture").out;
  architecture.erase(architecture.find_last_not_of('\n') + 1);
  EXPECT_EQ(field(package, "Architecture"), architecture);

  const std::string maintainer = field(package, "Maintainer");
  EXPECT_NE(maintainer.find(" <"), std::string::npos) << maintainer;
  EXPECT_NE(maintainer.find('@'), std::string::npos) << maintainer;
  EXPECT_EQ(maintainer.back(), '>') << maintainer;

  // Worked out from the program's libraries: the ncurses runtime and the C++ library.
  const std::string depends = field(package, "Depends");
  EXPECT_NE(depends.find("libncursesw6"), std::string::npos) << depends;
  EXPECT_NE(depends.find("libstdc++6"), std::string::npos) << depends;

  // A short description on the first line, then the long one, every line within 80
  // columns.
  const std::vector<std::string> description = installed::linesOf(field(package, "Description"));
  ASSERT_GE(description.size(), 2U);
  EXPECT_FALSE(description[0].empty());
  for (size_t i = 1; i < description.size(); ++i) {
    EXPECT_EQ(description[i].rfind(" ", 0), 0U) << description[i];
    EXPECT_LE(description[i].size(), 80U) << description[i];
  }
}

TEST(DebianPackage, UnpackedAnywhereStartsTheGameWithItsPictures) {
  const std::string package = makePackage();
  ASSERT_FALSE(package.empty());
  const std::string root = installed::makeTempDir("quazor-unpacked");
  ASSERT_EQ(installed::run("dpkg-deb -x " + shellQuote(package) + " " + shellQuote(root)).status, 0);
  const std::string home = installed::makeTempDir("quazor-home");
  const std::string state = home + "/.local/state/quazor";

  installed::Session session;
  session.start(installed::commandLine(root + "/usr/" + installed::kCommand, {"-u", "XDG_STATE_HOME", "HOME=" + home}),
                installed::makeTempDir("quazor-cwd"));
  EXPECT_TRUE(session.waitForTitle(root + "/usr/" + installed::kSpriteDir + "/spr-quazor.txt"))
      << session.tmux().screen();
  EXPECT_FALSE(installed::readFile(state + "/brimstack.log").empty());
  EXPECT_EQ(session.interrupt(), 1);
}

}  // namespace
