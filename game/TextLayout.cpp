/*
 * Keeps a list of taken spans and tests each new group of spans against it. The static helpers
 * build spans and lists of row offsets; reserveMoved shifts a fresh copy of the group by each
 * offset in turn and passes it to reserve, which extends the list only on success. Taken spans are
 * never moved or removed, so the order of the calls decides which text gets the room.
 */
#include "TextLayout.h"

#include <algorithm>
#include <sstream>

TextLayout::TextLayout(int width, int height) : width(width), height(height) {}

// The division rounds down: length 4 on column 10 takes columns 8 to 11, and length 5 takes 8 to
// 12.
TextSpan TextLayout::centred(int column, int row, int length) { return TextSpan{column - length / 2, row, length}; }

TextSpan TextLayout::fromColumn(int column, int row, int length) { return TextSpan{column, row, length}; }

std::vector<int> TextLayout::upward(int distance) {
  std::vector<int> offsets;
  for (int d = 0; d <= distance; ++d) {
    offsets.push_back(-d);
  }
  return offsets;
}

std::vector<int> TextLayout::nearest(int distance, int firstDirection) {
  // A direction of 0 counts as down. Distance 2 with direction -1 gives 0, -1, 1, -2, 2.
  const int first = firstDirection < 0 ? -1 : 1;
  std::vector<int> offsets{0};
  for (int d = 1; d <= distance; ++d) {
    offsets.push_back(first * d);
    offsets.push_back(-first * d);
  }
  return offsets;
}

bool TextLayout::isWhole(const TextSpan& span) const {
  return span.row >= 0 && span.row < height && span.column >= 0 &&
         static_cast<long long>(span.column) + span.length <= width;
}

// On one row, with fewer than one blank cell between them.
bool TextLayout::touches(const TextSpan& a, const TextSpan& b) {
  // A span of length 3 at column 2 ends at column 4. One starting at 5 touches it, as 5 <= 2 + 3;
  // one starting at 6 leaves column 5 blank and does not.
  return a.row == b.row && static_cast<long long>(b.column) <= static_cast<long long>(a.column) + a.length &&
         static_cast<long long>(a.column) <= static_cast<long long>(b.column) + b.length;
}

bool TextLayout::reserve(const std::vector<TextSpan>& spans) {
  // Collected apart from taken, so that a failure halfway through the group leaves no room
  // claimed.
  std::vector<TextSpan> group;
  for (const TextSpan& span : spans) {
    if (span.length <= 0) {
      continue;
    }
    if (!isWhole(span)) {
      return false;
    }
    for (const TextSpan& other : taken) {
      if (touches(span, other)) {
        return false;
      }
    }
    for (const TextSpan& other : group) {
      if (touches(span, other)) {
        return false;
      }
    }
    group.push_back(span);
  }
  taken.insert(taken.end(), group.begin(), group.end());
  return true;
}

std::optional<int> TextLayout::reserveMoved(const std::vector<TextSpan>& spans, const std::vector<int>& rowOffsets) {
  for (int offset : rowOffsets) {
    std::vector<TextSpan> moved = spans;
    for (TextSpan& span : moved) {
      span.row += offset;
    }
    if (reserve(moved)) {
      return offset;
    }
  }
  return std::nullopt;
}

void TextLayout::claim(const TextSpan& span) {
  if (span.length > 0) {
    taken.push_back(span);
  }
}

std::vector<std::string> TextLayout::breakAtSpaces(const std::string& text, int width) {
  const std::size_t room = width > 0 ? static_cast<std::size_t>(width) : 1;
  std::vector<std::string> rows;
  std::string row;
  std::istringstream words(text);
  for (std::string word; words >> word;) {
    // The 1 is the joining space. An empty row is never pushed, even before a word wider than the
    // room.
    if (!row.empty() && row.size() + 1 + word.size() > room) {
      rows.push_back(row);
      row.clear();
    }
    if (!row.empty()) {
      row += ' ';
    }
    row += word;
  }
  if (!row.empty()) {
    rows.push_back(row);
  }
  return rows;
}

int TextLayout::onScreen(int row, int height) { return std::min(row, height - 1); }
