/*
 * Checks how Installation derives the places of its companions from the path of the program. A
 * path ending in libexec/quazor/quazor counts as installed and gives a prefix; another path leaves
 * the program on its own.
 */
#include "Installation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(Installation, AProgramInLibexecQuazorFindsTheRestBelowItsPrefix) {
  for (const std::string prefix : {"/usr", "/opt/my games", "/home/me/moved-prefix"}) {
    SCOPED_TRACE(prefix);
    const Installation installation = Installation::ofProgram(prefix + "/libexec/quazor/quazor");
    EXPECT_TRUE(installation.installed());
    EXPECT_EQ(installation.joinProgram(), prefix + "/libexec/quazor/quazor-join");
    EXPECT_EQ(installation.sprites(), prefix + "/share/quazor/sprites");
  }
}

TEST(Installation, AProgramElsewhereIsNotInstalled) {
  // The folder names must match whole: quazorx and mylibexec merely contain the right words.
  for (const std::string program : {"/work/quazor/build/quazor", "/usr/bin/quazor", "/x/libexec/quazorx/quazor",
                                    "/x/mylibexec/quazor/quazor-2", "quazor"}) {
    SCOPED_TRACE(program);
    const Installation installation = Installation::ofProgram(program);
    EXPECT_FALSE(installation.installed());
    EXPECT_EQ(installation.sprites(), "");
    // With no prefix to search, the command is the program's path unchanged.
    EXPECT_EQ(installation.command(), program);
  }
  // The join program is looked for beside the program, installed or not.
  EXPECT_EQ(Installation::ofProgram("/work/build/quazor").joinProgram(), "/work/build/quazor-join");
}

// The command a player types: bin/quazor below a prefix of cmake --install, games/quazor
// in the Debian package.
TEST(Installation, TheCommandIsTheOneThePrefixHolds) {
  const std::string prefix = fs::absolute("prefix").string();
  fs::create_directories(prefix + "/libexec/quazor");
  const std::string program = prefix + "/libexec/quazor/quazor";
  // Neither command exists yet, so games/quazor is the answer when bin/quazor is absent. A
  // bin/quazor already below this prefix would break the expectation.
  EXPECT_EQ(Installation::ofProgram(program).command(), prefix + "/games/quazor");
  fs::create_directories(prefix + "/bin");
  std::ofstream(prefix + "/bin/quazor") << "#!/bin/sh\n";
  EXPECT_EQ(Installation::ofProgram(program).command(), prefix + "/bin/quazor");
}

TEST(Installation, TheRunningProgramIsFoundByItsPath) {
  const Installation running = Installation::ofRunningProgram();
  // canonical follows the /proc link to the real file, here the test's own binary.
  EXPECT_EQ(running.program(), fs::canonical("/proc/self/exe").string());
  EXPECT_FALSE(running.installed());
}

}  // namespace
