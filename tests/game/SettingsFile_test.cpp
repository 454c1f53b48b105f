// The settings file: what each line sets, every kind of line that sets nothing, the
// keyboard layouts, and writing settings back so that the rest of the file stays as the
// player wrote it.

#include "SettingsFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "FileInFolder.h"
#include "KeyNames.h"
#include "Settings.h"

namespace {

namespace fs = std::filesystem;

using keyNames::KEY_CODE_DOWN;
using keyNames::KEY_CODE_LEFT;
using keyNames::KEY_CODE_RIGHT;
using keyNames::KEY_CODE_UP;

// A parse reports its faults through the vector passed in, so a test that parses more than once
// empties it in between; each count of faults then belongs to one parse.
Settings parsed(const std::string& bytes, std::vector<SettingsFile::Fault>& faults) {
  return SettingsFile::parse(bytes, faults);
}

std::vector<int> keysOf(const Settings& settings) { return settings.keyCodes(); }

// The codes stand in the order of the key constants of Settings: up, left, down and right of
// player 1, the same four of player 2, then pause and quit. The tests index and slice the list by
// those constants, so the order here has to follow them.
const std::vector<int> kQwertyKeys = {KEY_CODE_UP, KEY_CODE_LEFT, KEY_CODE_DOWN, KEY_CODE_RIGHT, 'w', 'a', 's', 'd',
                                      'p', 'q'};

// The text mixes the forms a line may take: spaces before the name, none or several around the
// equals sign, a carriage return before the line feed, and a last line with no feed.
TEST(SettingsFileParse, AFileOfEverySettingSetsEachAndKeepsCommentsQuiet) {
  std::vector<SettingsFile::Fault> faults;
  const Settings settings = parsed(
      "# my settings\n"
      "\n"
      "   # indented comment\n"
      "player1.up = i\nplayer1.left=j\n  player1.down   =   k  \nplayer1.right = l\r\n"
      "player2.up = Up\nplayer2.left = Left\nplayer2.down = Down\nplayer2.right = Right\n"
      "pause = #\nquit = Q\nwall-length = 0\nseats = 3 1\ncomputer = hard\nkeyboard = qwerty",
      faults);
  // The text after << is evaluated only when the check fails, so front() is not called on the
  // empty vector of a passing run.
  EXPECT_TRUE(faults.empty()) << SettingsFile::describe(faults.front());
  // The # given to pause is a key, for a # opens a comment only where it is the first mark on its
  // line. Quit keeps the capital Q as written, and the qwerty line at the end does not take back
  // the arrows set for player 2.
  EXPECT_EQ(keysOf(settings), (std::vector<int>{'i', 'j', 'k', 'l', KEY_CODE_UP, KEY_CODE_LEFT, KEY_CODE_DOWN,
                                                KEY_CODE_RIGHT, '#', 'Q'}));
  EXPECT_EQ(settings.getWallLength(), 0);
  // The seats were written as 3 1: their order in the file does not matter, and seat n is entry n
  // - 1 of the array.
  EXPECT_EQ(settings.getSeats(), (std::array<bool, PARTICIPANT_COUNT>{true, false, true, false}));
  EXPECT_EQ(settings.getComputer(), Settings::HARD);
  EXPECT_EQ(settings.steeringOf(0), "i j k l");
  EXPECT_EQ(settings.steeringOf(1), "arrow keys");
}

TEST(SettingsFileParse, NoFileAndAnEmptyOneAreTheDefaults) {
  std::vector<SettingsFile::Fault> faults;
  const Settings settings = parsed("", faults);
  EXPECT_TRUE(faults.empty());
  EXPECT_EQ(keysOf(settings), kQwertyKeys);
  EXPECT_EQ(settings.getWallLength(), 50);
  EXPECT_EQ(settings.getSeats(), (std::array<bool, PARTICIPANT_COUNT>{true, true, false, false}));
  EXPECT_EQ(settings.getComputer(), Settings::STANDARD);
  EXPECT_EQ(settings.steeringOf(1), "w a s d");

  // A file that does not exist is no fault: load() leaves the defaults and reports nothing. What
  // cannot be read although its name exists does give a fault, as the test with a folder in the
  // file's place shows.
  SettingsFile missing(fs::absolute("nowhere/settings").string());
  missing.load();
  EXPECT_TRUE(missing.faults().empty());
  EXPECT_EQ(keysOf(missing.settings()), kQwertyKeys);
}

// Each kind of line that changes nothing: the setting it names keeps its default, the
// good lines around it count, and one fault names its line.
struct BadLine {
  const char* what;
  const char* line;
  const char* fault;
};

TEST(SettingsFileParse, EachKindOfBadLineLeavesItsSettingAtItsDefault) {
  // The last two cases are faults only because quit still holds its default q, which answers both
  // cases. The control character is shown as a question mark, so that the raw byte does not reach
  // the message.
  const BadLine cases[] = {
      {"no equals sign", "wall-length 30", "line 2: not a setting: write name = value"},
      {"unknown name", "colour = red", "line 2: unknown setting \"colour\""},
      {"wall length too long", "wall-length = 81", "line 2: wall-length \"81\": the wall length is a whole number from 0 to 80"},
      {"wall length negative", "wall-length = -1", "line 2: wall-length \"-1\": the wall length is a whole number from 0 to 80"},
      {"wall length empty", "wall-length =", "line 2: wall-length \"\": the wall length is a whole number from 0 to 80"},
      {"seat out of range", "seats = 1 5", "line 2: seats \"1 5\": the seats are numbers from 1 to 4, each once"},
      {"seat twice", "seats = 2 2", "line 2: seats \"2 2\": the seats are numbers from 1 to 4, each once"},
      {"computer", "computer = mean", "line 2: computer \"mean\": the computer is standard or hard"},
      {"keyboard", "keyboard = QWERTZ", "line 2: keyboard \"QWERTZ\": the keyboard is qwerty, azerty or dvorak"},
      {"two characters", "player2.up = ww", "line 2: player2.up \"ww\": not a key: one character, or Up, Down, Left or Right"},
      {"a seat's key", "player2.up = 3", "line 2: player2.up \"3\": 1 to 4 switch the seats"},
      {"an arrow to quit", "quit = Down", "line 2: quit \"Down\": the arrows set the wall length in the menu"},
      {"o to quit", "quit = o", "line 2: quit \"o\": o opens the options on the title"},
      {"control character", "player2.up = \x1b", "line 2: player2.up \"?\": not a key: one character, or Up, Down, Left or Right"},
      {"key of another", "player2.left = q", "line 2: player2.left \"q\": the key of quit already"},
      {"other case of quit", "player2.left = Q", "line 2: player2.left \"Q\": the key of quit already"},
  };
  for (const BadLine& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<SettingsFile::Fault> faults;
    // The comment before makes the bad line number 2, and the good line after it shows that
    // reading goes on past a fault.
    const Settings settings = parsed(std::string("# first\n") + c.line + "\nplayer1.up = i\n", faults);
    ASSERT_EQ(faults.size(), 1U);
    EXPECT_EQ(SettingsFile::describe(faults[0]), c.fault);
    // The expected keys are the defaults but for the one good line, so a bad key line that changed
    // its own key or another would show here.
    std::vector<int> expected = kQwertyKeys;
    expected[Settings::PLAYER1_UP] = 'i';
    EXPECT_EQ(keysOf(settings), expected);
    EXPECT_EQ(settings.getWallLength(), 50);
    EXPECT_EQ(settings.getSeats(), (std::array<bool, PARTICIPANT_COUNT>{true, true, false, false}));
    EXPECT_EQ(settings.getComputer(), Settings::STANDARD);
    EXPECT_EQ(settings.getKeyboard(), Settings::QWERTY);
  }
}

TEST(SettingsFileParse, ASettingGivenTwiceKeepsItsDefaultAndNamesBothLines) {
  std::vector<SettingsFile::Fault> faults;
  const Settings settings = parsed("wall-length = 20\nquit = x\nwall-length = 30\n", faults);
  ASSERT_EQ(faults.size(), 1U);
  EXPECT_EQ(SettingsFile::describe(faults[0]), "line 3: \"wall-length\" is set again (first on line 1): it keeps its default");
  EXPECT_EQ(settings.getWallLength(), 50);
  EXPECT_EQ(settings.key(Settings::QUIT), 'x');
}

// Two lines that give one key: the later line is the fault, wherever the layout line
// stands, and a key freed by another line is no clash.
TEST(SettingsFileParse, AKeySetTwiceFaultsTheLaterLineOnly) {
  std::vector<SettingsFile::Fault> faults;
  // The first line to take k keeps it, and player2.down falls back to its default s.
  Settings settings = parsed("player1.up = k\nplayer2.down = k\n", faults);
  ASSERT_EQ(faults.size(), 1U);
  EXPECT_EQ(SettingsFile::describe(faults[0]), "line 2: player2.down \"k\": the key of player1.up already");
  EXPECT_EQ(settings.key(Settings::PLAYER1_UP), 'k');
  EXPECT_EQ(settings.key(Settings::PLAYER2_DOWN), 's');

  faults.clear();
  settings = parsed("player2.left = q\nquit = x\n", faults);
  EXPECT_TRUE(faults.empty()) << SettingsFile::describe(faults.front());
  EXPECT_EQ(settings.key(Settings::PLAYER2_LEFT), 'q');

  faults.clear();
  settings = parsed("player1.up = z\nkeyboard = azerty\n", faults);
  ASSERT_EQ(faults.size(), 1U);
  EXPECT_EQ(SettingsFile::describe(faults[0]), "line 1: player1.up \"z\": the key of player2.up already");
  EXPECT_EQ(settings.key(Settings::PLAYER1_UP), KEY_CODE_UP);
}

struct Layout {
  const char* name;
  // Up, left, down and right of player 2, then quit as the last entry; the checks below split the
  // list at that point.
  std::vector<int> player2AndQuit;
};

TEST(SettingsFileParse, EachLayoutGivesPlayer2AndQuitItsKeysAndKeysSetAloneOverrideIt) {
  const Layout layouts[] = {
      {"qwerty", {'w', 'a', 's', 'd', 'q'}},
      {"azerty", {'z', 'q', 's', 'd', 'x'}},
      {"dvorak", {',', 'a', 'o', 'e', 'q'}},
  };
  for (const Layout& layout : layouts) {
    SCOPED_TRACE(layout.name);
    std::vector<SettingsFile::Fault> faults;
    Settings settings = parsed(std::string("keyboard = ") + layout.name + "\n", faults);
    EXPECT_TRUE(faults.empty());
    const std::vector<int> keys = keysOf(settings);
    // The slice from PLAYER2_UP up to but not including PAUSE holds the four steering keys of
    // player 2, so it is compared with the list less its last entry, quit.
    EXPECT_EQ(std::vector<int>(keys.begin() + Settings::PLAYER2_UP, keys.begin() + Settings::PAUSE),
              std::vector<int>(layout.player2AndQuit.begin(), layout.player2AndQuit.end() - 1));
    EXPECT_EQ(settings.key(Settings::QUIT), layout.player2AndQuit.back());
    // A layout leaves player 1 on the arrows and pause on p.
    EXPECT_EQ(std::vector<int>(keys.begin(), keys.begin() + Settings::PLAYER2_UP),
              (std::vector<int>{KEY_CODE_UP, KEY_CODE_LEFT, KEY_CODE_DOWN, KEY_CODE_RIGHT}));
    EXPECT_EQ(settings.key(Settings::PAUSE), 'p');
    EXPECT_FALSE(settings.firstClash());

    // A key set alone wins over the layout, whichever line comes first.
    faults.clear();
    settings = parsed(std::string("player2.right = m\nkeyboard = ") + layout.name + "\n", faults);
    EXPECT_TRUE(faults.empty());
    EXPECT_EQ(settings.key(Settings::PLAYER2_RIGHT), 'm');
    EXPECT_EQ(settings.key(Settings::PLAYER2_UP), layout.player2AndQuit[0]);
  }
}

// On azerty quit is x and player 2's left is q. The second argument of holderOf() is the key about
// to be set, and its kind decides how cases compare: Q for pause clashes with the q of player 2,
// since pause would answer both, while Q for player 1's up is free, since steering tells Q from q.
// X is taken even for steering, because quit answers it.
TEST(SettingsKeys, PauseAndQuitAnswerBothCasesAndSteeringOnlyItsOwn) {
  Settings settings;
  settings.setKeyboard(Settings::AZERTY);
  EXPECT_TRUE(settings.answers(Settings::QUIT, 'x'));
  EXPECT_TRUE(settings.answers(Settings::QUIT, 'X'));
  EXPECT_FALSE(settings.answers(Settings::QUIT, 'q'));
  EXPECT_TRUE(settings.answers(Settings::PLAYER2_LEFT, 'q'));
  EXPECT_FALSE(settings.answers(Settings::PLAYER2_LEFT, 'Q'));
  EXPECT_EQ(settings.holderOf('X', Settings::PLAYER1_UP), Settings::QUIT);
  EXPECT_EQ(settings.holderOf('Q', Settings::PAUSE), Settings::PLAYER2_LEFT);
  EXPECT_FALSE(settings.holderOf('Q', Settings::PLAYER1_UP));
}

// What a joined terminal sends is checked as input from outside: a whole set of keys
// that can be set, no two alike, or nothing.
TEST(SettingsKeys, SentKeysAreTakenOnlyWholeAndApart) {
  Settings azerty;
  azerty.setKeyboard(Settings::AZERTY);
  // The codes of a valid set come back as the same settings, which shows that the refusals below
  // are due to the one change made in each.
  const std::optional<Settings> back = Settings::ofKeyCodes(azerty.keyCodes());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->keyCodes(), azerty.keyCodes());

