#ifndef QUAZOR_TESTS_ARENA_H
#define QUAZOR_TESTS_ARENA_H

// A small playing field for scenario tests of bikes and walls: the real managers on the
// test's own terminal, a step() that runs one step of the game loop by hand, and the
// screen as the player sees it at the end of that step. The back buffer is blanked at
// the start of the next step, not at the end of this one, so that a test can read what
// the step drew.

#include <curses.h>
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "Bike.h"
#include "BikeAI.h"
#include "BikePlayer.h"
#include <brimstack/Box.h>
#include "EventBikeDestroy.h"
#include <brimstack/EventStep.h>
#include <brimstack/GameManager.h>
#include <brimstack/GraphicsManager.h>
#include "Harness.h"
#include <brimstack/InputManager.h>
#include <brimstack/ObjectList.h>
#include <brimstack/ObjectListIterator.h>
#include "Wall.h"
#include <brimstack/WorldManager.h>

namespace arena {

inline constexpr int kRed = 1;
inline constexpr int kGreen = 2;
inline constexpr int kYellow = 3;
inline constexpr int kBlue = 4;
inline constexpr int kWhite = 7;

// Keeps the colour of every bike-destroyed event it receives. Intangible, so that bikes
// pass through the cell it stands on.
class DestroyRecorder : public brimstack::Object {
 public:
  DestroyRecorder() {
    setType("recorder");
    setSolidState(brimstack::INTANGIBLE);
    registerInterest(BIKE_DESTROY_EVENT);
  }
  int eventHandler(brimstack::Event* event) override {
    if (event->getType() == BIKE_DESTROY_EVENT) {
      colors.push_back(static_cast<EventBikeDestroy*>(event)->color);
    }
    return 0;
  }
  std::vector<int> colors;
};

// The cell a bike enters on its first move from a fresh start: along a row the first
// step of speed 1.0 covers two cells, along a column one.
inline brimstack::Position firstMoveFrom(brimstack::Position start, Direction heading) {
  switch (heading) {
    case UP:
      return brimstack::Position(start.getX(), start.getY() - 1);
    case DOWN:
      return brimstack::Position(start.getX(), start.getY() + 1);
    case LEFT:
      return brimstack::Position(start.getX() - 2, start.getY());
    case RIGHT:
      break;
  }
  return brimstack::Position(start.getX() + 2, start.getY());
}

// The wall a bike lays on the cell it leaves: '+' where it turned, else that of its axis.
inline char wallLeftOn(Direction before, Direction after) {
  if (after != before) {
    return '+';
  }
  return after == LEFT || after == RIGHT ? '=' : '|';
}

inline char glyphOf(Direction heading) {
  switch (heading) {
    case UP:
      return '^';
    case DOWN:
      return 'v';
    case LEFT:
      return '<';
    case RIGHT:
      break;
  }
  return '>';
}

inline const char* nameOf(Direction heading) {
  switch (heading) {
    case UP:
      return "UP";
    case DOWN:
      return "DOWN";
    case LEFT:
      return "LEFT";
    case RIGHT:
      break;
  }
  return "RIGHT";
}

class Arena {
 public:
  // The screen size must be set before the graphics manager starts, so an Arena is the
  // first thing a test creates.
  Arena(int columns, int rows) {
    harness::setTerminalSize(columns, rows);
    brimstack::GameManager::getInstance();
    brimstack::GraphicsManager& graphics = brimstack::GraphicsManager::getInstance();
    brimstack::InputManager::getInstance();
    const brimstack::Box screen(brimstack::Position(0, 0), graphics.getHorizontal(), graphics.getVertical());
    world().setBoundry(screen);
    world().setView(screen);
    recorder_ = new DestroyRecorder;
  }

  static brimstack::WorldManager& world() { return brimstack::WorldManager::getInstance(); }
  int width() const { return brimstack::GraphicsManager::getInstance().getHorizontal(); }
  int height() const { return brimstack::GraphicsManager::getInstance().getVertical(); }

