#ifndef QUAZOR_TEXTLAYOUT_H
#define QUAZOR_TEXTLAYOUT_H

#include <optional>
#include <string>
#include <vector>

// The cells that one drawn text takes: length cells of one row, from column on.
struct TextSpan {
  int column;
  int row;
  int length;
};

// Finds room for the texts of one screen so that none is drawn over another. The texts
// are reserved one after another, the most important first. A text gets room only where
// it stands whole on the screen and leaves at least one blank cell on its row between
// itself and every text reserved before it; a text that finds no room is left out.
class TextLayout {
 public:
  TextLayout(int width, int height);

  // The cells of a text of length characters that drawString centres on the column, or
  // writes from the column on.
  static TextSpan centred(int column, int row, int length);
  static TextSpan fromColumn(int column, int row, int length);
  // 0, then -1, -2, ... down to -distance: a text that may move up.
  static std::vector<int> upward(int distance);
  // 0, then the offsets of both directions by distance, the given direction (-1 up, 1
  // down) first at each distance.
  static std::vector<int> nearest(int distance, int firstDirection);
  // The text broken at spaces into rows of at most width characters, as many words to a
  // row as fit; a word wider than that gets a row of its own.
  static std::vector<std::string> breakAtSpaces(const std::string& text, int width);
  // The row, or the last row of a screen of that height where the row lies below it.
  static int onScreen(int row, int height);
  // The cells a text takes on its row.
  static int widthOf(const std::string& text) { return static_cast<int>(text.size()); }

  // All the spans or none: true when every one has room, also from the others of the
  // group. A span of no cells takes no room.
  bool reserve(const std::vector<TextSpan>& spans);
  // The spans moved down by the first of the row offsets where they all have room, and
  // that offset; nothing, and no room taken, when none has.
  std::optional<int> reserveMoved(const std::vector<TextSpan>& spans, const std::vector<int>& rowOffsets);
  // Takes the span's room without a check: for the one text of a screen that is drawn
  // even where it cannot stand whole.
  void claim(const TextSpan& span);

 private:
  bool isWhole(const TextSpan& span) const;
  static bool touches(const TextSpan& a, const TextSpan& b);

  int width;
  int height;
  std::vector<TextSpan> taken;
};

#endif
