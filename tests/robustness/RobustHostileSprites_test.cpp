// A sprites/ folder whose six files are hostile: every file of the hostile corpus in
// turn stands in for all six (the title picture among them, the only one drawn), and so
// do entries that are not files at all. The game must start, animate the title and
// take its keys.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "GameSession.h"

namespace {

namespace fs = std::filesystem;
using robust::GameSession;

const char* const kSpriteFiles[] = {"spr-bike-white.txt", "spr-bike-blue.txt",   "spr-bike-green.txt",
                                    "spr-bike-red.txt",   "spr-bike-yellow.txt", "spr-quazor.txt"};

std::string corpusDir() { return e2e::sourceDir() + "/tests/fixtures/hostile-sprites"; }

std::vector<std::string> corpus() {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(corpusDir(), error)) {
    if (entry.is_regular_file()) {
      names.push_back(entry.path().filename().string());
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string testName(const std::string& name) {
  std::string clean;
  for (char c : name) {
    clean += std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_';
  }
  return clean;
}

// Plays what a player can: the title for a while (its picture's frames advance every
// second step), the menu, a match, and out with CTRL + C.
void playThrough(GameSession& game) {
  ASSERT_TRUE(game.tmux().waitFor(robust::kTitlePrompt, robust::kWait)) << game.tmux().screen();
  ASSERT_TRUE(game.waitForSteps(20)) << "the loop stopped stepping";
  ASSERT_TRUE(game.toMenu());
  ASSERT_TRUE(game.toMatch());
  ASSERT_TRUE(game.toMenu());
  ASSERT_TRUE(game.interrupt());
  EXPECT_EQ(game.exitStatus(), 1);
  EXPECT_EQ(game.reports(), "");
}

class HostileSpriteFile : public testing::TestWithParam<std::string> {};

TEST_P(HostileSpriteFile, StandingInForEverySpriteLeavesTheGamePlayable) {
  const std::string dir = e2e::makeGameDir(false);
  fs::create_directory(dir + "/sprites");
  for (const char* name : kSpriteFiles) {
    fs::copy_file(corpusDir() + "/" + GetParam(), dir + "/sprites/" + name);
  }
  GameSession game(80, 24);
  game.startIn(dir);
  playThrough(game);
  EXPECT_EQ(game.logCount("Loading sprite sprites/"), 6);
}

INSTANTIATE_TEST_SUITE_P(Corpus, HostileSpriteFile, testing::ValuesIn(corpus()),
                         [](const testing::TestParamInfo<std::string>& info) { return testName(info.param); });

TEST(HostileSpriteCorpus, IsThere) { EXPECT_GE(corpus().size(), 10U) << corpusDir(); }

// Entries under the sprite names that are not regular files: opening or reading them
// could block for ever, never end, or fail in ways a file does not.
struct StrangeEntry {
  const char* name;
  void (*make)(const std::string& path);
};

void PrintTo(const StrangeEntry& entry, std::ostream* out) { *out << entry.name; }

const StrangeEntry kStrangeEntries[] = {
    {"Directory", [](const std::string& path) { fs::create_directory(path); }},
    {"Fifo", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); }},
    {"EndlessDevice", [](const std::string& path) { fs::create_symlink("/dev/zero", path); }},
    {"EndlessRandomDevice", [](const std::string& path) { fs::create_symlink("/dev/urandom", path); }},
    {"DanglingLink", [](const std::string& path) { fs::create_symlink(path + ".missing", path); }},
    {"LinkToItself", [](const std::string& path) { fs::create_symlink(path, path); }},
};

class StrangeSpriteEntry : public testing::TestWithParam<StrangeEntry> {};

TEST_P(StrangeSpriteEntry, StandingInForEverySpriteLeavesTheGamePlayable) {
  const std::string dir = e2e::makeGameDir(false);
  fs::create_directory(dir + "/sprites");
  for (const char* name : kSpriteFiles) {
    GetParam().make(dir + "/sprites/" + name);
  }
  GameSession game(80, 24);
  game.startIn(dir);
  playThrough(game);
  EXPECT_EQ(game.logCount("file cannot be opened"), 6);
}

INSTANTIATE_TEST_SUITE_P(Entries, StrangeSpriteEntry, testing::ValuesIn(kStrangeEntries),
                         [](const testing::TestParamInfo<StrangeEntry>& info) { return std::string(info.param.name); });

}  // namespace
