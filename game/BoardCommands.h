#ifndef QUAZOR_BOARDCOMMANDS_H
#define QUAZOR_BOARDCOMMANDS_H

// quazor --board and quazor --forget NAME, run as the arcade's user in the folder the
// arcade works in: they read and change the board the arcade keeps there (the SQLite
// file kBoardFile), or the PostgreSQL database of --board-url.

#include <memory>
#include <string>
#include <vector>

#include "Board.h"

namespace boardCommands {

// The board's file in the arcade's folder.
inline constexpr const char* kBoardFile = "board.sqlite";

// The board of the URL, or with none the SQLite file in the folder given.
std::unique_ptr<Board> open(const std::string& url, const std::string& folder);
// The board as a plain table: a line of headings, then a line per visitor with their
// rank, name, wins, matches and draws.
std::string table(const std::vector<BoardEntry>& entries);

// Each prints what it did, or one line on standard error, and gives the exit status:
// 1 when the board is away and for a name that nobody has.
int show(const std::string& url, const std::string& folder);
int forget(const std::string& name, const std::string& url, const std::string& folder);

}  // namespace boardCommands

#endif
