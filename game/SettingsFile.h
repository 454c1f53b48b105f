#ifndef QUAZOR_SETTINGSFILE_H
#define QUAZOR_SETTINGSFILE_H

// The player's settings file, ${XDG_CONFIG_HOME:-$HOME/.config}/quazor/settings: lines
// of "name = value", blank lines, and comments, lines whose first character other than
// a blank is '#' (a '#' after the '=' is a value: the key #). The game reads it at
// start. A line that is wrong changes nothing: an unknown name, a bad value, a setting
// given twice, or a key that another setting answers too leaves that setting at its
// default, and is reported as one line naming the line's number and the fault; the
// file is never touched for it. Writing a setting back replaces its line, or adds one
// at the end, and keeps every other byte of the file as it was (see KeysFile for how
// the file is replaced).

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "Settings.h"

class SettingsFile {
 public:
  // A line of the file that changed nothing, and why.
  struct Fault {
    int line;
    std::string text;
  };

  explicit SettingsFile(std::string path);

  // XDG_CONFIG_HOME/quazor/settings where XDG_CONFIG_HOME is an absolute path (a
  // relative one is not valid, as for every XDG folder), else HOME/.config/quazor/
  // settings; empty when HOME is not set either.
  static std::string defaultPath();

  // Reads the file, if there is one: a missing file is the defaults without a fault,
  // one that cannot be read is the defaults with a fault of line 0.
  void load();
  // The settings as read from bytes, with the faults of its lines.
  static Settings parse(const std::string& bytes, std::vector<Fault>& faults);

  const std::string& path() const { return path_; }
  const Settings& settings() const { return settings_; }
  const std::vector<Fault>& faults() const { return faults_; }
  // A fault as one line for the log and the options screen: "line 3: ...".
  static std::string describe(const Fault& fault);

  // Writes the settings that differ from those read, each in its line's place or at the
  // end, and takes them as read. A file is made (with its folder) only where there is
  // something to write. False, with the line that says so, when the file could not be
  // written; it is then as it was.
  [[nodiscard]] bool save(const Settings& wanted, std::string& error);
  // The menu's choices kept for the next run: the wall length and the seats. Without a
  // path (no HOME) nothing is kept, and that is no failure.
  [[nodiscard]] bool remember(int wallLength, const std::array<bool, PARTICIPANT_COUNT>& seats, std::string& error);

  // The bytes with each named setting's line set to its value: the first line of the
  // name takes the value, any later line of the name goes, and a name without a line
  // gets one at the end. Every other line stays byte for byte.
  static std::string rewrite(const std::string& bytes, const std::vector<std::pair<std::string, std::string>>& values);

 private:
  std::string path_;
  Settings settings_;
  std::vector<Fault> faults_;
};

#endif
