/*
 * Reads the settings file into a Settings with a list of faults, and writes changes back while
 * keeping the player's other lines as they are. load hands the bytes to parse, which splits them
 * into entries, drops names given twice, applies the values and then settles keys that clash; a
 * setting at fault keeps its default. save compares the wanted values with settings_, what was
 * last loaded or saved, and passes the differences to rewrite, which edits the text line by line.
 * So load belongs before save or remember: without it the differences are taken from the defaults.
 */
#include "SettingsFile.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "KeyNames.h"
#include "KeysFile.h"

namespace {

constexpr const char* kWallLength = "wall-length";
constexpr const char* kSeats = "seats";
constexpr const char* kComputer = "computer";
constexpr const char* kKeyboard = "keyboard";
// The first line of a file the game makes.
constexpr const char* kNewFileHeader = "# Quazor's settings: name = value; see quazor(6).\n";
// How much of a name or value from the file a fault shows.
constexpr std::size_t kShownMax = 24;

// An unset variable and an empty one read the same, which is how defaultPath treats them.
std::string variable(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : value;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string trimmed(const std::string& text) {
  std::size_t start = 0;
  std::size_t end = text.size();
  while (start < end && isBlank(text[start])) {
    ++start;
  }
  while (end > start && isBlank(text[end - 1])) {
    --end;
  }
  return text.substr(start, end - start);
}

// Text from the file as a fault shows it: printable, on one line, not too long.
std::string shown(const std::string& text) {
  std::string out;
  // Works byte by byte: a value of 30 characters shows its first 24 and then three dots, and a
  // letter that takes two bytes in UTF-8 shows as two question marks.
  for (const char c : text.substr(0, kShownMax)) {
    out += c >= ' ' && c <= '~' ? c : '?';
  }
  return "\"" + out + (text.size() > kShownMax ? "...\"" : "\"");
}

// A setting's line, split at its first '='.
struct Entry {
  int line = 0;
  std::string name;
  std::string value;
};

// The file's lines, each with its line feed (the last one may have none).
std::vector<std::string> linesOf(const std::string& bytes) {
  // No line is empty, and joined again they give the very same bytes, which rewrite relies on.
  // "a\nb" gives "a\n" and "b"; "a\n" gives one line, not a second empty one.
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    const std::size_t feed = bytes.find('\n', start);
    const std::size_t end = feed == std::string::npos ? bytes.size() : feed + 1;
    lines.push_back(bytes.substr(start, end - start));
    start = end;
  }
  return lines;
}

// Whether a line says nothing: blank, or a comment.
bool isQuiet(const std::string& text) { return text.empty() || text[0] == '#'; }

std::optional<Entry> entryOf(const std::string& line, int number) {
  std::string text = line;
  if (!text.empty() && text.back() == '\n') {
    text.pop_back();
  }
  text = trimmed(text);
  // The first '=' splits, so a value may itself hold one. A '#' starts a comment only at the front
  // of the line: "pause = #" is an entry with the value "#".
  const std::size_t equals = text.find('=');
  if (isQuiet(text) || equals == std::string::npos) {
    return std::nullopt;
  }
  return Entry{number, trimmed(text.substr(0, equals)), trimmed(text.substr(equals + 1))};
}

std::optional<int> wallLengthOf(const std::string& value) {
  // Three digits at most keep atoi far from overflow. "080" gives 80, while "81", "-5" and an
  // empty value give nothing.
  if (value.empty() || value.size() > 3 || !std::all_of(value.begin(), value.end(), [](char c) {
        return c >= '0' && c <= '9';
      })) {
    return std::nullopt;
  }
  const int length = std::atoi(value.c_str());
  if (length > Settings::MAX_WALL_LENGTH) {
    return std::nullopt;
  }
  return length;
}

std::optional<std::array<bool, PARTICIPANT_COUNT>> seatsOf(const std::string& value) {
  // Starts with every seat off, so an empty value means no seats, just as seatsText writes it. "2
  // 1" is the same as "1 2"; "1 1" and "12" are refused.
  std::array<bool, PARTICIPANT_COUNT> on = {};
  std::istringstream words(value);
  std::string word;
  while (words >> word) {
    if (word.size() != 1 || word[0] < '1' || word[0] > '4') {
      return std::nullopt;
    }
    bool& seat = on[static_cast<std::size_t>(word[0] - '1')];
    if (seat) {
      return std::nullopt;
    }
    seat = true;
  }
  return on;
}

// A setting's value as the file writes it.
std::vector<std::pair<std::string, std::string>> valuesOf(const Settings& settings) {
  // The keys come first and in Binding order: save takes a position below BINDING_COUNT as the
  // binding itself, and compares two of these lists position by position.
  std::vector<std::pair<std::string, std::string>> values;
  for (int i = 0; i < Settings::BINDING_COUNT; ++i) {
    const auto binding = static_cast<Settings::Binding>(i);
    values.emplace_back(Settings::nameOf(binding), settings.keyName(binding));
  }
  values.emplace_back(kWallLength, std::to_string(settings.getWallLength()));
  values.emplace_back(kSeats, Settings::seatsText(settings.getSeats()));
  values.emplace_back(kComputer, Settings::nameOf(settings.getComputer()));
  values.emplace_back(kKeyboard, Settings::nameOf(settings.getKeyboard()));
  return values;
}

}  // namespace

