// tools/play.sh builds the game and starts it with the script's own arguments. The
// script runs from a scratch copy of the project's layout: its own tools/play.sh, a
// tools/packages.sh and a cmake on PATH that record their calls instead of installing
// and building, and a build/quazor that is this build's game.

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "Scripts.h"

namespace {

namespace fs = std::filesystem;

class PlayScript : public testing::Test {
 protected:
  void SetUp() override {
    root_ = scripts::makeTempDir("quazor-play");
    bin_ = scripts::makeTempDir("quazor-play-bin");
    calls_ = root_ + "/calls";
    fs::create_directories(root_ + "/tools");
    fs::create_directories(root_ + "/build");
    fs::copy_file(scripts::sourcePath("tools/play.sh"), root_ + "/tools/play.sh");
    stub(root_ + "/tools/packages.sh", "packages.sh");
    stub(bin_ + "/cmake", "cmake");
    fs::create_symlink(scripts::quazorBinary(), root_ + "/build/quazor");
  }
  // A script that appends its name and arguments to the calls file.
  void stub(const std::string& path, const std::string& name) const {
    std::ofstream(path) << "#!/bin/sh\necho " << name << " \"$@\" >>" << scripts::shellQuote(calls_) << "\n";
    chmod(path.c_str(), 0755);
  }
  scripts::Result play(const std::string& arguments) const {
    return scripts::run("cd / && PATH=" + scripts::shellQuote(bin_) + ":\"$PATH\" bash " +
                        scripts::shellQuote(root_ + "/tools/play.sh") + " " + arguments);
  }

  std::string root_;
  std::string bin_;
  std::string calls_;
};

TEST_F(PlayScript, PassesItsArgumentsToTheGame) {
  const scripts::Result version = play("--version");
  EXPECT_EQ(version.status, 0) << version.err;
  EXPECT_EQ(version.out.rfind("quazor ", 0), 0U) << version.out;
  EXPECT_EQ(version.err, "");
  // It installed what it needs and built before starting the game.
  const std::vector<std::string> calls = scripts::linesOf(scripts::readFile(calls_));
  ASSERT_EQ(calls.size(), 3U) << scripts::readFile(calls_);
  EXPECT_EQ(calls[0], "packages.sh play");
  EXPECT_EQ(calls[1].rfind("cmake -S . -B build ", 0), 0U) << calls[1];
  EXPECT_EQ(calls[2].rfind("cmake --build build ", 0), 0U) << calls[2];

  const scripts::Result refused = play("--bogus");
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.err, "quazor: unknown argument '--bogus'; see quazor --help\n");
  // Arguments go on one by one, blanks and all.
  const scripts::Result word = play("'two words'");
  EXPECT_EQ(word.status, 2);
  EXPECT_EQ(word.err, "quazor: unknown argument 'two words'; see quazor --help\n");
}

}  // namespace