  std::vector<int> codes = azerty.keyCodes();
  // Each entry breaks one rule of a valid azerty set: no codes, one too few, one too many (m is
  // free there, so only the length is wrong), x twice because quit has it, a control character, a
  // space, a seat's key, an arrow for quit, and a code that is no key to set.
  const std::vector<std::vector<int>> refused = {
      {},
      std::vector<int>(codes.begin(), codes.end() - 1),
      [&] { auto c = codes; c.push_back('m'); return c; }(),
      [&] { auto c = codes; c[Settings::PLAYER2_UP] = 'x'; return c; }(),
      [&] { auto c = codes; c[Settings::PLAYER2_UP] = 1; return c; }(),
      [&] { auto c = codes; c[Settings::PLAYER2_UP] = ' '; return c; }(),
      [&] { auto c = codes; c[Settings::PLAYER2_UP] = '2'; return c; }(),
      [&] { auto c = codes; c[Settings::QUIT] = KEY_CODE_UP; return c; }(),
      [&] { auto c = codes; c[Settings::PLAYER1_UP] = 410; return c; }(),
  };
  for (std::size_t i = 0; i < refused.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_FALSE(Settings::ofKeyCodes(refused[i]));
  }
}

class SettingsFileOnDisk : public FileInFolder {
 protected:
  SettingsFileOnDisk() : FileInFolder("config/quazor", "settings") {}
  // The stream is a temporary, closed at the end of the statement, so the bytes are in the file
  // before the test goes on. Binary mode keeps line ends as given.
  void write(const std::string& bytes) { std::ofstream(path_, std::ios::binary) << bytes; }
};

