// The options screen's keys, without a screen: choosing a row, waiting for a key and
// taking or refusing it, stepping the other settings, saving and leaving.

#include "Options.h"

#include <gtest/gtest.h>

#include <string>

#include "KeyNames.h"

namespace {

constexpr int kEnter = '\r';
constexpr int kEscape = 27;

Options opened(const Settings& settings = Settings()) {
  Options options;
  options.open(settings, {"line 2: unknown setting \"colour\""});
  return options;
}

void choose(Options& options, int row) {
  while (options.getSelected() < row) {
    options.press(keyNames::KEY_CODE_DOWN);
  }
}

TEST(Options, EnterWaitsForAKeyThatIsTakenWhenFree) {
  Options options = opened();
  EXPECT_EQ(options.getFaults().size(), 1U);
  choose(options, Settings::PLAYER2_UP);
  EXPECT_EQ(options.press(kEnter), Options::Outcome::STAY);
  EXPECT_TRUE(options.isWaitingForKey());
  // While it waits, o and the arrows are keys like any other.
  EXPECT_EQ(options.press(keyNames::KEY_CODE_RIGHT), Options::Outcome::STAY);
  EXPECT_FALSE(options.isWaitingForKey());
  EXPECT_EQ(options.getSettings().key(Settings::PLAYER2_UP), 'w') << "Right is player 1's";
  EXPECT_EQ(options.getMessage(), "Right is in use: it is the key of player1.right");
  options.press(kEnter);
  options.press('o');
  EXPECT_EQ(options.getSettings().key(Settings::PLAYER2_UP), 'o');
  EXPECT_TRUE(options.getSettings().isSetAlone(Settings::PLAYER2_UP));
  EXPECT_EQ(options.valueOfRow(Settings::PLAYER2_UP), "o");
  // Escape while waiting keeps the key and stays on the screen.
  options.press(kEnter);
  EXPECT_EQ(options.press(kEscape), Options::Outcome::STAY);
  EXPECT_EQ(options.getSettings().key(Settings::PLAYER2_UP), 'o');
  EXPECT_EQ(options.press('o'), Options::Outcome::SAVE);
  EXPECT_EQ(options.press(kEscape), Options::Outcome::BACK);
}

TEST(Options, EveryRefusedKeySaysWhyAndKeepsTheOldOne) {
  struct Case {
    int row;
    int key;
    const char* message;
  };
  const Case cases[] = {
      {Settings::PLAYER1_UP, 'w', "w is in use: it is the key of player2.up"},
      {Settings::PLAYER1_UP, 'P', "P is in use: it is the key of pause"},
      {Settings::PLAYER1_UP, '3', "3 cannot be player1.up: 1 to 4 switch the seats"},
      {Settings::PLAYER1_UP, ' ', "that key cannot be player1.up: not a key: one character, or Up, Down, Left or Right"},
      {Settings::QUIT, keyNames::KEY_CODE_DOWN, "Down cannot be quit: the arrows set the wall length in the menu"},
      {Settings::QUIT, 'o', "o cannot be quit: o opens the options on the title"},
      {Settings::PAUSE, 'Q', "Q is in use: it is the key of quit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    Options options = opened();
    choose(options, c.row);
    const int before = options.getSettings().key(static_cast<Settings::Binding>(c.row));
    options.press(kEnter);
    options.press(c.key);
    EXPECT_EQ(options.getMessage(), c.message);
    EXPECT_EQ(options.getSettings().key(static_cast<Settings::Binding>(c.row)), before);
  }
}

TEST(Options, LeftAndRightStepTheOtherSettings) {
  Settings start;
  start.setWallLength(80);
  start.setKey(Settings::PLAYER1_UP, 'z');
  Options options = opened(start);
  options.press(keyNames::KEY_CODE_UP);
  EXPECT_EQ(options.getSelected(), 0);
  choose(options, Options::WALL_LENGTH_ROW);
  options.press(keyNames::KEY_CODE_RIGHT);
  EXPECT_EQ(options.valueOfRow(Options::WALL_LENGTH_ROW), "80");
  options.press(keyNames::KEY_CODE_LEFT);
  EXPECT_EQ(options.valueOfRow(Options::WALL_LENGTH_ROW), "79");

  choose(options, Options::SEATS_ROW);
  EXPECT_EQ(options.valueOfRow(Options::SEATS_ROW), "1 2");
  options.press(keyNames::KEY_CODE_RIGHT);
  EXPECT_EQ(options.valueOfRow(Options::SEATS_ROW), "3");
  for (int i = 0; i < 4; ++i) {
    options.press(keyNames::KEY_CODE_LEFT);
  }
  EXPECT_EQ(options.valueOfRow(Options::SEATS_ROW), "none");
  options.press(keyNames::KEY_CODE_LEFT);
  EXPECT_EQ(options.valueOfRow(Options::SEATS_ROW), "1 2 3 4");

  choose(options, Options::COMPUTER_ROW);
  options.press(keyNames::KEY_CODE_RIGHT);
  EXPECT_EQ(options.getSettings().getComputer(), Settings::HARD);

  // AZERTY would give z to player 2 as well: refused while player 1 has it.
  choose(options, Options::KEYBOARD_ROW);
  options.press(keyNames::KEY_CODE_RIGHT);
  EXPECT_EQ(options.getSettings().getKeyboard(), Settings::QWERTY);
  EXPECT_EQ(options.getMessage(), "azerty would give z to two settings: set player1.up first");
  options.press(keyNames::KEY_CODE_LEFT);
  EXPECT_EQ(options.getSettings().getKeyboard(), Settings::DVORAK);
  EXPECT_EQ(options.getSettings().key(Settings::PLAYER2_UP), ',');
  EXPECT_EQ(options.press(kEnter), Options::Outcome::STAY);
  EXPECT_FALSE(options.isWaitingForKey()) << "Enter sets keys only";
}

}  // namespace
