#ifndef QUAZOR_BIKEART_H
#define QUAZOR_BIKEART_H

#include <string>

#include <brimstack/Object.h>

// A decorative picture: a sprite centred on a position, its frames advancing every
// second step while it is shown. The title screen shows one.
class BikeArt : public brimstack::Object {
 public:
  BikeArt(brimstack::Position position, std::string label);

  // A hidden picture is not drawn: the title hides its art where it would be cut.
  void setShown(bool show) { shown = show; }
  bool isShown() const { return shown; }
  void draw() override;

 private:
  bool shown = true;
};

#endif
