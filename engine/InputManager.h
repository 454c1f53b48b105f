#ifndef BRIMSTACK_INPUTMANAGER_H
#define BRIMSTACK_INPUTMANAGER_H

#include <memory>
#include <string>

#include "Manager.h"

namespace brimstack {

class KeyDecoder;
class TerminalListener;

/// Codes read in one step at most. Key repeat brings one or two codes a step, so a held
/// key never queues up behind this; a paste of thousands of bytes is taken over a few
/// steps instead of stalling one.
inline constexpr int MAX_CODES_PER_STEP = 256;

/// How long the bytes of an unfinished escape sequence wait for their rest before they
/// count as keys of their own (a lone Escape first), in milliseconds. No read waits for
/// them: they wait across steps. Long enough for the bytes of an arrow key to arrive
/// over a slow link.
inline constexpr int ESCAPE_DELAY_MS = 20;

/// Reads the keyboard and first-button mouse clicks, every waiting code in each step (up
/// to MAX_CODES_PER_STEP) in the order typed, never waiting for a byte, and delivers each as a keyboard or mouse event of its own to the objects
/// registered for "__keyboard__" or "__mouse__". Terminal 0 is read first, then every
/// joined terminal (GraphicsManager::addTerminal) in joining order, each with a share
/// of MAX_CODES_PER_STEP of its own; every event says which terminal it came from. A
/// joined terminal whose size changed gets a KEY_RESIZE of its own, and one that hung
/// up or whose link closed is dropped. Joins and leaves reach the objects registered
/// for "__terminal__" as an EventTerminal each, at the start of the next read. With a
/// TerminalListener set, each read first takes in the terminals lent to it, so that a
/// game open to others does no work of its own in a step where nobody comes. The own
/// terminal's bytes are decoded as a joined terminal's are (KeyDecoder); curses' own
/// queue (a resize, codes put back) is read after them. No byte of 0x80 or above is a
/// key, on any terminal. Where the graphics manager has no own terminal
/// (GraphicsManager::setOwnTerminal), there is no terminal 0: standard input is never
/// read, nor its modes changed.
class InputManager : public Manager {
 public:
  /// The one input manager, created at the first call.
  static InputManager& getInstance();

  /// True only for KEYBOARD_EVENT, MOUSE_EVENT and TERMINAL_EVENT.
  bool isValid(std::string eventType) const override;
  /// Sets the terminal's input modes; 0 when started (or already started), else -1.
  int startUp() override;
  /// Clears the started flag; 0.
  int shutDown() override;
  /// Reads every waiting code (up to MAX_CODES_PER_STEP) and delivers each; returns at
  /// once when none is waiting.
  void getInput();
  /// The listener polled at the start of every getInput (TerminalListener::poll), or
  /// null for none. The caller keeps it, and sets null before the listener goes.
  void setTerminalListener(TerminalListener* listener) { listener_ = listener; }
  /// The listener set, or null.
  TerminalListener* getTerminalListener() const { return listener_; }

 private:
  InputManager();
  ~InputManager() override;

  // Turns one code read from terminal 0 into its event and delivers it.
  void deliver(int code);
  // Delivers one keyboard event, or one first-button click, from a terminal.
  void deliverKey(int code, int terminal);
  void deliverClick(int x, int y, int terminal);
  // Delivers an EventTerminal for each join and leave since the last read.
  void deliverTerminalChanges();

  TerminalListener* listener_ = nullptr;
  // The own terminal's bytes, decoded by its type's keys; null where the own input is
  // no terminal.
  std::unique_ptr<KeyDecoder> keys_;
};

}  // namespace brimstack

#endif
