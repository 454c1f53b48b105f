/*
 * Turns a terminal request into protocol text and reads it back. Writing goes through format,
 * which emits the request line and, when there are keys, a second line of codes. Reading takes two
 * steps: parse handles the request line and leaves a flag when keys are announced, then the caller
 * passes the next line to parseKeys and stores the result with setKeys. Parsing is strict, so a
 * malformed line yields nullopt rather than a partial request.
 */
#include "TerminalRequest.h"

#include <utility>

namespace brimstack {

namespace {

constexpr const char* kPlayer = "player";
constexpr const char* kSpectator = "spectator";


// Explicit ASCII ranges keep the answer independent of the locale, unlike isalnum.
bool isPlainCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

}  // namespace

TerminalRequest::TerminalRequest(bool spectator, std::string term, std::string tag, std::vector<int> keys)
    : spectator_(spectator), term_(std::move(term)), tag_(std::move(tag)) {
  setKeys(std::move(keys));
}

// Replaces the flag as well as the codes, so an empty list also clears an announcement that parse
// recorded.
void TerminalRequest::setKeys(std::vector<int> keys) {
  keys_ = std::move(keys);
  expectsKeys_ = !keys_.empty();
}

std::string TerminalRequest::format() const {
  const std::string tagWord = tag_.empty() ? std::string() : " " + tag_;
  std::string text = std::string(TERMINAL_PROTOCOL) + " " + (spectator_ ? kSpectator : kPlayer) + " " + term_ + tagWord;
  // Goes by the codes, not by expectsKeys_: a parsed request whose keys are not set yet is written
  // without the announcement.
  if (keys_.empty()) {
    return text + "\n";
  }
  text += std::string(" ") + TERMINAL_KEYS_WORD + "\n" + TERMINAL_KEYS_LINE;
  for (const int key : keys_) {
    text += " " + std::to_string(key);
  }
  return text + "\n";
}

std::optional<std::vector<int>> TerminalRequest::parseKeys(const std::string& line) {
  const std::string first = std::string(TERMINAL_KEYS_LINE) + " ";
  if (line.compare(0, first.size(), first) != 0) {
    return std::nullopt;
  }
  std::vector<int> keys;
  size_t start = first.size();
  while (true) {
    // For "keys 259 260" the words start at 5 and 9; the second finds no further blank and ends
    // the loop. A doubled or trailing blank gives an empty word, which is refused.
    const size_t end = line.find(' ', start);
    const std::string word = line.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // At most three digits: TERMINAL_KEY_CODE_MAX has three.
    if (word.empty() || word.size() > 3 || word[0] == '0' ||
        word.find_first_not_of("0123456789") != std::string::npos) {
      return std::nullopt;
    }
    // Cannot throw: the word is one to three digits by now, and without a leading zero the code is
    // at least 1.
    const int code = std::stoi(word);
    if (code > TERMINAL_KEY_CODE_MAX || static_cast<int>(keys.size()) >= TERMINAL_KEYS_MAX) {
      return std::nullopt;
    }
    keys.push_back(code);
    if (end == std::string::npos) {
      return keys;
    }
    start = end + 1;
  }
}

std::optional<TerminalRequest> TerminalRequest::parse(const std::string& line) {
  // The word that announces keys comes last, after the type or the tag. It is no tag,
  // so a line that ends with it after a type was never a request; one where it stands
  // in the type's place ("+keys" is a plain type name) reads as it always has.
  const std::string keysWord = std::string(" ") + TERMINAL_KEYS_WORD;
  if (line.size() > keysWord.size() && line.compare(line.size() - keysWord.size(), keysWord.size(), keysWord) == 0) {
    // "player +keys" fails here, as the shortened line has no type, and is then read whole with
    // "+keys" as its type.
    if (std::optional<TerminalRequest> request = parseLine(line.substr(0, line.size() - keysWord.size()))) {
      request->expectsKeys_ = true;
      return request;
    }
  }
  return parseLine(line);
}

std::optional<TerminalRequest> TerminalRequest::parseLine(const std::string& line) {
  const std::string protocol = std::string(TERMINAL_PROTOCOL) + " ";
  if (line.compare(0, protocol.size(), protocol) != 0) {
    return std::nullopt;
  }
  const size_t roleStart = protocol.size();
  const size_t roleEnd = line.find(' ', roleStart);
  if (roleEnd == std::string::npos) {
    return std::nullopt;
  }
  const std::string role = line.substr(roleStart, roleEnd - roleStart);
  const size_t termEnd = line.find(' ', roleEnd + 1);
  const std::string term = line.substr(roleEnd + 1, termEnd == std::string::npos ? std::string::npos : termEnd - roleEnd - 1);
  const std::string tag = termEnd == std::string::npos ? std::string() : line.substr(termEnd + 1);
  if ((role != kPlayer && role != kSpectator) || !isPlainTerminalType(term)) {
    return std::nullopt;
  }
  // Tests termEnd, not the tag, so a trailing blank is refused as an empty tag. A fifth word
  // leaves a blank inside the tag, which isPlainTag refuses.
  if (termEnd != std::string::npos && !isPlainTag(tag)) {
    return std::nullopt;
  }
  return TerminalRequest(role == kSpectator, term, tag);
}

bool TerminalRequest::isPlainTerminalType(const std::string& text) {
  if (text.empty() || text.size() > static_cast<size_t>(TERMINAL_TYPE_MAX)) {
    return false;
  }
  for (const char c : text) {
    const bool plain = isPlainCharacter(c) || c == '.' || c == '_' || c == '+' || c == '-';
    if (!plain) {
      return false;
    }
  }
  return true;
}

bool TerminalRequest::isPlainTag(const std::string& text) {
  if (text.empty() || text.size() > static_cast<size_t>(TERMINAL_TAG_MAX)) {
    return false;
  }
  for (const char c : text) {
    // Leaving out '+' is what keeps "+keys" from passing as a tag.
    if (!isPlainCharacter(c) && c != '-' && c != '_') {
      return false;
    }
  }
  return true;
}

}  // namespace brimstack
