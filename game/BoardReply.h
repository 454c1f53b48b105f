#ifndef QUAZOR_BOARDREPLY_H
#define QUAZOR_BOARDREPLY_H

// What a BoardWorker hands back, once per request it has done, and once each time the
// board goes away or comes back.

#include <string>
#include <vector>

#include "Board.h"

struct BoardReply {
  enum class Kind {
    NAME,       // nameOf: name
    CLAIM,      // claim: fingerprint and name as asked
    RECORD,     // record: stored (OK), refused, or dropped after the board was away too long (AWAY)
    STANDINGS,  // top and each asked key's standing, in the order asked (rank 0: none)
    FORGET,
    AWAY,  // the board has gone away: reason
    BACK,  // the board answers again
  };

  Kind kind = Kind::NAME;
  unsigned long request = 0;  // the number the worker gave the request; 0 for AWAY and BACK
  BoardStatus status = BoardStatus::OK;
  std::string fingerprint;
  std::string name;
  std::vector<BoardEntry> top;
  std::vector<BoardEntry> standings;
  std::string reason;
};

#endif