// An absolute XDG_CONFIG_HOME wins; a relative one counts as unset and the path falls back to
// .config under HOME. With neither variable the path is empty.
TEST_F(SettingsFileOnDisk, TheFolderComesFromXdgConfigHomeOrHome) {
  setenv("HOME", "/home/me", 1);
  setenv("XDG_CONFIG_HOME", "/xdg/config", 1);
  EXPECT_EQ(SettingsFile::defaultPath(), "/xdg/config/quazor/settings");
  setenv("XDG_CONFIG_HOME", "relative", 1);
  EXPECT_EQ(SettingsFile::defaultPath(), "/home/me/.config/quazor/settings");
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(SettingsFile::defaultPath(), "/home/me/.config/quazor/settings");
  unsetenv("HOME");
  EXPECT_EQ(SettingsFile::defaultPath(), "");
}

// Written and read again, every setting comes back as set; lines the game does not
// change, comments and bad lines among them, stay byte for byte.
TEST_F(SettingsFileOnDisk, SavedSettingsReadBackAndTheOtherLinesStay) {
  const std::string mine = "# mine\n\n  player1.up = i   # not a comment\ncolour = red\nwall-length = 20\n";
  write(mine);
  SettingsFile file(path_);
  file.load();
  ASSERT_EQ(file.faults().size(), 2U);
  Settings wanted = file.settings();
  wanted.setKeyboard(Settings::AZERTY);
  wanted.setKey(Settings::PLAYER1_DOWN, 'k');
  wanted.setWallLength(7);
  wanted.setSeats({false, true, true, true});
  wanted.setComputer(Settings::HARD);
  std::string error;
  ASSERT_TRUE(file.save(wanted, error)) << error;
  // The wall length changes on its own line, and settings without a line are added at the end.
  // Player 1's up was not changed, so its bad line stays. The new layout is written as one
  // keyboard line, without a line for each key that it moves.
  EXPECT_EQ(contents(),
            "# mine\n\n  player1.up = i   # not a comment\ncolour = red\nwall-length = 7\nplayer1.down = k\n"
            "seats = 2 3 4\ncomputer = hard\nkeyboard = azerty\n");

  SettingsFile again(path_);
  again.load();
  // The two bad lines were kept, so reading the saved file reports them again.
  ASSERT_EQ(again.faults().size(), 2U);
  EXPECT_EQ(SettingsFile::describe(again.faults()[1]), "line 4: unknown setting \"colour\"");
  EXPECT_EQ(again.settings().getWallLength(), 7);
  EXPECT_EQ(again.settings().getSeats(), wanted.getSeats());
  EXPECT_EQ(again.settings().getComputer(), Settings::HARD);
  EXPECT_EQ(again.settings().getKeyboard(), Settings::AZERTY);
  std::vector<int> keys = wanted.keyCodes();
  EXPECT_EQ(again.settings().keyCodes(), keys);
}

