#ifndef BRIMSTACK_GRAPHICSMANAGER_H
#define BRIMSTACK_GRAPHICSMANAGER_H

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Box.h"
#include "JoinedTerminal.h"
#include "Manager.h"
#include "Position.h"

typedef struct _win_st WINDOW;

namespace brimstack {

class Frame;

/// Where drawString places its text against the position: starting there, centred on
/// it, or ending just before it.
enum Justification : int { ALIGN_LEFT = 0, ALIGN_CENTRE = 1, ALIGN_RIGHT = 2 };

/// Colour numbers are curses pairs: 1..7 are red, green, yellow, blue, magenta, cyan and
/// white on black, 0 the terminal's default colours.
inline constexpr int COLOR_COUNT = 7;

/// Video attributes, combined as bits. Where colours are off, a colour number is drawn
/// with a look made of these instead of its colour pair.
enum Look : int { LOOK_PLAIN = 0, LOOK_BOLD = 1, LOOK_UNDERLINE = 2, LOOK_REVERSE = 4, LOOK_DIM = 8 };

/// Terminals served at most: terminal 0, the process's own, and up to 12 joined ones
/// (4 seats and 8 spectators).
inline constexpr int MAX_TERMINALS = 13;

/// The size the game lays out on when there is no own terminal and no joined terminal
/// plays (see GraphicsManager::setOwnTerminal).
///@{
inline constexpr int UNSEEN_COLUMNS = 80;
inline constexpr int UNSEEN_ROWS = 24;
///@}

/// Set to anything but the empty string, it turns colours off (the common convention of
/// programs that colour their output).
inline constexpr const char* NO_COLOR_VARIABLE = "NO_COLOR";

/// The only owner of the terminal. Everything is drawn into one full-screen back buffer
/// that swapBuffers shows once per step and then blanks, so each step draws the whole
/// scene afresh while curses sends the terminal only the cells that changed. Positions
/// are world positions, converted through the world's view. Characters are single bytes.
/// Where colours are off (a terminal without them, or NO_COLOR set) no colour is ever
/// sent: each colour number has a look of video attributes instead, bold unless the
/// game gives it another. On a terminal without an alternate screen, the screen is
/// cleared when curses ends, on CTRL + C too, so the shell starts on a blank screen.
/// CTRL + \ (SIGQUIT) ends the process as CTRL + C does, with status 1 and the terminal
/// restored; a hang-up (SIGHUP) is noted for the game loop (see hangUpReceived). CTRL + C
/// and SIGTERM end it through a handler of its own that never waits on a terminal that
/// does not read: the terminal's modes are set back first, and the process ends a
/// second later whatever curses' last writes do. With terminals joined, those signals
/// are noted for the game loop instead (see endingSignalReceived), which ends the game as
/// q does, every joined terminal given back and told that the game is over; two
/// seconds later, or at the signal's second coming, the game ends at once all the same.
/// All only where the signal was left at its default.
///
/// A process with no terminal of its own (a server that only serves terminals lent to
/// it) starts the manager without one: see setOwnTerminal.
class GraphicsManager : public Manager {
 public:
  /// The one graphics manager, created at the first call; it starts curses.
  static GraphicsManager& getInstance();
  /// Called with false before the first getInstance, the manager starts without a
  /// terminal of its own and serves joined terminals only: curses never starts on the
  /// process's standard input and output, and nothing is read from or written to them.
  /// There is no terminal 0 then (hasTerminal(0) is false); the sizes the game lays out
  /// on are the smallest of the joined terminals that play, UNSEEN_COLUMNS x UNSEEN_ROWS
  /// while none does; colours are on unless NO_COLOR says otherwise, and every look
  /// counts as shown (each joined terminal shows what it can of them). CTRL + C and
  /// SIGTERM are always noted for the game loop (see endingSignalReceived), joined
  /// terminals or not, so that the game ends as q does. Called after the start, it
  /// changes nothing.
  static void setOwnTerminal(bool own);
  /// Whether the manager runs with a terminal of its own (the default).
  static bool hasOwnTerminal();
  /// Whether curses knows the terminal named by TERM (a hardcopy one too); nothing on
  /// screen changes.
  static bool terminalIsKnown();
  /// Whether curses can drive the terminal named by TERM usefully: it is known, moves
  /// the cursor to any cell, and is neither a hardcopy nor a generic type (such as
  /// "dumb"). Nothing on screen changes.
  static bool terminalIsUsable();
  /// What terminalFault says of a type curses does not know (or an empty one); curses
  /// cannot tell a generic type such as "unknown" from one it does not know.
  static constexpr const char* UNKNOWN_TERMINAL = "is unknown";
  /// What terminalFault says of a hardcopy type.
  static constexpr const char* HARDCOPY_TERMINAL = "is a hardcopy terminal";
  /// Why curses cannot drive the terminal type usefully, as a phrase to follow the
  /// type's name: UNKNOWN_TERMINAL, HARDCOPY_TERMINAL or "cannot move the cursor"; null
  /// when it can. The same pointer for the same reason. A running screen is left as it
  /// was.
  static const char* terminalFault(const std::string& term);
  /// Whether the process has been sent a hang-up since the graphics manager started;
  /// the game loop then ends the game with the terminal restored.
  static bool hangUpReceived();
  /// The signal (CTRL + C, CTRL + \, SIGTERM) that came while terminals were joined, for
  /// the game loop to end the game by; 0 when none has.
  static int endingSignalReceived();

