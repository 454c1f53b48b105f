#ifndef BRIMSTACK_GRAPHICSMANAGER_H
#define BRIMSTACK_GRAPHICSMANAGER_H

#include <string>

#include "Manager.h"
#include "Position.h"

class Frame;
typedef struct _win_st WINDOW;

enum Justification : int { ALIGN_LEFT = 0, ALIGN_CENTRE = 1, ALIGN_RIGHT = 2 };

// Colour numbers are curses pairs: 1..7 are red, green, yellow, blue, magenta, cyan and
// white on black, 0 the terminal's default colours.
inline constexpr int COLOR_COUNT = 7;

// The only owner of the terminal. Everything is drawn into one full-screen back buffer
// that swapBuffers shows once per step and then blanks, so each step draws the whole
// scene afresh while curses sends the terminal only the cells that changed. Positions
// are world positions, converted through the world's view. Characters are single bytes.
class GraphicsManager : public Manager {
 public:
  static GraphicsManager& getInstance();
  // Whether curses knows the terminal named by TERM; nothing on screen changes.
  static bool terminalIsKnown();

  // Initialises curses. -1 when a tested curses call failed; start-up still completes.
  int startUp() override;
  // Ends curses and gives the terminal back as it was.
  int shutDown() override;

  int swapBuffers();
  WINDOW* getBuffer() const { return buffer_; }
  WINDOW* getStdScrn() const { return stdScreen_; }
  int getHorizontal() const;
  int getVertical() const;

  // Off-screen characters are skipped silently. A byte changes at most its own cell:
  // control bytes and bytes above 127 show as '?', a carriage return draws nothing.
  int drawCh(Position world, char ch, int color);
  int drawString(Position world, std::string text, Justification justification, int color);
  // Lays the frame's string out in rows of width + 1 characters. -1, and nothing drawn,
  // for a frame whose width or height is below 1.
  int drawFrame(Position world, Frame frame, bool centered, int color);

  Position worldToView(Position world) const;
  Position viewToWorld(Position view) const;

 private:
  GraphicsManager();
  ~GraphicsManager() override;

  WINDOW* buffer_ = nullptr;
  WINDOW* stdScreen_ = nullptr;
};

#endif
