#ifndef BRIMSTACK_JOINEDTERMINAL_H
#define BRIMSTACK_JOINEDTERMINAL_H

#include <termios.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "KeyDecoder.h"

namespace brimstack {

/// One cell of the shared picture as the graphics manager keeps it for joined
/// terminals: the byte drawn and its colour number, -1 for a cell nothing was drawn on.
struct PictureCell {
  /// The byte drawn.
  char ch = ' ';
  /// Its colour number, -1 where nothing was drawn.
  signed char color = -1;
};

/// A terminal lent to the game by another program, served beside the process's own by
/// the graphics manager (its output) and the input manager (its keys). It is driven by
/// its own type's terminfo entry, read once when it joins, and keeps one grid of the
/// cells it shows for its whole stay, resized in place; curses keeps nothing of it. Each
/// frame sends only the cells that changed, into a backlog that goes to the terminal in
/// writes that never block, so a terminal that stops reading never holds up the game.
/// While a backlog waits, frames are skipped; the next frame shown carries everything
/// that changed meanwhile. A backlog that has waited longer than MAX_BEHIND_MS (or the
/// shorter wait that BEHIND_LIMIT_VARIABLE sets for tests) marks the terminal as failed.
/// Once given back, nothing more is written to it.
class JoinedTerminal {
 public:
  /// How long a backlog may wait before the terminal counts as too far behind.
  static constexpr int MAX_BEHIND_MS = 5000;
  /// The most cells a frame is drawn in. A larger terminal is drawn on all its rows and
  /// on as many of its columns, from the left, as this allows; the columns right of them
  /// stay blank. The most rows a terminal can report fit it many times over.
  static constexpr int MOST_CELLS = 1 << 18;
  /// The environment variable that sets a shorter wait for tests, in whole milliseconds
  /// from 1 to MAX_BEHIND_MS; unset or any other value leaves MAX_BEHIND_MS.
  static constexpr const char* BEHIND_LIMIT_VARIABLE = "BRIMSTACK_BEHIND_LIMIT_MS";

  /// Takes over the terminal open on ttyFd, of the curses type term, and saves its
  /// modes; null (and why, for the log) when it cannot be served, with both fds left
  /// to the caller. The own terminal's screen stays the current one, its type loaded.
  static std::unique_ptr<JoinedTerminal> open(int number, int ttyFd, const std::string& term, int linkFd,
                                              bool spectator, std::string& why);
  /// A terminal that serves nothing yet; open makes the ones that do.
  JoinedTerminal();
  /// Gives the terminal back (see giveBack) if that has not been done.
  ~JoinedTerminal();
  JoinedTerminal(const JoinedTerminal&) = delete;
  JoinedTerminal& operator=(const JoinedTerminal&) = delete;

  /// The number the graphics manager gave it.
  int getNumber() const { return number_; }
  /// The curses type it was added with.
  const std::string& getType() const { return type_; }
  /// Whether it only watches: its size never counts for the game's sizes.
  bool isSpectator() const { return spectator_; }
  /// What the lender's go-between calls it (see TerminalRequest::getTag); empty for none.
  ///@{
  const std::string& getTag() const { return tag_; }
  void setTag(std::string tag) { tag_ = std::move(tag); }
  ///@}
  /// Its size in columns and rows, as the terminal last reported it.
  ///@{
  int getHorizontal() const { return columns_; }
  int getVertical() const { return rows_; }
  ///@}
  /// Whether its cells carry colour pairs: decided by the terminal's own capabilities.
  bool usesColor() const { return usesColor_; }
  /// The video attributes (Look bits) the terminal can show.
  int supportedLooks() const { return supportedLooks_; }
  /// Whether bytes of an earlier frame are still waiting to be written.
  bool isBehind() const { return !backlog_.empty(); }
  /// Why the terminal can no longer be served (a write failed, too far behind); null
  /// while it can.
  const char* getFailure() const { return failure_; }

  /// Reads the terminal's size; true when it changed (the same new size read twice in a
  /// row), the grid resized to match and the next frame drawn whole.
  bool updateSize();
  /// Why the terminal is gone: it hung up, or its link hung up, ended or sent a byte
  /// that asks for it back; null while it is there. The link's stop and continue bytes
  /// (TERMINAL_LINK_STOP, TERMINAL_LINK_CONTINUE) are taken here: see suspend and
  /// resume. Nothing is read from the terminal itself.
  const char* checkGone();
  /// Gives the terminal's screen and modes back as giveBack does, but keeps it: until
  /// resume, nothing is drawn to it and nothing read from it. The link is told
  /// TERMINAL_REPLY_STOPPED, again on every further call, which changes nothing else.
  void suspend();
  /// Sets the game's modes and screen on the terminal again and draws the next frame
  /// whole, whether or not it was suspended: a lender stopped by a signal it cannot
  /// catch finds its terminal changed by whoever had it meanwhile.
  void resume();
  /// Whether it is suspended.
  bool isSuspended() const { return suspended_; }

