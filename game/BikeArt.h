#ifndef QUAZOR_BIKEART_H
#define QUAZOR_BIKEART_H

#include <string>

#include <brimstack/Object.h>

// A decorative picture: a sprite centred on a position, its frames advancing every
// second step. The title screen shows one.
class BikeArt : public brimstack::Object {
 public:
  BikeArt(brimstack::Position position, std::string label);
};

#endif
