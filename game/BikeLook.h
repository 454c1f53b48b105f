#ifndef QUAZOR_BIKELOOK_H
#define QUAZOR_BIKELOOK_H

// The characters of a bike's trail.
struct TrailChars {
  char row;     // a cell left along a row
  char column;  // a cell left along a column
  char corner;  // the cell where the bike turned
};

// How the four bikes are told apart on a screen without colours. Each bike's colour
// gets a look of its own, which the bike, its trail, its menu label and its winner
// banner are drawn with: player 1 bold, player 2 bold and underlined, computer bike 1
// bold and reversed, computer bike 2 dim. A terminal shows only the attributes it has
// (a vt100 has no dim, so it shows that bike plain); a bike whose look it cannot show
// apart from an earlier bike's lays its trail in a character of its own. Where colours
// are on, none of this changes anything.
class BikeLook {
 public:
  // Gives the graphics manager the look of every bike colour.
  static void setUp();
  // The trail of the bike of this colour; '=', '|' and '+' unless its look needs help.
  static TrailChars trailOf(int color);
};

#endif
