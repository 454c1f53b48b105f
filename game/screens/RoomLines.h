#ifndef QUAZOR_ROOMLINES_H
#define QUAZOR_ROOMLINES_H

#include <string>

#include <brimstack/Position.h>
#include "Score.h"

class MenuControl;
class TextLayout;

// The lines that every screen of an arcade room shows: the room's number, its seats
// (who holds each), each terminal's own seat ("you: seat 2", "you are watching") and,
// between matches, the keys. What differs from terminal to terminal is drawn on that
// terminal alone, over the same cells on every one, as the menu marks a player's own
// seat. Each text takes its room in the screen's layout first and is left out where it
// finds none.
class RoomLines {
 public:
  // The widest own-seat text, and the width of each seat's entry ("3 computer").
  static constexpr int OWN_WIDTH = 16;
  static constexpr int SEAT_WIDTH = 10;

  // "Room N" from the column, and the own seat right-aligned to end before the column
  // right, both on the row or as near below it as there is room (down to spread rows).
  // With padded, each has a blank cell on either side, to read over a border.
  static void drawHeader(TextLayout& layout, const MenuControl& control, int left, int right, int row, int spread,
                         bool padded);
  // The four seats centred on the column: on one row, or in two or four rows where the
  // screen is too narrow (only one row where oneRow says so), from the row on.
  static void drawSeats(TextLayout& layout, const MenuControl& control, int centre, int row, bool oneRow,
                        bool padded);
  // Each terminal's keys, centred on the row or up to rise rows above it.
  static void drawKeys(TextLayout& layout, const MenuControl& control, int centre, int row, int rise);

  // A terminal's own seat, as its screen names it.
  static std::string ownSeat(const MenuControl& control, int terminal);
  // What a seat's entry says on the screens of the terminals that do not hold it.
  static std::string seatEntry(const MenuControl& control, Participant seat);
  // The key line of a seated player or a watcher that fits the width, the longest one
  // that does; empty where none fits.
  static std::string keyLine(bool seated, int width);
};

#endif
