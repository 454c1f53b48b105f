/*
 * Runs the board's commands from the shell: each opens a board, makes one call on it, prints the
 * result and returns the exit status. Results go to standard output and failures to standard
 * error. The board is closed when its owning pointer goes out of scope.
 */
#include "BoardCommands.h"

#include <cstdio>
#include <limits>

#include "CommandLine.h"
#include "PostgresBoard.h"
#include "SqliteBoard.h"

namespace boardCommands {

namespace {

int away(const Board& board) {
  std::fprintf(stderr, "quazor: the board (%s) is away: %s\n", shownOnOneLine(board.where()).c_str(),
               shownOnOneLine(board.reason()).c_str());
  return 1;
}

}  // namespace

// A URL takes precedence, and the folder is then ignored.
std::unique_ptr<Board> open(const std::string& url, const std::string& folder) {
  if (!url.empty()) {
    return std::make_unique<PostgresBoard>(url);
  }
  return std::make_unique<SqliteBoard>(folder + "/" + kBoardFile);
}

std::string table(const std::vector<BoardEntry>& entries) {
  std::string text = "rank  name          wins  matches  draws\n";
  for (const BoardEntry& entry : entries) {
    // The column widths match the headings above. The longest permitted name and the widest
    // numbers still fit in the buffer.
    char line[160];
    std::snprintf(line, sizeof line, "%4d  %-12s  %4ld  %7ld  %5ld\n", entry.rank, entry.name.c_str(), entry.wins,
                  entry.matches, entry.draws);
    text += line;
  }
  return text;
}

int show(const std::string& url, const std::string& folder) {
  const std::unique_ptr<Board> board = open(url, folder);
  std::vector<BoardEntry> entries;
  // The largest int serves as the limit, so everyone who has played is listed.
  if (board->top(std::numeric_limits<int>::max(), entries) != BoardStatus::OK) {
    return away(*board);
  }
  if (entries.empty()) {
    std::printf("The board is empty: no match has been recorded yet.\n");
  } else {
    std::fputs(table(entries).c_str(), stdout);
  }
  return 0;
}

int forget(const std::string& name, const std::string& url, const std::string& folder) {
  const std::unique_ptr<Board> board = open(url, folder);
  switch (board->forget(name)) {
    case BoardStatus::OK:
      // Only a name that passed the rules can get here, so it is printed as typed; the default
      // case below may hold arbitrary text and goes through shownOnOneLine.
      std::printf("Forgot %s and their record.\n", name.c_str());
      return 0;
    case BoardStatus::AWAY:
      return away(*board);
    default:
      std::fprintf(stderr, "quazor: nobody on the board is called %s\n", shownOnOneLine(name).c_str());
      return 1;
  }
}

}  // namespace boardCommands