TEST_F(SettingsFileOnDisk, NothingChangedWritesNothingAndAFileWithBadLinesStaysAsItWas) {
  const std::string mine = "wall-length = 200\nseats = 1 2\nquit = q\n";
  write(mine);
  // An unusual mode is set so that the check at the end can tell a kept mode from the one a new
  // file gets.
  chmod(path_.c_str(), 0640);
  struct stat before {};
  stat(path_.c_str(), &before);
  SettingsFile file(path_);
  file.load();
  std::string error;
  // The bad line left the wall length at 50, so remembering 50 with seats 1 and 2 changes nothing
  // in effect, and the line with 200 has to survive.
  ASSERT_TRUE(file.remember(50, {true, true, false, false}, error)) << error;
  ASSERT_TRUE(file.save(file.settings(), error)) << error;
  struct stat after {};
  stat(path_.c_str(), &after);
  EXPECT_EQ(contents(), mine);
  // A file put in the place of the old one would as a rule have another inode number, so this
  // catches a rewrite that equal contents would hide.
  EXPECT_EQ(before.st_ino, after.st_ino);

  // The menu's choice replaces the bad line, and the file keeps its mode.
  ASSERT_TRUE(file.remember(30, {true, false, false, true}, error)) << error;
  EXPECT_EQ(contents(), "wall-length = 30\nseats = 1 4\nquit = q\n");
  EXPECT_EQ(mode(), 0640U);
  // Nothing but the settings file is left in the folder after the write.
  EXPECT_EQ(folder(), std::vector<std::string>{"settings"});
}

