#ifndef QUAZOR_OPTIONS_H
#define QUAZOR_OPTIONS_H

// What the options screen does with its keys, on a copy of the settings that becomes the
// game's only when the player saves: Up and Down choose a setting; Enter on a key waits
// for the next key and takes it unless another setting has it already; Left and Right
// step the other settings through their values; o saves and Escape leaves without. The
// wall length and the seats are the menu's as they are when the screen opens.

#include <string>
#include <vector>

#include "Settings.h"

class Options {
 public:
  enum class Outcome { STAY, SAVE, BACK };
  // The rows after the keys'.
  static constexpr int WALL_LENGTH_ROW = Settings::BINDING_COUNT;
  static constexpr int SEATS_ROW = WALL_LENGTH_ROW + 1;
  static constexpr int COMPUTER_ROW = SEATS_ROW + 1;
  static constexpr int KEYBOARD_ROW = COMPUTER_ROW + 1;
  static constexpr int ROW_COUNT = KEYBOARD_ROW + 1;

  // Starts afresh on the settings, with the faults of the settings file to show.
  void open(const Settings& settings, std::vector<std::string> faults);
  // One key of the own terminal.
  Outcome press(int key);

  const Settings& getSettings() const { return settings; }
  int getSelected() const { return selected; }
  bool isWaitingForKey() const { return waiting; }
  // What the last key was refused for, or what to do next; empty for nothing.
  const std::string& getMessage() const { return message; }
  void setMessage(std::string text) { message = std::move(text); }
  const std::vector<std::string>& getFaults() const { return faults; }
  // A row's name and value as the screen shows them.
  static std::string nameOfRow(int row);
  std::string valueOfRow(int row) const;

 private:
  void takeKey(int key);
  void change(int step);

  Settings settings;
  std::vector<std::string> faults;
  int selected = 0;
  bool waiting = false;
  std::string message;
};

#endif
