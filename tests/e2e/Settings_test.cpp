// The settings file and the options screen in the real quazor in a tmux pane: a match
// steered with a layout's keys, the lines of a file that change nothing, keys chosen on
// the options screen, and the menu's choices kept from one run to the next. Each game
// reads the settings of its own game directory (see e2e::configHome).

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "../support/ScreenLayout.h"
#include "GameFixture.h"
#include "Tmux.h"

namespace {

constexpr int kWait = 30000;  // generous: sanitizer builds on a busy machine step slowly

using e2e::countOf;

class SettingsGame : public e2e::GameFixture<> {
 protected:
  std::string settingsPath() const { return e2e::configHome(dir_) + "/quazor/settings"; }
  void writeSettings(const std::string& bytes) const {
    std::filesystem::create_directories(e2e::configHome(dir_) + "/quazor");
    std::ofstream(settingsPath(), std::ios::binary) << bytes;
  }
  std::string settingsText() const {
    std::ifstream in(settingsPath(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  // A game in a fresh directory whose settings file holds the bytes.
  void launchWith(const std::string& bytes) {
    open(80, 24);
    writeSettings(bytes);
    tmux().startGame(dir_);
  }
  bool waitForLog(const std::string& text, int count = 1) const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWait);
    while (countOf(log(), text) < count && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return countOf(log(), text) >= count;
  }
  // The red bike's heading character on the screen, or a blank while none shows.
  char player2Heading() {
    for (const auto& row : tmux().cells()) {
      for (const e2e::Cell& cell : row) {
        if (cell.foreground == screen::kRed && (cell.ch == '^' || cell.ch == 'v' || cell.ch == '<' || cell.ch == '>')) {
          return cell.ch;
        }
      }
    }
    return ' ';
  }
  bool waitForHeading(char heading) {
    return tmux().waitUntil([&](const std::string&) { return player2Heading() == heading; }, kWait);
  }
  // Waits until the game has taken this many more keys than it had.
  bool waitForKeys(int count) const { return waitForLog("Got Keyboard Event", count); }
};

// With keyboard = azerty, player 2 steers with z q s d: q turns the bike and never
// quits, on the game-over screen either, where x ends the game.
TEST_F(SettingsGame, AzertyPlayer2SteersWithZqsdAndXQuitsWhereQDoesNot) {
  const std::string settings = "# AZERTY here\nkeyboard = azerty\nseats = 2\n";
  launchWith(settings);
  ASSERT_TRUE(tmux().waitFor("Player 1: arrow keys   Player 2: z q s d   p: pause   x: quit", kWait)) << tmux().screen();
  tmux().keys({"Space"});
  ASSERT_TRUE(waitForLog("State is now MENU", 2)) << log();
  tmux().keys({"Space"});
  ASSERT_TRUE(waitForLog("State is now GAME", 2)) << log();
  ASSERT_TRUE(waitForHeading('<')) << tmux().screen();
  tmux().type("z");
  ASSERT_TRUE(waitForHeading('^')) << tmux().screen();
  tmux().type("q");
  ASSERT_TRUE(waitForHeading('<')) << tmux().screen();
  // Player 2 alone rides into the border: the game-over screen.
  ASSERT_TRUE(tmux().waitFor("GAME OVER", kWait)) << tmux().screen();
  const int keysBefore = countOf(log(), "Got Keyboard Event");
  tmux().type("q");
  ASSERT_TRUE(waitForKeys(keysBefore + 1)) << log();
  tmux().type("4");
  ASSERT_TRUE(waitForKeys(keysBefore + 2)) << log();
  EXPECT_FALSE(tmux().dead());
  EXPECT_EQ(countOf(log(), "Quit"), 0) << "q ended the game";
  tmux().type("x");
  ASSERT_TRUE(tmux().waitUntil([&](const std::string&) { return tmux().dead(); }, kWait)) << tmux().screen();
  // tmux does not always get to note the status of a pane whose terminal closed first;
  // where it did, it is the status of a normal end.
  if (tmux().exitStatus() != -1) {
    EXPECT_EQ(tmux().exitStatus(), 0);
  }
  EXPECT_EQ(countOf(log(), "Quit"), 1);
  // The 4 switched bike 2 on after the match: a choice made on the game-over screen is the
  // menu's too, and is kept; every other line stays.
  EXPECT_EQ(settingsText(), "# AZERTY here\nkeyboard = azerty\nseats = 2 4\n");
}

// Every kind of bad line: the game plays with that setting's default, the log has a line
// for each naming its line number, the options screen shows them, and the file stays
// byte for byte as it was.
TEST_F(SettingsGame, BadLinesAreLoggedAndShownAndTheFileStaysAsItWas) {
  const std::string settings =
      "wall-length = 99\ncolour = red\nplayer2.up = ww\nplayer2.left = q\npause = m\npause = n\nno equals\n";
  launchWith(settings);
  ASSERT_TRUE(tmux().waitFor("Player 2: w a s d   p: pause   q: quit", kWait)) << tmux().screen();
  const std::string file = settingsPath();
  for (const std::string& line :
       {file + " line 1: wall-length \"99\": the wall length is a whole number from 0 to 80",
        file + " line 2: unknown setting \"colour\"",
        file + " line 3: player2.up \"ww\": not a key: one character, or Up, Down, Left or Right",
        file + " line 4: player2.left \"q\": the key of quit already",
        file + " line 6: \"pause\" is set again (first on line 5): it keeps its default",
        file + " line 7: not a setting: write name = value"}) {
    EXPECT_EQ(countOf(log(), line), 1) << line << "\n" << log();
  }
  tmux().type("o");
  ASSERT_TRUE(tmux().waitFor("Options", kWait)) << tmux().screen();
  for (const char* shown : {"line 1: wall-length \"99\": the wall length is a whole number from 0 to 80",
                            "line 2: unknown setting \"colour\"", "line 7: not a setting: write name = value"}) {
    EXPECT_TRUE(tmux().waitFor(shown, kWait)) << shown << "\n" << tmux().screen();
  }
  tmux().keys({"Escape"});
  ASSERT_TRUE(tmux().waitFor("Press SPACE to start", kWait)) << tmux().screen();
  tmux().keys({"Space"});
  ASSERT_TRUE(tmux().waitFor("Wall Length", kWait)) << tmux().screen();
  EXPECT_NE(tmux().screen().find("50"), std::string::npos) << tmux().screen();
  tmux().type("q");
  ASSERT_TRUE(tmux().waitUntil([&](const std::string&) { return tmux().dead(); }, kWait)) << tmux().screen();
  EXPECT_EQ(settingsText(), settings);
}

// Enter on a key waits for the next one; a key another setting has is refused with its
// owner's name, a free one is taken, and o writes it to the file and shows it on the
// title. Escape leaves the options without writing.
TEST_F(SettingsGame, TheOptionsRefuseAKeyInUseAndSaveAFreeOne) {
  launchGame(80, 24);
  ASSERT_TRUE(tmux().waitFor("Press SPACE to start", kWait)) << tmux().screen();
  tmux().type("o");
  ASSERT_TRUE(tmux().waitFor("Options", kWait)) << tmux().screen();
  EXPECT_NE(tmux().screen().find("> player1.up"), std::string::npos) << tmux().screen();
  tmux().keys({"Down", "Enter"});
  ASSERT_TRUE(tmux().waitFor("press the new key for player1.left", kWait)) << tmux().screen();
  tmux().type("w");
  ASSERT_TRUE(tmux().waitFor("w is in use: it is the key of player2.up", kWait)) << tmux().screen();
  EXPECT_NE(tmux().screen().find("> player1.left  Left"), std::string::npos) << tmux().screen();
  tmux().keys({"Enter"});
  ASSERT_TRUE(tmux().waitFor("press the new key for player1.left", kWait)) << tmux().screen();
  tmux().type("j");
  ASSERT_TRUE(tmux().waitFor("> player1.left  j", kWait)) << tmux().screen();
  tmux().type("o");
  ASSERT_TRUE(tmux().waitFor("Player 1: Up j Down Right   Player 2: w a s d   p: pause   q: quit", kWait))
      << tmux().screen();
  EXPECT_EQ(settingsText(), "# Quazor's settings: name = value; see quazor(6).\nplayer1.left = j\n");

  // A change left with Escape is not kept.
  tmux().type("o");
  ASSERT_TRUE(tmux().waitFor("Options", kWait)) << tmux().screen();
  for (int i = 0; i < 10; ++i) {
    tmux().keys({"Down"});
  }
  ASSERT_TRUE(tmux().waitFor("> wall-length   50", kWait)) << tmux().screen();
  tmux().keys({"Right"});
  ASSERT_TRUE(tmux().waitFor("> wall-length   51", kWait)) << tmux().screen();
  tmux().keys({"Escape"});
  ASSERT_TRUE(tmux().waitFor("Press SPACE to start", kWait)) << tmux().screen();
  tmux().keys({"Space"});
  ASSERT_TRUE(tmux().waitFor("Wall Length", kWait)) << tmux().screen();
  EXPECT_EQ(tmux().screen().find("51"), std::string::npos) << tmux().screen();
  EXPECT_EQ(settingsText(), "# Quazor's settings: name = value; see quazor(6).\nplayer1.left = j\n");
}

// The wall length and the seats chosen on the menu are there again in the next run.
TEST_F(SettingsGame, TheMenusChoicesAreKeptForTheNextRun) {
  launchGame(80, 24);
  ASSERT_TRUE(tmux().waitFor("Press SPACE to start", kWait)) << tmux().screen();
  EXPECT_FALSE(std::filesystem::exists(settingsPath()));
  tmux().keys({"Space"});
  ASSERT_TRUE(tmux().waitFor("Wall Length", kWait)) << tmux().screen();
  tmux().keys({"Down", "Down", "Down", "3", "2"});
  ASSERT_TRUE(tmux().waitFor("47", kWait)) << tmux().screen();
  tmux().type("q");
  ASSERT_TRUE(tmux().waitUntil([&](const std::string&) { return tmux().dead(); }, kWait)) << tmux().screen();
  EXPECT_EQ(settingsText(), "# Quazor's settings: name = value; see quazor(6).\nwall-length = 47\nseats = 1 3\n");

  openWindow(80, 24);
  std::filesystem::remove(dir_ + "/brimstack.log");
  tmux().startGame(dir_);
  ASSERT_TRUE(tmux().waitFor("Press SPACE to start", kWait)) << tmux().screen();
  tmux().keys({"Space"});
  ASSERT_TRUE(tmux().waitFor("Wall Length", kWait)) << tmux().screen();
  const std::string menu = tmux().screen();
  EXPECT_NE(menu.find("47"), std::string::npos) << menu;
  const std::vector<std::string> rows = tmux().rows();
  // Bot1's corner says ENABLED, player 2's asks for its key again (it blinks).
  EXPECT_NE(rows[20].find("ENABLED"), std::string::npos) << menu;
  EXPECT_EQ(rows[20].find("ENABLED", 40), std::string::npos) << menu;
  tmux().type("q");
  ASSERT_TRUE(tmux().waitUntil([&](const std::string&) { return tmux().dead(); }, kWait)) << tmux().screen();
  EXPECT_EQ(settingsText(), "# Quazor's settings: name = value; see quazor(6).\nwall-length = 47\nseats = 1 3\n");
}

}  // namespace
