#ifndef QUAZOR_COLORS_H
#define QUAZOR_COLORS_H

// The colour numbers the game draws with: the engine's colour pairs.
namespace colors {

inline constexpr int RED = 1;
inline constexpr int GREEN = 2;
inline constexpr int YELLOW = 3;
inline constexpr int BLUE = 4;
inline constexpr int CYAN = 6;
inline constexpr int WHITE = 7;

// The colour of each participant's bike, indexed by Participant.
inline constexpr int PARTICIPANT_COLORS[] = {GREEN, RED, BLUE, YELLOW};

}  // namespace colors

#endif