  /// Initialises curses. -1 when a tested curses call failed; start-up still completes.
  int startUp() override;
  /// Gives every joined terminal back, telling each lender that the game ends, then
  /// ends curses and gives the terminal back as it was; without an alternate screen to
  /// leave, blank, with the cursor at the top left.
  int shutDown() override;

  /// Whether cells carry colour pairs: the terminal has colours, they could be set up
  /// and NO_COLOR is unset or empty. Decided by startUp.
  bool usesColor() const { return usesColor_; }
  /// Where colours are off, the colour number is drawn with the look (Look bits) instead
  /// of its pair. Numbers outside 0 to COLOR_COUNT are ignored and drawn bold.
  void setColorLook(int color, int look);
  /// The look drawn for the colour number where colours are off; LOOK_BOLD for a number
  /// outside 0 to COLOR_COUNT.
  int getColorLook(int color) const;
  /// The part of a look that the terminal can show.
  int shownLook(int look) const { return look & supportedLooks_; }

  /// Shows the back buffer on the terminal and blanks it for the next step; 0, and a
  /// log line saying whether curses managed it.
  int swapBuffers();
  /// The back buffer; null before start-up.
  WINDOW* getBuffer() const { return buffer_; }
  /// The curses screen; null before start-up.
  WINDOW* getStdScrn() const { return stdScreen_; }
  /// The size in columns and rows the game lays out on: the smallest over terminal 0
  /// (as curses last saw it) and every joined terminal that is not a spectator. With
  /// nobody joined, terminal 0's. Without an own terminal, the smallest joined player's,
  /// or UNSEEN_COLUMNS x UNSEEN_ROWS while none plays.
  ///@{
  int getHorizontal() const;
  int getVertical() const;
  ///@}
  /// One terminal's size in columns and rows (a joined one's as it last reported it);
  /// 0 for an unknown number, terminal 0 too where there is no own terminal.
  ///@{
  int getHorizontal(int terminal) const;
  int getVertical(int terminal) const;
  ///@}

  /// Adds a terminal open on ttyFd, of the curses type term. linkFd (-1 for none) is
  /// the connection of the program that lent the terminal: the manager owns both from
  /// then on, and closes linkFd right after it has given the terminal back (so the
  /// lender knows it may exit); a hang-up, end of file or any byte read on linkFd drops
  /// the terminal. A spectator's size never counts in getHorizontal/getVertical.
  /// Returns the terminal's number (above 0, not reused within a run) or -1 when curses
  /// cannot drive that type, ttyFd is no terminal or the table is full; on -1 the
  /// caller keeps both fds. The input manager delivers an EventTerminal for the join at
  /// its next read. The tag is what the lender's go-between calls the terminal (see
  /// TerminalRequest::getTag), kept for getTerminalTag.
  int addTerminal(int ttyFd, const std::string& term, int linkFd = -1, bool spectator = false,
                  const std::string& tag = std::string());
  /// Gives the terminal back as it was when it was added (its termios modes, cursor
  /// shown, off the alternate screen or cleared like terminal 0 at the end), then
  /// closes its fds. Terminal 0 cannot be removed. Unknown numbers are ignored. The
  /// input manager delivers an EventTerminal for the leave at its next read.
  void removeTerminal(int terminal);
  /// Gives the terminal back as removeTerminal does, with a log line saying why: for a
  /// terminal that hung up, failed a write or fell too far behind.
  void dropTerminal(int terminal, const char* why);
  /// Whether the number is terminal 0 (where there is an own terminal) or a joined
  /// terminal still served.
  bool hasTerminal(int terminal) const;
  /// The tag a joined terminal was added with; empty for none, terminal 0 and unknown
  /// numbers.
  std::string getTerminalTag(int terminal) const;
  /// The joined terminals' numbers, in joining order.
  std::vector<int> getTerminals() const;
  /// Whether the terminal was added as a spectator; false for terminal 0 and unknown
  /// numbers.
  bool isSpectator(int terminal) const;
  /// Whether the terminal's cells carry colour pairs: terminal 0's is usesColor(); a
  /// joined terminal's is decided by its type's capabilities alone. False for unknown
  /// numbers.
  bool usesColor(int terminal) const;
  /// Whether a joined terminal is skipping frames because it has not taken the bytes
  /// of an earlier one yet; false for terminal 0 and unknown numbers.
  bool isBehind(int terminal) const;
  /// Draws on one terminal only, over the shared picture, for the coming swap only (a
  /// mark by a player's own bike, for example). Same rules as drawString; -1 for an
  /// unknown number (terminal 0 where there is no own terminal), else 0.
  int drawStringOn(int terminal, Position world, std::string text, Justification justification, int color);
  /// A joined terminal, for the input manager's reads; null for terminal 0 and
  /// unknown numbers.
  JoinedTerminal* getJoined(int terminal) const;
  /// The joins and leaves since the last call, oldest first: each terminal's number
  /// and true for a join, false for a leave.
  std::vector<std::pair<int, bool>> takeTerminalChanges();