  // The closed border a match is played in: rows 0 and height - 1, columns 0 and
  // width - 1.
  void buildBorder() {
    for (int x = 0; x < width(); ++x) {
      wall(x, 0);
      wall(x, height() - 1);
    }
    for (int y = 0; y < height(); ++y) {
      wall(0, y);
      wall(width() - 1, y);
    }
  }
  // An ownerless wall that never expires, like a piece of the border.
  Wall* wall(int x, int y) {
    Wall* const piece = new Wall(nullptr, brimstack::Position(x, y), 0);
    piece->setLiveForever(true);
    return piece;
  }

  BikePlayer* player1(Direction heading, int x, int y, int wallLength = 0) {
    return new BikePlayer(heading, kGreen, brimstack::Position(x, y), wallLength, PLAYER1, 1.0F);
  }
  BikePlayer* player2(Direction heading, int x, int y, int wallLength = 0) {
    return new BikePlayer(heading, kRed, brimstack::Position(x, y), wallLength, PLAYER2, 1.0F);
  }
  BikeAI* computer(Direction heading, int x, int y, int wallLength = 0, int color = kBlue) {
    return new BikeAI(heading, color, brimstack::Position(x, y), wallLength, 1.0F);
  }

  // One step of the game loop: step event, the keys waiting, world update, drawing.
  void step() {
    blankIfShown();
    brimstack::EventStep stepEvent;
    brimstack::GameManager::getInstance().onEvent(&stepEvent);
    brimstack::InputManager::getInstance().getInput();
    world().update();
    world().draw();
    shown_ = true;
  }
  void steps(int count) {
    for (int i = 0; i < count; ++i) {
      step();
    }
  }
  // Draws the world as it stands, without a step.
  void look() {
    blankIfShown();
    world().draw();
    shown_ = true;
  }
  // Queues a key for the next step's input.
  void press(int key) { ASSERT_EQ(ungetch(key), OK); }
  // Queues keys that the next step reads in the order given; curses hands queued keys
  // back last in, first out.
  void press(std::initializer_list<int> keys) {
    for (auto key = std::rbegin(keys); key != std::rend(keys); ++key) {
      ASSERT_EQ(ungetch(*key), OK);
    }
  }

  harness::Cell cellAt(int x, int y) const { return harness::cellAt(x, y); }
  char charAt(int x, int y) const { return cellAt(x, y).ch; }
  char charAt(brimstack::Position at) const { return charAt(at.getX(), at.getY()); }
  std::string row(int y) const {
    std::string text;
    for (int x = 0; x < width(); ++x) {
      text += charAt(x, y);
    }
    return text;
  }
  std::string column(int x) const {
    std::string text;
    for (int y = 0; y < height(); ++y) {
      text += charAt(x, y);
    }
    return text;
  }
  std::vector<std::string> screen() const { return harness::bufferRows(); }
  // Cells drawn in the colour pair, whatever their character.
  int countColor(int color) const {
    int count = 0;
    for (int y = 0; y < height(); ++y) {
      for (int x = 0; x < width(); ++x) {
        count += cellAt(x, y).pair == color ? 1 : 0;
      }
    }
    return count;
  }
  // Objects of the type in the world, drawn or not.
  static int countType(const char* type) {
    const brimstack::ObjectList objects = world().getAllObjects();
    int count = 0;
    for (brimstack::ObjectListIterator it(&objects); !it.isDone(); it.next()) {
      count += it.currentItem()->isType(type) ? 1 : 0;
    }
    return count;
  }

  // The colours of the bike-destroyed events so far, in the order they came.
  const std::vector<int>& destroyed() const { return recorder_->colors; }

  // Deletes every object but the recorder and forgets what it recorded, for a fresh
  // scenario in the same process.
  void removeAll() {
    const brimstack::ObjectList objects = world().getAllObjects();
    for (brimstack::ObjectListIterator it(&objects); !it.isDone(); it.next()) {
      if (it.currentItem() != recorder_) {
        world().markForDelete(it.currentItem());
      }
    }
    world().executeMarkedForDelete();
    recorder_->colors.clear();
    look();
  }

 private:
  void blankIfShown() {
    if (shown_) {
      brimstack::GraphicsManager::getInstance().swapBuffers();
    }
  }

  DestroyRecorder* recorder_ = nullptr;
  bool shown_ = false;
};

}  // namespace arena

#endif
