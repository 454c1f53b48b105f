#ifndef BRIMSTACK_INPUTMANAGER_H
#define BRIMSTACK_INPUTMANAGER_H

#include <string>

#include "Manager.h"

// Reads the keyboard and first-button mouse clicks through curses, at most one code per
// step and never waiting, and delivers each as a keyboard or mouse event to the objects
// registered for "__keyboard__" or "__mouse__", the only tags it accepts.
class InputManager : public Manager {
 public:
  static InputManager& getInstance();

  bool isValid(std::string eventType) const override;
  // Sets the terminal's input modes; 0 when started (or already started), else -1.
  int startUp() override;
  int shutDown() override;
  void getInput();

 private:
  InputManager();
  ~InputManager() override;
};

#endif