TEST_F(SettingsFileOnDisk, TheFirstChoiceMakesTheFileAndItsFolder) {
  fs::remove_all("config");
  SettingsFile file(path_);
  file.load();
  std::string error;
  // Remembering the defaults with no file present succeeds without making even the folder; the
  // first choice that differs makes both.
  ASSERT_TRUE(file.remember(50, {true, true, false, false}, error)) << error;
  EXPECT_FALSE(fs::exists("config"));
  ASSERT_TRUE(file.remember(0, {true, true, true, false}, error)) << error;
  // A new file starts with a comment line and lists just the settings that differ from the
  // defaults.
  EXPECT_EQ(contents(), "# Quazor's settings: name = value; see quazor(6).\nwall-length = 0\nseats = 1 2 3\n");
  EXPECT_EQ(mode(), 0600U);
}

TEST_F(SettingsFileOnDisk, ASettingOnTwoLinesIsWrittenOnceAndALastLineWithoutFeedKeepsIt) {
  // The first seats line takes the new value and the second is dropped. The pause line is new, so
  // the last line first gets the feed it lacked.
  EXPECT_EQ(SettingsFile::rewrite("seats = 1\n#c\nseats = 2\nquit = x", {{"seats", "3"}, {"pause", "m"}}),
            "seats = 3\n#c\nquit = x\npause = m\n");
  // Replaced where it stands, the last line still ends without a feed, and the carriage return on
  // the line before stays.
  EXPECT_EQ(SettingsFile::rewrite("a = 1\r\nseats = 1", {{"seats", "4"}}), "a = 1\r\nseats = 4");
}

TEST_F(SettingsFileOnDisk, ALinkIsReadButNeverWrittenThrough) {
  write("wall-length = 10\n");
  fs::rename(path_, "real-settings");
  // The target is absolute because a relative one would be looked up from the folder of the link,
  // not from the working folder.
  fs::create_symlink(fs::absolute("real-settings"), path_);
  SettingsFile file(path_);
  file.load();
  EXPECT_EQ(file.settings().getWallLength(), 10);
  std::string error;
  // The value 11 differs from the 10 that was read, so a write is really tried and refused; the
  // checks after it show that both the link and its target are as before.
  EXPECT_FALSE(file.remember(11, {true, true, false, false}, error));
  EXPECT_NE(error.find("is a link"), std::string::npos) << error;
  EXPECT_TRUE(fs::is_symlink(path_));
  std::ifstream in("real-settings");
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "wall-length = 10");
}

TEST_F(SettingsFileOnDisk, AFolderInTheFilesPlaceIsAFaultOfLineZero) {
  fs::create_directories(path_);
  SettingsFile file(path_);
  file.load();
  ASSERT_EQ(file.faults().size(), 1U);
  EXPECT_EQ(SettingsFile::describe(file.faults()[0]), "line 0: cannot read the file: every setting keeps its default");
}

}  // namespace
