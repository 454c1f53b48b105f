#include "TerminalReset.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <cerrno>

namespace brimstack {

namespace {

bool hasCapability(const char* value) { return value != nullptr && value != reinterpret_cast<char*>(-1); }

}  // namespace

// Padding marks are a '$<', a delay (digits, maybe a '.', then '*' or '/'), and a '>'.
std::string TerminalReset::withoutPadding(const char* value) {
  std::string text;
  if (!hasCapability(value)) {
    return text;
  }
  for (const char* at = value; *at != '\0'; ++at) {
    if (at[0] == '$' && at[1] == '<') {
      const char* end = at + 2;
      while ((*end >= '0' && *end <= '9') || *end == '.' || *end == '*' || *end == '/') {
        ++end;
      }
      if (*end == '>') {
        at = end;
        continue;
      }
    }
    text += *at;
  }
  return text;
}

std::string TerminalReset::sequenceFor(const std::string& term) {
  // Loading an entry replaces the current one; this program runs no curses screen, and
  // whatever was current is made current again.
  TERMINAL* const before = cur_term;
  int status = 0;
  if (term.empty() || setupterm(term.c_str(), -1, &status) != OK) {
    if (cur_term != nullptr && cur_term != before) {
      del_curterm(cur_term);
    }
    set_curterm(before);
    return std::string();
  }
  std::string sequence;
  for (const char* name : {"sgr0", "cnorm", "rmkx"}) {
    if (const char* value = tigetstr(name); hasCapability(value)) {
      sequence += withoutPadding(value);
    }
  }
  // Mouse reports: the entry's own switch where it has one, the common one where it
  // reads mouse reports without naming a switch.
  if (const char* mouse = tigetstr("XM"); hasCapability(mouse)) {
    if (const char* off = tiparm(mouse, 0); off != nullptr) {
      sequence += withoutPadding(off);
    }
  } else if (hasCapability(tigetstr("kmous"))) {
    sequence += "\033[?1000l";
  }
  // The main screen last: it comes back as the shell left it, the cursor on the line
  // after the command. A terminal without a second screen still shows the game's
  // picture, which is cleared instead; failing that, a new line starts.
  if (const char* main = tigetstr("rmcup"); hasCapability(main)) {
    sequence += withoutPadding(main);
  } else if (const char* clear = tigetstr("clear"); hasCapability(clear)) {
    sequence += withoutPadding(clear);
  } else {
    sequence += "\r\n";
  }
  del_curterm(cur_term);
  set_curterm(before);
  return sequence;
}

bool TerminalReset::reset(int fd, const std::string& term) {
  const std::string sequence = sequenceFor(term);
  if (sequence.empty()) {
    return false;
  }
  for (size_t written = 0; written < sequence.size();) {
    const ssize_t n = write(fd, sequence.data() + written, sequence.size() - written);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      return false;
    }
    written += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace brimstack