SettingsFile::SettingsFile(std::string path) : path_(std::move(path)) {}

std::string SettingsFile::defaultPath() {
  const std::string configHome = variable("XDG_CONFIG_HOME");
  // A relative path here is passed over as if the variable were unset, and HOME is tried next;
  // with neither, the path stays empty and load keeps the defaults.
  if (!configHome.empty() && configHome[0] == '/') {
    return configHome + "/quazor/settings";
  }
  const std::string home = variable("HOME");
  return home.empty() ? std::string() : home + "/.config/quazor/settings";
}

std::string SettingsFile::describe(const Fault& fault) {
  return "line " + std::to_string(fault.line) + ": " + fault.text;
}

void SettingsFile::load() {
  settings_ = Settings();
  faults_.clear();
  if (path_.empty()) {
    return;
  }
  struct stat status {};
  // A file that does not exist is no fault, as the defaults are then what the player has. Any
  // other failure of stat leaves the zeroed mode, which is not a regular file's, and so ends in
  // the fault below.
  if (stat(path_.c_str(), &status) != 0 && errno == ENOENT) {
    return;
  }
  std::ifstream in(path_, std::ios::binary);
  if (!in || !S_ISREG(status.st_mode)) {
    faults_.push_back(Fault{0, "cannot read the file: every setting keeps its default"});
    return;
  }
  std::ostringstream bytes;
  bytes << in.rdbuf();
  settings_ = parse(bytes.str(), faults_);
}

