/*
 * Turns a lending request into one line of text and back: protocol word, role and terminal type,
 * parted by single spaces. format() ends the line with a line feed, which parse() expects to be
 * gone already. Only parse() checks the type; the constructor takes any text.
 */
#include "TerminalRequest.h"

#include <utility>

namespace brimstack {

namespace {

constexpr const char* kPlayer = "player";
constexpr const char* kSpectator = "spectator";

}  // namespace

TerminalRequest::TerminalRequest(bool spectator, std::string term) : spectator_(spectator), term_(std::move(term)) {}

std::string TerminalRequest::format() const {
  return std::string(TERMINAL_PROTOCOL) + " " + (spectator_ ? kSpectator : kPlayer) + " " + term_ + "\n";
}

std::optional<TerminalRequest> TerminalRequest::parse(const std::string& line) {
  const std::string protocol = std::string(TERMINAL_PROTOCOL) + " ";
  // A line shorter than the prefix compares unequal too, so roleStart always lies within the line
  // below.
  if (line.compare(0, protocol.size(), protocol) != 0) {
    return std::nullopt;
  }
  const size_t roleStart = protocol.size();
  const size_t roleEnd = line.find(' ', roleStart);
  if (roleEnd == std::string::npos) {
    return std::nullopt;
  }
  const std::string role = line.substr(roleStart, roleEnd - roleStart);
  // Everything after the second space, so "vt100 x" is taken whole and refused for its space.
  const std::string term = line.substr(roleEnd + 1);
  if ((role != kPlayer && role != kSpectator) || !isPlainTerminalType(term)) {
    return std::nullopt;
  }
  return TerminalRequest(role == kSpectator, term);
}

bool TerminalRequest::isPlainTerminalType(const std::string& text) {
  if (text.empty() || text.size() > static_cast<size_t>(TERMINAL_TYPE_MAX)) {
    return false;
  }
  for (const char c : text) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                       c == '_' || c == '+' || c == '-';
    if (!plain) {
      return false;
    }
  }
  return true;
}

}  // namespace brimstack
