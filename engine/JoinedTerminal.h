#ifndef BRIMSTACK_JOINEDTERMINAL_H
#define BRIMSTACK_JOINEDTERMINAL_H

#include <termios.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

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
/// the graphics manager (its output) and the input manager (its keys). It has a curses
/// screen of its own, of its own type, size and colours. Curses writes that screen's
/// output into a pipe; the bytes wait in a backlog that goes to the terminal in writes
/// that never block, so a terminal that stops reading never holds up the game. While a
/// backlog waits, frames are skipped; the next frame shown carries everything that
/// changed meanwhile. A backlog that has waited longer than MAX_BEHIND_MS (or the
/// shorter wait that BEHIND_LIMIT_VARIABLE sets for tests) marks the terminal as failed.
class JoinedTerminal {
 public:
  /// How long a backlog may wait before the terminal counts as too far behind.
  static constexpr int MAX_BEHIND_MS = 5000;
  /// The environment variable that sets a shorter wait for tests, in whole milliseconds
  /// from 1 to MAX_BEHIND_MS; unset or any other value leaves MAX_BEHIND_MS.
  static constexpr const char* BEHIND_LIMIT_VARIABLE = "BRIMSTACK_BEHIND_LIMIT_MS";

  /// Takes over the terminal open on ttyFd, of the curses type term, and saves its
  /// modes; null (and why, for the log) when it cannot be served, with both fds left
  /// to the caller. The own terminal's screen stays the current one.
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
  /// row), the screen made anew to match.
  bool updateSize();
  /// Why the terminal is gone: it hung up, or its link hung up, ended or sent a byte;
  /// null while it is there. Nothing is read from the terminal itself.
  const char* checkGone() const;

  /// Shows the picture of width x height cells in the top-left corner, each cell drawn
  /// with the attributes (curses attribute bits) of its colour number, and the marks
  /// given by mark since the last frame. Skipped while a backlog waits that cannot be
  /// written yet.
  void show(const std::vector<PictureCell>& picture, int width, int height, const std::uint32_t attributes[]);
  /// A byte for the coming frame only, at a screen column and row, drawn over the
  /// picture with the colour number's attributes.
  void mark(int x, int y, char ch, int color);

  /// One code read from the terminal.
  struct Code {
    /// The curses code, as wgetch returned it.
    int code;
    /// For the mouse code: whether curses had a mouse event for it.
    bool mouse;
    /// The mouse event's screen column and row.
    ///@{
    int x;
    int y;
    ///@}
    /// The mouse event's button state (curses' bits).
    std::uint64_t state;
  };
  /// Reads the codes waiting on the terminal, at most limit, through its own screen.
  std::vector<Code> read(int limit);

  /// Ends its curses screen, sends what that takes (cursor shown, off the alternate
  /// screen, or the screen cleared where the type has none), restores the modes saved
  /// when it was added and closes its fds, the link last. A second call does nothing.
  void giveBack();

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

  // Makes a curses screen of the terminal's size (the own one stays current); false
  // when curses could not.
  bool build();
  // Whether the screen's windows still have its size; makes a new screen when not.
  bool fits();
  // Moves what curses wrote into the backlog.
  void drain();
  // Writes as much of the backlog as the terminal takes now.
  void flush();

  int number_ = 0;
  std::string type_;
  bool spectator_ = false;
  int ttyFd_ = -1;
  int writeFd_ = -1;
  int linkFd_ = -1;
  int pipeRead_ = -1;
  std::FILE* pipeWrite_ = nullptr;
  std::FILE* input_ = nullptr;
  // Its curses screen and the window its frames are drawn in.
  struct Curses;
  std::unique_ptr<Curses> curses_;
  termios saved_{};
  int columns_ = 0;
  int rows_ = 0;
  int seenColumns_ = 0;
  int seenRows_ = 0;
  int screenColumns_ = 0;
  int screenRows_ = 0;
  int mostCells_ = 0;
  bool usesColor_ = false;
  int supportedLooks_ = 0;
  bool alternateScreen_ = true;
  std::string backlog_;
  std::int64_t behindSince_ = -1;
  int maxBehindMs_ = MAX_BEHIND_MS;
  const char* failure_ = nullptr;
  std::vector<Mark> marks_;
  bool givenBack_ = false;
};

}  // namespace brimstack

#endif