  /// Draws ch at the world position in the colour number; returns 0. Off-screen
  /// characters are skipped silently. A byte changes at most its own cell:
  /// control bytes and bytes above 127 show as '?', a carriage return draws nothing.
  int drawCh(Position world, char ch, int color);
  /// Draws text on one row, placed by justification; characters off the screen are
  /// skipped as in drawCh. Returns 0.
  int drawString(Position world, std::string text, Justification justification, int color);
  /// Lays the frame's string out in rows of width + 1 characters. -1, and nothing drawn,
  /// for a frame whose width or height is below 1.
  int drawFrame(Position world, Frame frame, bool centered, int color);

  /// Centres the picture on every terminal, each by its own size: the part of the view
  /// (in view columns and rows) is placed in the middle of each terminal's screen, and
  /// so the rest of the picture around it; a screen smaller than the part shows its
  /// middle. Again at every frame, so a terminal that changes size is centred anew.
  /// Without a part, the default, the view's top-left cell is every screen's.
  ///@{
  void centrePicture(const Box& part) { centred_ = part; }
  void stopCentring() { centred_.reset(); }
  ///@}
  /// Where the view's top-left cell lies on the terminal's screen, in the terminal's
  /// columns and rows (negative where the picture is cut); (0, 0) without centring and
  /// for unknown numbers.
  Position pictureOffset(int terminal) const;
  /// The world position that is drawn on the cell of the terminal's own screen.
  Position screenToWorld(int terminal, Position cell) const;

  /// Converts between world and screen positions through the world's view, saturated at
  /// the int limits.
  ///@{
  Position worldToView(Position world) const;
  Position viewToWorld(Position view) const;
  ///@}

 private:
  GraphicsManager();
  ~GraphicsManager() override;
  // The start-up of a manager without an own terminal: no curses screen at all.
  int startWithoutOwnTerminal();
  // One byte at a view position of the back buffer, with the attributes set now.
  void putByte(Position view, char ch);
  // Keeps a drawn byte in the picture the joined terminals are shown.
  void record(Position view, char ch, int color);
  // The size of that picture before centring: terminal 0's screen, or without one the
  // largest joined terminal's.
  void pictureBase(int& width, int& height) const;
  // The curses attributes of each colour number on a joined terminal.
  void attributesFor(const JoinedTerminal& terminal, std::uint32_t attributes[]) const;
  // Gives a joined terminal back and forgets it; with gameOver, its lender is told that
  // the whole game ends.
  void release(int terminal, bool gameOver = false);

  WINDOW* buffer_ = nullptr;
  WINDOW* stdScreen_ = nullptr;
  // Whether curses runs on the process's own terminal; see setOwnTerminal.
  bool ownTerminal_ = true;
  bool usesColor_ = false;
  int supportedLooks_ = 0;
  bool alternateScreen_ = true;
  int looks_[COLOR_COUNT + 1] = {};
  std::vector<std::unique_ptr<JoinedTerminal>> joined_;
  int nextTerminal_ = 1;
  std::vector<std::pair<int, bool>> changes_;
  // The picture for the joined terminals, kept only while one is joined.
  std::vector<PictureCell> picture_;
  int pictureWidth_ = 0;
  int pictureHeight_ = 0;
  // Off while drawStringOn draws on terminal 0 alone.
  bool recording_ = true;
  // The part of the view centred on every terminal; none: the view's corner is theirs.
  std::optional<Box> centred_;
  // Whether curses can hide terminal 0's cursor; where not, every frame leaves it in the
  // bottom-right cell.
  bool hidesCursor_ = true;
};

}  // namespace brimstack

#endif
