/*
 * Tags out events, whose edge stays EDGE_NONE until setLoc is called.
 */
#include "EventOut.h"

namespace brimstack {

EventOut::EventOut() { setType(OUT_EVENT); }

}  // namespace brimstack
