#ifndef BRIMSTACK_KEYDECODER_H
#define BRIMSTACK_KEYDECODER_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace brimstack {

/// Turns the bytes a terminal sends into key codes by the terminal type's own table of
/// key sequences, without ever waiting for a byte. The bytes are fed as they come; a
/// sequence whose rest has not come yet is kept for a later take, and taken byte by
/// byte (a lone Escape first) once it has waited longer than the escape delay. A byte of
/// 0x80 or above, with the rest of the UTF-8 character it starts, is no key and is
/// dropped, and so is a whole control sequence (ESC [ ... final byte, ESC O x) that the
/// table does not name. Mouse reports (the X10 and the SGR forms) end in first-button clicks only: a
/// press and release of the first button within the click interval.
class KeyDecoder {
 public:
  /// Bytes kept unread at most: beyond them a terminal's bytes wait in the terminal.
  static constexpr std::size_t MAX_PENDING = 4096;

  /// One key taken: a code, or a first-button click at a screen column and row.
  struct Key {
    /// The curses code: a byte's own value, a key's code, or the mouse code for a click.
    int code;
    /// Whether it is a first-button click.
    bool click;
    /// The click's screen column and row, from 0.
    ///@{
    int x;
    int y;
    ///@}
  };

  /// A decoder for the sequences given, each with the code it stands for; the one for
  /// mouseCode starts a mouse report. delayMs is the escape delay, clickMs the longest a
  /// press may be held for a click.
  KeyDecoder(std::vector<std::pair<std::string, int>> sequences, int mouseCode, int delayMs, int clickMs);
  KeyDecoder() : KeyDecoder({}, -1, 0, 0) {}

  /// Room left for bytes to feed.
  std::size_t room() const { return MAX_PENDING - pending_.size(); }
  /// Keeps the bytes (as many as there is room for) as read at nowMs.
  void feed(const char* bytes, std::size_t length, std::int64_t nowMs);
  /// Takes at most limit keys from the bytes fed, in the order sent.
  std::vector<Key> take(int limit, std::int64_t nowMs);
  /// Feeds what the terminal open on fd has waiting, as much as there is room for,
  /// without waiting for it.
  void feedFrom(int fd, std::int64_t nowMs);
  /// Whether bytes are kept that made no key yet.
  bool hasPending() const { return !pending_.empty(); }

 private:
  // What the bytes at the front make: a key, nothing (dropped bytes) or a wait.
  enum class Outcome { KEY, DROPPED, WAIT };
  Outcome next(bool old, Key& key, std::size_t& used);
  // The length of the control sequence (ESC [ ... or ESC O x) at the front, 0 where
  // none starts there; the largest size_t while its end has not come.
  std::size_t unnamedSequence() const;
  Outcome mouseReport(std::size_t start, bool old, Key& key, std::size_t& used);
  // Turns one mouse report into a click, or into nothing.
  bool button(int bits, bool released, int x, int y, std::int64_t nowMs, Key& key);

  std::vector<std::pair<std::string, int>> sequences_;
  int mouseCode_;
  int delayMs_;
  int clickMs_;
  std::string pending_;
  // When the byte at the front of pending_ came.
  std::vector<std::int64_t> arrived_;
  bool pressed_ = false;
  std::int64_t pressedAt_ = 0;
  int pressX_ = 0;
  int pressY_ = 0;
};

}  // namespace brimstack

#endif
