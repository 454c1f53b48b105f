#include "TerminalRequest.h"

#include <utility>

namespace brimstack {

namespace {

constexpr const char* kPlayer = "player";
constexpr const char* kSpectator = "spectator";


bool isPlainCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

}  // namespace

TerminalRequest::TerminalRequest(bool spectator, std::string term, std::string tag)
    : spectator_(spectator), term_(std::move(term)), tag_(std::move(tag)) {}

std::string TerminalRequest::format() const {
  const std::string tagWord = tag_.empty() ? std::string() : " " + tag_;
  return std::string(TERMINAL_PROTOCOL) + " " + (spectator_ ? kSpectator : kPlayer) + " " + term_ + tagWord + "\n";
}

std::optional<TerminalRequest> TerminalRequest::parse(const std::string& line) {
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
    if (!isPlainCharacter(c) && c != '-' && c != '_') {
      return false;
    }
  }
  return true;
}

}  // namespace brimstack
