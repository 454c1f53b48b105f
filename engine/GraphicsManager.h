#ifndef BRIMSTACK_GRAPHICSMANAGER_H
#define BRIMSTACK_GRAPHICSMANAGER_H

#include <string>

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
/// restored; a hang-up (SIGHUP) is noted for the game loop (see hangUpReceived). Both
/// only where the signal was left at its default.
class GraphicsManager : public Manager {
 public:
  /// The one graphics manager, created at the first call; it starts curses.
  static GraphicsManager& getInstance();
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

  /// Initialises curses. -1 when a tested curses call failed; start-up still completes.
  int startUp() override;
  /// Ends curses and gives the terminal back as it was; without an alternate screen to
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
  /// The terminal's size in columns and rows, as curses last saw it.
  ///@{
  int getHorizontal() const;
  int getVertical() const;
  ///@}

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

  /// Converts between world and screen positions through the world's view, saturated at
  /// the int limits.
  ///@{
  Position worldToView(Position world) const;
  Position viewToWorld(Position view) const;
  ///@}

 private:
  GraphicsManager();
  ~GraphicsManager() override;
  // One byte at a view position of the back buffer, with the attributes set now.
  void putByte(Position view, char ch);

  WINDOW* buffer_ = nullptr;
  WINDOW* stdScreen_ = nullptr;
  bool usesColor_ = false;
  int supportedLooks_ = 0;
  bool alternateScreen_ = true;
  int looks_[COLOR_COUNT + 1] = {};
};

}  // namespace brimstack

#endif