Settings SettingsFile::parse(const std::string& bytes, std::vector<Fault>& faults) {
  Settings settings;
  std::vector<Entry> entries;
  std::map<std::string, int> firstLine;
  std::set<std::string> givenTwice;
  const std::vector<std::string> lines = linesOf(bytes);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int number = static_cast<int>(i) + 1;
    std::optional<Entry> entry = entryOf(lines[i], number);
    if (!entry) {
      // entryOf gives nothing both for a quiet line and for one without '=', so the text is
      // trimmed again to tell them apart; only the second is a fault.
      std::string text = trimmed(lines[i].back() == '\n' ? lines[i].substr(0, lines[i].size() - 1) : lines[i]);
      if (!isQuiet(text)) {
        faults.push_back(Fault{number, "not a setting: write name = value"});
      }
      continue;
    }
    const auto first = firstLine.find(entry->name);
    if (first != firstLine.end()) {
      // The first line with this name is already among the entries; the set lets the next loop
      // skip it too, so neither value wins.
      givenTwice.insert(entry->name);
      faults.push_back(Fault{number, entry->name.empty() ? std::string("a setting without a name")
                                                         : shown(entry->name) + " is set again (first on line " +
                                                               std::to_string(first->second) +
                                                               "): it keeps its default"});
      continue;
    }
    firstLine.emplace(entry->name, number);
    entries.push_back(*entry);
  }
  // The layout comes first: keys set one by one override it wherever they stand.
  std::vector<std::pair<Entry, Settings::Binding>> keys;
  for (const Entry& entry : entries) {
    if (givenTwice.count(entry.name) > 0) {
      continue;
    }
    const auto bad = [&](const std::string& why) {
      // The name needs no shown here: bad is called only where it has matched a known setting. An
      // unknown name comes straight from the file and does go through it.
      faults.push_back(Fault{entry.line, entry.name + " " + shown(entry.value) + ": " + why});
    };
    if (entry.name == kKeyboard) {
      if (const std::optional<Settings::Keyboard> layout = Settings::keyboardNamed(entry.value)) {
        settings.setKeyboard(*layout);
      } else {
        bad("the keyboard is qwerty, azerty or dvorak");
      }
    } else if (entry.name == kComputer) {
      if (const std::optional<Settings::Computer> computer = Settings::computerNamed(entry.value)) {
        settings.setComputer(*computer);
      } else {
        bad("the computer is standard or hard");
      }
    } else if (entry.name == kWallLength) {
      if (const std::optional<int> length = wallLengthOf(entry.value)) {
        settings.setWallLength(*length);
      } else {
        bad("the wall length is a whole number from 0 to 80");
      }
    } else if (entry.name == kSeats) {
      if (const std::optional<std::array<bool, PARTICIPANT_COUNT>> seats = seatsOf(entry.value)) {
        settings.setSeats(*seats);
      } else {
        bad("the seats are numbers from 1 to 4, each once");
      }
    } else if (const std::optional<Settings::Binding> binding = Settings::bindingNamed(entry.name)) {
      const std::optional<int> key = keyNames::keyOf(entry.value);
      // A value that names no key is passed as 0, which isSettable has to refuse: the loop below
      // takes the result of keyOf without testing it again.
      const std::string why = Settings::refusal(*binding, key.value_or(0));
      if (!why.empty()) {
        bad(why);
      } else {
        keys.emplace_back(entry, *binding);
      }
    } else {
      faults.push_back(Fault{entry.line, "unknown setting " + shown(entry.name)});
    }
  }
  // All keys go in before clashes are looked for, so player1.up = w is kept on QWERTY when another
  // line moves player 2's up elsewhere.
  for (const auto& [entry, binding] : keys) {
    settings.setKey(binding, *keyNames::keyOf(entry.value));
  }
  // A key that another setting answers too: the latest line that set one goes back to
  // its default, until no two keys are alike. The layout's own keys never clash, so
  // this ends at the latest when every key is the layout's.
  for (;;) {
    // Each round clears one key, and that can raise a new clash. On QWERTY, with player1.up = q,
    // pause = z and quit = z in that order, the first round sends quit back to q; player1.up now
    // clashes with it and goes back to Up in the second; the third finds nothing, leaves this at
    // rend() and ends the loop.
    auto clashing = keys.rend();
    std::optional<Settings::Binding> holder;
    for (auto it = keys.rbegin(); it != keys.rend(); ++it) {
      if (!settings.isSetAlone(it->second)) {
        continue;
      }
      holder = settings.holderOf(settings.key(it->second), it->second);
      if (holder) {
        clashing = it;
        break;
      }
    }
    if (clashing == keys.rend()) {
      break;
    }
    const Settings::Binding binding = clashing->second;
    faults.push_back(Fault{clashing->first.line, std::string(Settings::nameOf(binding)) + " " +
                                                     shown(clashing->first.value) + ": the key of " +
                                                     Settings::nameOf(*holder) + " already"});
    settings.clearKey(binding);
  }
  // Repeated names, bad values and clashes were found in separate passes, so the faults are put
  // back in the order of the file.
  std::stable_sort(faults.begin(), faults.end(), [](const Fault& a, const Fault& b) { return a.line < b.line; });
  return settings;
}

