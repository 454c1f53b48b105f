#ifndef QUAZOR_TESTS_SCREENMODEL_H
#define QUAZOR_TESTS_SCREENMODEL_H

// What a joined terminal shows, for tests that read its pseudo-terminal's other side.

#include <algorithm>
#include <string>
#include <vector>

// The screen of an xterm-like terminal, kept from the bytes the game writes: cursor
// motion, clearing and printable bytes; attributes and modes are passed over. It starts
// full of old text, as a terminal that showed something else before.
class ScreenModel {
 public:
  ScreenModel(int columns, int rows)
      : columns_(columns), rows_(rows), cells_(static_cast<size_t>(columns) * static_cast<size_t>(rows), '#') {}
  // Takes the bytes written since the last call; a sequence cut at their end waits for
  // its rest.
  void feed(const std::string& fresh) {
    const std::string bytes = pending_ + fresh;
    pending_.clear();
    for (size_t i = 0; i < bytes.size(); ++i) {
      const char c = bytes[i];
      if (c != '\x1b') {
        if (c >= ' ' && c < 127 && x_ < columns_ && y_ < rows_) {
          cells_[static_cast<size_t>(y_) * static_cast<size_t>(columns_) + static_cast<size_t>(x_)] = c;
          ++x_;
        }
        continue;
      }
      const size_t start = i;
      if (i + 1 >= bytes.size()) {
        pending_ = bytes.substr(start);
        break;
      }
      const char kind = bytes[++i];
      if (kind == '(' || kind == ')') {
        if (++i >= bytes.size()) {  // a character set: one byte more
          pending_ = bytes.substr(start);
        }
        continue;
      }
      if (kind != '[') {
        continue;  // ESC = and the like
      }
      std::vector<int> numbers{0};
      bool isPrivate = false;
      while (++i < bytes.size()) {
        const char p = bytes[i];
        if (p >= '0' && p <= '9') {
          numbers.back() = numbers.back() * 10 + (p - '0');
        } else if (p == ';') {
          numbers.push_back(0);
        } else if (p == '?' || p == '<' || p == '>') {
          isPrivate = true;
        } else {
          break;
        }
      }
      if (i >= bytes.size()) {
        pending_ = bytes.substr(start);
        break;
      }
      if (isPrivate) {
        continue;
      }
      if (bytes[i] == 'H') {
        y_ = std::max(1, numbers[0]) - 1;
        x_ = numbers.size() > 1 ? std::max(1, numbers[1]) - 1 : 0;
      } else if (bytes[i] == 'J' && numbers[0] == 2) {
        std::fill(cells_.begin(), cells_.end(), ' ');
      }
    }
  }
  char at(int x, int y) const {
    return cells_[static_cast<size_t>(y) * static_cast<size_t>(columns_) + static_cast<size_t>(x)];
  }
  // A whole row.
  std::string line(int y) const { return row(y, 0, columns_); }
  int columns() const { return columns_; }
  int rows() const { return rows_; }
  std::string row(int y, int x, int length) const {
    return std::string(cells_.begin() + static_cast<long>(y) * columns_ + x,
                       cells_.begin() + static_cast<long>(y) * columns_ + x + length);
  }

 private:
  int columns_;
  int rows_;
  std::vector<char> cells_;
  std::string pending_;
  int x_ = 0;
  int y_ = 0;
};

#endif