  /// Shows the picture of width x height cells moved by offsetX columns and offsetY
  /// rows (0, 0 puts it in the top-left corner; cells moved off the screen are cut),
  /// each cell drawn with the attributes (curses attribute bits) of its colour number,
  /// and the marks given by mark since the last frame, moved with it. Skipped while a
  /// backlog waits that cannot be written yet.
  void show(const std::vector<PictureCell>& picture, int width, int height, const std::uint32_t attributes[],
            int offsetX = 0, int offsetY = 0);
  /// A byte for the coming frame only, at a column and row of the picture, drawn over
  /// it with the colour number's attributes.
  void mark(int x, int y, char ch, int color);
  /// The size in columns and rows of the screen it is drawn on: the terminal's, or
  /// fewer columns (never fewer rows) where the terminal has more than MOST_CELLS cells.
  ///@{
  int getScreenColumns() const { return screenColumns_; }
  int getScreenRows() const { return screenRows_; }
  ///@}
  /// Whether curses can hide the cursor on it; where it cannot, each frame leaves the
  /// cursor in the screen's bottom-right cell, out of the game's way.
  bool hidesCursor() const { return hidesCursor_; }

  /// One code read from the terminal.
  struct Code {
    /// The curses code: a byte's own value or the code of the key it names.
    int code;
    /// For the mouse code: whether it is a first-button click.
    bool mouse;
    /// The mouse event's screen column and row.
    ///@{
    int x;
    int y;
    ///@}
    /// The mouse event's button state (curses' bits).
    std::uint64_t state;
  };
  /// Reads what the terminal has waiting, never waiting for more, and decodes at most
  /// limit codes from it by its type's key table (see KeyDecoder). The rest of a
  /// sequence that has not come yet is waited for in later reads.
  std::vector<Code> read(int limit);
  /// A decoder for the key sequences of the current curses screen's type, with the
  /// escape delay given.
  static KeyDecoder keysOfCurrentScreen(int delayMs);
  /// The strings of a terminal type this class sends, read from its entry.
  struct Capabilities;

  /// Sends what ends the game's use of it (mouse and keypad modes off, attributes reset,
  /// cursor shown, off the alternate screen, or the screen cleared where the type has
  /// none), restores the modes saved when it was added and closes its fds, the link
  /// last; with gameOver, the link is told first that the whole game ends. A second
  /// call does nothing.
  void giveBack(bool gameOver = false);

  /// Curses attribute bits for a look, and the looks in attribute bits.
  ///@{
  static std::uint32_t attributesOf(int look);
  static int looksOf(std::uint32_t attributes);
  ///@}

 private:
  struct Mark {
    int x;
    int y;
    char ch;
    int color;
  };

  // One cell as the terminal shows it: the byte and the curses attribute bits.
  struct Shown {
    char ch;
    std::uint32_t attributes;
    bool operator!=(const Shown& other) const { return ch != other.ch || attributes != other.attributes; }
  };

  // The strings of the type whose entry is the loaded one.
  static std::unique_ptr<Capabilities> loadCapabilities();
  // The part of the terminal frames are drawn in: every row, and the columns that fit
  // MOST_CELLS.
  void screenSize(int& width, int& height) const;
  // Gives the grid the terminal's size; the next frame clears the terminal first.
  void resize();
  // Appends the bytes that set the attributes for the cells that follow.
  void setAttributes(std::uint32_t attributes);
  // Appends the bytes that move the cursor to a cell.
  void moveTo(int x, int y);
  // Writes as much of the backlog as the terminal takes now.
  void flush();
  // The modes the game drives the terminal in, from the saved ones.
  termios gameModes() const;
  // Appends what puts the terminal on the game's screen: the alternate screen, the
  // cursor hidden, the keypad and the mouse reports on.
  void enterGame();
  // Appends what ends the game's use of the screen, the opposite of enterGame, and
  // writes it out for a short while at most; true when all of it went.
  bool leaveGame();

  int number_ = 0;
  std::string type_;
  std::string tag_;
  bool spectator_ = false;
  int ttyFd_ = -1;
  int writeFd_ = -1;
  int linkFd_ = -1;
  std::unique_ptr<Capabilities> caps_;
  termios saved_{};
  int columns_ = 0;
  int rows_ = 0;
  int seenColumns_ = 0;
  int seenRows_ = 0;
  int screenColumns_ = 0;
  int screenRows_ = 0;
  // What the terminal shows, screenColumns_ x screenRows_, and whether it must be
  // cleared and drawn whole.
  std::vector<Shown> shown_;
  bool repaint_ = true;
  // Where the cursor is, -1 where not known; the attributes last set.
  int cursorX_ = -1;
  int cursorY_ = -1;
  std::uint32_t current_ = 0;
  bool usesColor_ = false;
  int supportedLooks_ = 0;
  bool alternateScreen_ = true;
  bool hidesCursor_ = true;
  std::string backlog_;
  std::int64_t behindSince_ = -1;
  int maxBehindMs_ = MAX_BEHIND_MS;
  const char* failure_ = nullptr;
  std::vector<Mark> marks_;
  KeyDecoder keys_;
  bool givenBack_ = false;
  bool suspended_ = false;
  bool suspendedWhole_ = false;
};

}  // namespace brimstack

#endif