std::string SettingsFile::rewrite(const std::string& bytes,
                                  const std::vector<std::pair<std::string, std::string>>& values) {
  std::vector<std::string> lines = linesOf(bytes);
  std::set<std::string> written;
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::optional<Entry> entry = entryOf(lines[i], static_cast<int>(i) + 1);
    const auto wanted = entry ? std::find_if(values.begin(), values.end(),
                                             [&](const auto& value) { return value.first == entry->name; })
                              : values.end();
    if (wanted == values.end()) {
      out += lines[i];
      continue;
    }
    // The first line of a wanted name takes the new value and any later one is dropped; left in,
    // it would make parse count the name as given twice and ignore both.
    if (written.insert(wanted->first).second) {
      const bool fed = !lines[i].empty() && lines[i].back() == '\n';
      out += wanted->first + " = " + wanted->second + (fed ? "\n" : "");
    }
  }
  for (const auto& [name, value] : values) {
    if (written.count(name) == 0) {
      // A last line without its line feed would otherwise run together with the setting added
      // after it.
      if (!out.empty() && out.back() != '\n') {
        out += '\n';
      }
      out += name + " = " + value + "\n";
    }
  }
  return out;
}

bool SettingsFile::save(const Settings& wanted, std::string& error) {
  if (path_.empty()) {
    error = "no settings file: neither XDG_CONFIG_HOME nor HOME is set";
    return false;
  }
  const std::vector<std::pair<std::string, std::string>> before = valuesOf(settings_);
  const std::vector<std::pair<std::string, std::string>> after = valuesOf(wanted);
  std::vector<std::pair<std::string, std::string>> changed;
  for (std::size_t i = 0; i < after.size(); ++i) {
    const bool isKey = i < static_cast<std::size_t>(Settings::BINDING_COUNT);
    // A key that follows the layout is not written: it follows a new layout too.
    const bool keyFollowsLayout = isKey && !wanted.isSetAlone(static_cast<Settings::Binding>(i));
    // Two cases are written: a value that differs, and a key now set alone that was not before,
    // even if its code is the same. Without the second, a player who fixes p for pause would lose
    // that choice at the next load.
    if (after[i].second != before[i].second && !keyFollowsLayout) {
      changed.push_back(after[i]);
    } else if (isKey && wanted.isSetAlone(static_cast<Settings::Binding>(i)) &&
               !settings_.isSetAlone(static_cast<Settings::Binding>(i))) {
      changed.push_back(after[i]);
    }
  }
  // Nothing to write, so neither the folder nor the file is made.
  if (changed.empty()) {
    return true;
  }
  const std::size_t slash = path_.rfind('/');
  // A bare file name, or one directly under the root, has no folder to make.
  if (slash != std::string::npos && slash > 0) {
    std::error_code failed;
    std::filesystem::create_directories(path_.substr(0, slash), failed);
    if (failed) {
      error = "cannot make the folder " + path_.substr(0, slash);
      return false;
    }
  }
  KeysFile file(path_);
  std::string bytes;
  // The text is read anew after the lock rather than kept from load, so lines changed in the
  // meantime survive unless they hold a setting that is being written.
  if (!file.lock(error) || !file.read(bytes, error)) {
    return false;
  }
  if (bytes.empty()) {
    bytes = kNewFileHeader;
  }
  if (!file.replace(rewrite(bytes, changed), error)) {
    return false;
  }
  // Taken over only once the file is replaced: after a failure settings_ still has the old values,
  // and the next save finds the same differences again.
  settings_ = wanted;
  return true;
}

bool SettingsFile::remember(int wallLength, const std::array<bool, PARTICIPANT_COUNT>& seats, std::string& error) {
  // Without HOME there is no file to keep them in, nor one the player expects.
  if (path_.empty()) {
    return true;
  }
  // Starts from settings_, so the wall length and the seats are the only values save can find
  // changed.
  Settings wanted = settings_;
  wanted.setWallLength(wallLength);
  wanted.setSeats(seats);
  return save(wanted, error);
}
