#ifndef QUAZOR_SETTINGS_H
#define QUAZOR_SETTINGS_H

// What a player may set: the keys, the wall length and the seats the menu starts with,
// how the computer bikes ride, and the keyboard layout whose keys players 2 and the quit
// key follow. Keys set one by one override the layout's. The rules that keep keys apart
// live here too: no two settings may answer the same key, so that a key never both
// steers and quits.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "Score.h"

class Settings {
 public:
  enum Computer : int { STANDARD = 0, HARD = 1 };
  enum Keyboard : int { QWERTY = 0, AZERTY = 1, DVORAK = 2 };
  // The keys that can be set, in the order the options screen lists them and a joined
  // terminal sends them.
  enum Binding : int {
    PLAYER1_UP = 0,
    PLAYER1_LEFT,
    PLAYER1_DOWN,
    PLAYER1_RIGHT,
    PLAYER2_UP,
    PLAYER2_LEFT,
    PLAYER2_DOWN,
    PLAYER2_RIGHT,
    PAUSE,
    QUIT,
  };
  static constexpr int BINDING_COUNT = QUIT + 1;
  static constexpr int MAX_WALL_LENGTH = 80;
  static constexpr int DEFAULT_WALL_LENGTH = 50;

  // The defaults: QWERTY keys, walls of 50, both players on, standard computer bikes.
  Settings();

  // The name of a key's setting ("player1.up", "pause"), and the setting a name is.
  static const char* nameOf(Binding binding);
  static std::optional<Binding> bindingNamed(const std::string& name);
  static const char* nameOf(Computer computer);
  static const char* nameOf(Keyboard keyboard);
  static std::optional<Computer> computerNamed(const std::string& name);
  static std::optional<Keyboard> keyboardNamed(const std::string& name);
  // The key the layout gives the binding.
  static int layoutKey(Keyboard keyboard, Binding binding);
  // Why a key cannot be the binding's at all, whatever the others are; empty when it
  // can: Space and 1 to 4 belong to the menu, pause and quit take no arrow, and quit
  // cannot be o, which opens the options on the title.
  static std::string refusal(Binding binding, int key);

  int key(Binding binding) const { return keys[static_cast<std::size_t>(binding)]; }
  // Whether the key was set on its own rather than taken from the layout.
  bool isSetAlone(Binding binding) const { return setAlone[static_cast<std::size_t>(binding)]; }
  void setKey(Binding binding, int key);
  // Back to the layout's key.
  void clearKey(Binding binding);
  // Whether a key code does what the binding does: its own key, and for pause and quit
  // the letter's other case too, as p and P always paused.
  bool answers(Binding binding, int code) const;
  // Another binding than this one that a key would also answer to; nothing when the
  // key is free for it.
  std::optional<Binding> holderOf(int key, Binding except) const;
  // The first binding whose key another binding answers too; nothing when all differ.
  std::optional<Binding> firstClash() const;

  Keyboard getKeyboard() const { return keyboard; }
  // The layout's keys for every binding not set alone.
  void setKeyboard(Keyboard layout);
  Computer getComputer() const { return computer; }
  void setComputer(Computer value) { computer = value; }
  int getWallLength() const { return wallLength; }
  void setWallLength(int length) { wallLength = length; }
  // Indexed by Participant.
  const std::array<bool, PARTICIPANT_COUNT>& getSeats() const { return seats; }
  void setSeats(const std::array<bool, PARTICIPANT_COUNT>& on) { seats = on; }

  // How screens name a player's steering keys (player 0 or 1): "arrow keys" for the
  // four arrows in their places, else the four keys up, left, down, right ("z q s d").
  std::string steeringOf(int player) const;
  // The name of a binding's key as the screens show it.
  std::string keyName(Binding binding) const;
  // The value of a setting as the file writes it: "Up", "1 2", "hard".
  static std::string seatsText(const std::array<bool, PARTICIPANT_COUNT>& seats);

  // Every key's code, in Binding order, as a joined terminal sends them.
  std::vector<int> keyCodes() const;
  // The keys a joined terminal sent, checked as anything from outside is: exactly one
  // code for each binding, each a key that can be set there, no two alike. Nothing for
  // any other list.
  static std::optional<Settings> ofKeyCodes(const std::vector<int>& codes);

 private:
  std::array<int, BINDING_COUNT> keys{};
  std::array<bool, BINDING_COUNT> setAlone{};
  Keyboard keyboard = QWERTY;
  Computer computer = STANDARD;
  int wallLength = DEFAULT_WALL_LENGTH;
  std::array<bool, PARTICIPANT_COUNT> seats = {true, true, false, false};
};

#endif
