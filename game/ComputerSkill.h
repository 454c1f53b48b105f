#ifndef QUAZOR_COMPUTERSKILL_H
#define QUAZOR_COMPUTERSKILL_H

// How the computer bikes of a match steer: STANDARD is the BikeAI, which looks along
// straight lines and cuts in by chance; HARD is the HardBikeAI, which weighs the room
// each move leaves it and its nearest rival.
enum class ComputerSkill { STANDARD, HARD };

#endif
