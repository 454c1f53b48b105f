/*
 * Tags terminal events; the default one reads as terminal 0 having left.
 */
#include "EventTerminal.h"

namespace brimstack {

EventTerminal::EventTerminal() { setType(TERMINAL_EVENT); }

EventTerminal::EventTerminal(int terminal, bool joined) : terminal_(terminal), joined_(joined) {
  setType(TERMINAL_EVENT);
}

}  // namespace brimstack
