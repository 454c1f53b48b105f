/*
 * Writes and reads the one-line messages between a visit and the arcade. Requests and answers are
 * split by one strict splitter, then checked word by word before an object is built from them; a
 * name line is checked by its prefix and the board's rules instead. The format methods add the
 * line feed, while the parsers expect it already removed.
 */
#include "VisitRequest.h"

#include <vector>

#include <brimstack/TerminalRequest.h>
#include "BoardNames.h"

namespace {

constexpr const char* kVisitVerb = "visit";
constexpr const char* kFingerprintPrefix = "SHA256:";
// A SHA-256 digest has 256 bits and a base64 digit carries 6, so 42 digits are too few and 43 hold
// it.
constexpr size_t kFingerprintDigits = 43;
constexpr const char* kBase64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The words of a line with exactly one blank between them and none at either end;
// nothing when the line is spaced otherwise or holds a control character.
std::optional<std::vector<std::string>> words(const std::string& line) {
  std::vector<std::string> found;
  std::string word;
  for (const char c : line) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed and be refused
    // as control characters.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
      return std::nullopt;
    }
    if (c == ' ') {
      if (word.empty()) {
        return std::nullopt;
      }
      found.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  // Catches an empty line and a blank at the end, so a result has at least one word and none is
  // empty; the parsers index on that.
  if (word.empty()) {
    return std::nullopt;
  }
  found.push_back(word);
  return found;
}

// The line feed is already gone here, so 255 characters are the most that pass.
bool withinLine(const std::string& line) { return static_cast<int>(line.size()) < kArcadeLineMax; }

}  // namespace

std::string VisitRequest::format() const {
  return std::string(kArcadeProtocol) + " " + kVisitVerb + " " + fingerprint_ + " " + term_ + "\n";
}

std::optional<VisitRequest> VisitRequest::parse(const std::string& line) {
  const std::optional<std::vector<std::string>> found = words(line);
  if (!withinLine(line) || !found || found->size() != 4 || (*found)[0] != kArcadeProtocol ||
      (*found)[1] != kVisitVerb || !isFingerprint((*found)[2]) ||
      !brimstack::TerminalRequest::isPlainTerminalType((*found)[3])) {
    return std::nullopt;
  }
  return VisitRequest((*found)[2], (*found)[3]);
}

bool VisitRequest::isFingerprint(const std::string& text) {
  const std::string prefix = kFingerprintPrefix;
  // The exact size comes first, so the search behind the prefix covers just the 43 digits.
  return text.size() == prefix.size() + kFingerprintDigits && text.compare(0, prefix.size(), prefix) == 0 &&
         text.find_first_not_of(kBase64, prefix.size()) == std::string::npos;
}

VisitAnswer VisitAnswer::placed(int room, std::string socket, std::string tag, bool spectator) {
  VisitAnswer answer;
  answer.room_ = room;
  answer.socket_ = std::move(socket);
  answer.tag_ = std::move(tag);
  answer.spectator_ = spectator;
  return answer;
}

VisitAnswer VisitAnswer::refused(std::string text) {
  // The room stays 0, which is what marks a refusal; a placed answer therefore needs a room from 1
  // up.
  VisitAnswer answer;
  answer.text_ = std::move(text);
  return answer;
}

VisitAnswer VisitAnswer::askName(bool taken) {
  VisitAnswer answer;
  answer.asking_ = true;
  answer.taken_ = taken;
  return answer;
}

std::string VisitAnswer::format() const {
  // A question also has room 0, so it is told apart before the refusal.
  if (asking_) {
    return taken_ ? "name? taken\n" : "name?\n";
  }
  if (isRefused()) {
    return "refused " + text_ + "\n";
  }
  return "room " + std::to_string(room_) + " " + socket_ + " " + tag_ + " " + (spectator_ ? "spectator" : "player") +
         "\n";
}

std::optional<VisitAnswer> VisitAnswer::parse(const std::string& line) {
  const std::optional<std::vector<std::string>> found = words(line);
  if (!withinLine(line) || !found) {
    return std::nullopt;
  }
  const std::vector<std::string>& word = *found;
  if (word[0] == "name?") {
    if (word.size() == 1 || (word.size() == 2 && word[1] == "taken")) {
      return askName(word.size() == 2);
    }
    return std::nullopt;
  }
  if (word[0] == "refused") {
    if (word.size() < 2) {
      return std::nullopt;
    }
    // Cut from the line, not rejoined from its words: "refused arcade full" yields "arcade full",
    // from character 8 on.
    return refused(line.substr(word[0].size() + 1));
  }
  // One or two digits keep std::stoi from throwing, and refusing a leading 0 rules out both "07"
  // and room 0, which would read as a refusal.
  if (word[0] != "room" || word.size() != 5 || word[1].empty() || word[1].size() > 2 ||
      word[1].find_first_not_of("0123456789") != std::string::npos || word[1][0] == '0' || word[2][0] != '/' ||
      !brimstack::TerminalRequest::isPlainTag(word[3]) || (word[4] != "player" && word[4] != "spectator")) {
    return std::nullopt;
  }
  const int room = std::stoi(word[1]);
  // Two digits still allow 65 to 99.
  if (room > kArcadeRoomsMax) {
    return std::nullopt;
  }
  return placed(room, word[2], word[3], word[4] == "spectator");
}

std::string formatNameLine(const std::string& name) { return "name " + name + "\n"; }

std::optional<std::string> parseNameLine(const std::string& line) {
  const std::string verb = "name ";
  // The name is cut out only once the prefix has matched, so substr never starts past the end of a
  // short line.
  if (line.compare(0, verb.size(), verb) != 0 || !boardNames::valid(line.substr(verb.size()))) {
    return std::nullopt;
  }
  return line.substr(verb.size());
}
