#ifndef BRIMSTACK_TERMINALRESET_H
#define BRIMSTACK_TERMINALRESET_H

#include <string>

namespace brimstack {

/// Puts a terminal that a full-screen program left behind back into its everyday state,
/// from its type's terminfo entry, for a program that lent its terminal to a game that
/// then went without giving it back: the main screen instead of the alternate one, plain
/// text, the cursor shown, the keypad and the mouse reports off. The terminal's modes
/// (echo, line editing) are the caller's to set back; nothing here touches them.
class TerminalReset {
 public:
  /// The bytes that set a terminal of type term right, in the order they are sent, the
  /// main screen last (or, without a second screen, a cleared one); empty when the type
  /// has no terminfo entry. Padding marks ("$<2>") are left out.
  static std::string sequenceFor(const std::string& term);
  /// Writes sequenceFor(term) to fd; what comes next starts on a clean line. False when
  /// the type has no entry or the write failed.
  [[nodiscard]] static bool reset(int fd, const std::string& term);
  /// A terminfo string's text without its padding marks, which ask for delays on slow
  /// serial lines and would show as text; empty for an absent or cancelled capability.
  static std::string withoutPadding(const char* value);
};

}  // namespace brimstack

#endif
