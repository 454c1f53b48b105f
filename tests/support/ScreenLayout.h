#ifndef QUAZOR_TESTS_SCREENLAYOUT_H
#define QUAZOR_TESTS_SCREENLAYOUT_H

// What the game's screens show on an 80 x 24 terminal, cell by cell, for the unit tests
// of the match controller and the end-to-end tests of the binary alike. Colours are
// curses pair numbers, which the terminal shows as the same ANSI colour numbers.

namespace screen {

inline constexpr int kRed = 1;
inline constexpr int kGreen = 2;
inline constexpr int kYellow = 3;
inline constexpr int kBlue = 4;
inline constexpr int kCyan = 6;
inline constexpr int kWhite = 7;

struct PlacedText {
  const char* text;
  int x;
  int y;
  int color;
};

// The menu with all four participants enabled and the wall length at its start value.
inline constexpr PlacedText kMenuAllEnabled[] = {
    {"Player1", 2, 4, kGreen},
    {"ENABLED", 2, 5, kWhite},
    {"Player2", 65, 19, kRed},
    {"ENABLED", 65, 20, kWhite},
    {"Bot1", 2, 19, kBlue},
    {"ENABLED", 2, 20, kWhite},
    {"Bot2", 65, 4, kYellow},
    {"ENABLED", 65, 5, kWhite},
    {"press SPACE to play", 31, 19, kWhite},
    {"Use Arrow Keys to set Wall Length", 24, 15, kWhite},
    {"Set Wall Length to 0 for endless walls", 21, 16, kWhite},
    {"Wall Length", 35, 11, kWhite},
    {"50", 39, 12, kWhite},
};

// The title screen's line of keys, below its prompt.
inline constexpr PlacedText kTitleKeys = {"Player 1: arrow keys   Player 2: w a s d   p: pause   q: quit", 10, 19,
                                          kWhite};

// The score on the game-over screen: a row per participant and one for the draws, each
// name followed by its count, from this column on and from this row down.
inline constexpr const char* kScoreNames[] = {"Player1", "Player2", "Bot1", "Bot2", "Draws"};
inline constexpr int kScoreColors[] = {kGreen, kRed, kBlue, kYellow, kWhite};
inline constexpr int kScoreColumn = 35;
inline constexpr int kScoreRow = 18;

}  // namespace screen

#endif
