#include "GraphicsManager.h"

#include <curses.h>

#include <term.h>

#include <climits>
#include <cstdlib>

#include "Box.h"
#include "Frame.h"
#include "LogManager.h"
#include "Utility.h"
#include "WorldManager.h"

GraphicsManager& GraphicsManager::getInstance() {
  static GraphicsManager instance;
  return instance;
}

bool GraphicsManager::terminalIsKnown() {
  const char* const term = std::getenv("TERM");
  int status = 0;
  if (term == nullptr || *term == '\0' || setupterm(term, 2, &status) != OK) {
    return false;
  }
  del_curterm(cur_term);
  return true;
}

GraphicsManager::GraphicsManager() {
  LogManager::getInstance();
  startUp();
}

GraphicsManager::~GraphicsManager() { GraphicsManager::shutDown(); }

int GraphicsManager::startUp() {
  LogManager& log = LogManager::getInstance();
  bool success = true;
  stdScreen_ = initscr();
  buffer_ = newwin(0, 0, 0, 0);
  success = werase(buffer_) != ERR && success;
  // The cursor is hidden, so curses need not put it back after every update.
  success = leaveok(buffer_, TRUE) != ERR && success;
  // The first refresh repaints the whole terminal, whatever it showed before.
  success = clearok(buffer_, TRUE) != ERR && success;
  if (has_colors()) {
    log.log("GraphicsManager::startUp()", "setting up colors");
    if (start_color() == OK) {
      log.log("GraphicsManager::startUp()", "set up colors");
      for (short pair = 1; pair <= COLOR_COUNT; ++pair) {
        init_pair(pair, pair, COLOR_BLACK);
      }
    } else {
      log.log("GraphicsManager::startUp()", "could not set up colors");
    }
  } else {
    log.log("GraphicsManager::startUp()", "colors are not supported");
  }
  success = wattr_on(buffer_, A_BOLD, nullptr) != ERR && success;
  log.log("GraphicsManager::startUp()", "SUCCESS");
  setStarted(success);
  return success ? 0 : -1;
}

int GraphicsManager::shutDown() {
  if (stdScreen_ != nullptr && !isendwin()) {
    endwin();
  }
  setStarted(false);
  return 0;
}

int GraphicsManager::swapBuffers() {
  LogManager& log = LogManager::getInstance();
  log.log("GraphicsManager::swapBuffers()", "drawing..");
  // Refresh, then erase: curses compares the buffer with what the terminal already
  // shows and writes only the difference; the blank buffer is redrawn by the next step.
  const bool refreshed = wrefresh(buffer_) != ERR;
  const bool erased = werase(buffer_) != ERR;
  log.log("GraphicsManager::swapBuffers()", (refreshed && erased) ? "\tSUCCESS" : "\tFAILED");
  return 0;
}

int GraphicsManager::getHorizontal() const { return getmaxx(stdScreen_); }

int GraphicsManager::getVertical() const { return getmaxy(stdScreen_); }

int GraphicsManager::drawCh(Position world, char ch, int color) {
  const Position view = worldToView(world);
  const attr_t pair = static_cast<attr_t>(COLOR_PAIR(color));
  wattr_on(buffer_, pair, nullptr);
  if (wmove(buffer_, view.getY(), view.getX()) != ERR) {
    // Bytes above 127 are not characters of their own in any locale we set up. Curses
    // acts on control bytes: it expands a tab to the next tab stop, clears the rest of
    // the row for a line feed and shows the others as two cells ("^A"), reaching
    // into cells other objects drew. They show as '?' in their own cell instead. A
    // carriage return, the separator of a frame's rows, only moves the cursor and stays
    // invisible.
    const unsigned char byte = static_cast<unsigned char>(ch);
    const bool printable = (byte >= ' ' && byte < 127) || byte == '\r';
    waddch(buffer_, printable ? byte : '?');
  }
  wattr_off(buffer_, pair, nullptr);
  return 0;
}

int GraphicsManager::drawString(Position world, std::string text, Justification justification, int color) {
  const long long length = static_cast<long long>(text.size());
  long long start = world.getX();
  if (justification == ALIGN_CENTRE) {
    start -= length / 2;
  } else if (justification == ALIGN_RIGHT) {
    start -= length;
  }
  for (long long i = 0; i < length; ++i) {
    const long long column = start + i;
    if (column < INT_MIN || column > INT_MAX) {
      continue;
    }
    drawCh(Position(static_cast<int>(column), world.getY()), text[static_cast<size_t>(i)], color);
  }
  return 0;
}

int GraphicsManager::drawFrame(Position world, Frame frame, bool centered, int color) {
  const int width = frame.getWidth();
  const int height = frame.getHeight();
  if (width < 1 || height < 1) {
    LogManager::getInstance().log("GraphicsManager::drawFrame()", "width or height was zero");
    return -1;
  }
  const long long xOffset = centered ? width / 2 : 0;
  const long long yOffset = centered ? height / 2 : 0;
  const long long rowLength = static_cast<long long>(width) + 1;
  const std::string characters = frame.getFrame();
  for (size_t k = 0; k < characters.size(); ++k) {
    const long long row = static_cast<long long>(k) / rowLength;
    const long long column = static_cast<long long>(k) % rowLength;
    const long long x = world.getX() + column + 1 - xOffset;
    const long long y = world.getY() + row - yOffset;
    if (x < INT_MIN || x > INT_MAX || y < INT_MIN || y > INT_MAX) {
      continue;
    }
    drawCh(Position(static_cast<int>(x), static_cast<int>(y)), characters[k], color);
  }
  return 0;
}

// Coordinates far outside the screen saturate instead of overflowing; they are clipped
// all the same.
Position GraphicsManager::worldToView(Position world) const {
  const Position corner = WorldManager::getInstance().getView().getCorner();
  return Position(saturateToInt(static_cast<long long>(world.getX()) - corner.getX()),
                  saturateToInt(static_cast<long long>(world.getY()) - corner.getY()));
}

Position GraphicsManager::viewToWorld(Position view) const {
  const Position corner = WorldManager::getInstance().getView().getCorner();
  return Position(saturateToInt(static_cast<long long>(view.getX()) + corner.getX()),
                  saturateToInt(static_cast<long long>(view.getY()) + corner.getY()));
}
