#ifndef QUAZOR_SCREEN_H
#define QUAZOR_SCREEN_H

class MenuControl;
class TextLayout;

// One of the game's screens: the texts the controller shows in one of its states, drawn
// afresh every step from the controller's state and the terminal's size as the
// controller last read it. A screen keeps nothing between steps.
class Screen {
 public:
  virtual ~Screen() = default;
  virtual void draw(const MenuControl& control) const = 0;

 protected:
  // Draws the screen's prompt centred on the row, or on the last row where the row lies
  // below the screen, and takes its room in the layout first: the prompt is drawn even
  // where it cannot stand whole. Returns the row it stands on.
  static int drawPrompt(TextLayout& layout, const MenuControl& control, const char* prompt, int row);
};

#endif
