// A working directory where the log cannot be written. The game must play all the
// same, silently without its log. The suite runs as root, which ignores permission bits,
// so an unwritable directory is made in one of two ways: a read-only bind mount of the
// game directory in a private mount namespace (where unshare is allowed), and a
// directory standing where the log file would be created.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "GameSession.h"

namespace {

using robust::GameSession;

struct ReadOnlyCase {
  const char* name;
  // Prepares dir and gives the prelude that starts the game in it; nothing when the way
  // is not available on this machine.
  std::optional<std::string> (*prepare)(const std::string& dir);
};

void PrintTo(const ReadOnlyCase& c, std::ostream* out) { *out << c.name; }

std::optional<std::string> readOnlyMount(const std::string& dir) {
  // The probe fails where mount namespaces are not allowed (an unprivileged container).
  if (std::system("unshare -m true >/dev/null 2>&1") != 0) {
    return std::nullopt;
  }
  // Mounted over itself, read-only; the cd after the mount enters the read-only view,
  // the process's old working directory would still be the writable one.
  return "unshare -m /bin/sh -c " +
         robust::shellQuote("mount --bind \"$0\" \"$0\" && mount -o remount,bind,ro \"$0\" && cd \"$0\" && "
                            "if touch probe 2>/dev/null; then echo writable; exit 9; fi; exec \"$@\"") +
         " " + robust::shellQuote(dir);
}

std::optional<std::string> logNameTaken(const std::string& dir) {
  std::filesystem::create_directory(dir + "/brimstack.log");
  return std::string();
}

// Both computer bikes are in: "ENABLED" under "Bot1" (bottom left) and "Bot2" (top right).
bool botsEnabled(const std::vector<std::string>& rows) {
  return rows[20].rfind("  ENABLED", 0) == 0 && rows[5].size() >= 72 && rows[5].substr(65, 7) == "ENABLED";
}

class UnwritableDirectory : public testing::TestWithParam<ReadOnlyCase> {};

TEST_P(UnwritableDirectory, TheGamePlaysWithoutALog) {
  GameSession game(80, 24);
  const std::string dir = e2e::makeGameDir(true);
  const std::optional<std::string> prelude = GetParam().prepare(dir);
  if (!prelude) {
    GTEST_SKIP() << "mount namespaces are not available here";
  }
  game.startIn(dir, "screen-256color", *prelude);
  e2e::Tmux& tmux = game.tmux();
  // No log to follow: every step is seen on the screen.
  ASSERT_TRUE(tmux.waitFor(robust::kTitlePrompt, robust::kWait)) << tmux.screen();
  tmux.keys({"Space"});
  ASSERT_TRUE(tmux.waitFor(robust::kMenuPrompt, robust::kWait)) << tmux.screen();
  tmux.keys({"3", "4"});
  ASSERT_TRUE(tmux.waitUntil([&](const std::string&) { return botsEnabled(tmux.rows()); }, robust::kWait))
      << tmux.screen();
  tmux.keys({"Space"});
  ASSERT_TRUE(tmux.waitUntil([](const std::string& s) { return s.rfind(std::string(80, '#'), 0) == 0; },
                             robust::kWait))
      << tmux.screen();
  tmux.keys({"Space"});
  ASSERT_TRUE(tmux.waitFor(robust::kMenuPrompt, robust::kWait)) << tmux.screen();

  ASSERT_TRUE(game.interrupt());
  EXPECT_EQ(game.exitStatus(), 1) << "9 means the directory was writable after all";
  EXPECT_EQ(game.reports(), "");
  EXPECT_FALSE(std::filesystem::is_regular_file(dir + "/brimstack.log"));
  EXPECT_FALSE(std::filesystem::exists(dir + "/probe"));
}

INSTANTIATE_TEST_SUITE_P(Ways, UnwritableDirectory,
                         testing::Values(ReadOnlyCase{"ReadOnlyBindMount", readOnlyMount},
                                         ReadOnlyCase{"LogNameTakenByADirectory", logNameTaken}),
                         [](const testing::TestParamInfo<ReadOnlyCase>& info) { return std::string(info.param.name); });

}  // namespace
