#ifndef QUAZOR_STATEFOLDER_H
#define QUAZOR_STATEFOLDER_H

// The player's state folder, ${XDG_STATE_HOME:-$HOME/.local/state}/quazor: the working
// folder of an installed game, with its log and a link, sprites, to the installed
// pictures. A hosted game's socket lies in run below it when the login has no runtime
// folder.

#include <string>

namespace stateFolder {

// The folder below which the state folder lies: XDG_STATE_HOME when it is an absolute
// path (a relative one is not valid, as for every XDG folder), else HOME/.local/state;
// empty when HOME is not set either.
std::string base();
// base()/quazor, empty when base() is.
std::string path();
// XDG_RUNTIME_DIR/quazor, where a hosted game's socket folder lies when the login has a
// runtime folder (an absolute XDG_RUNTIME_DIR); empty when it has none.
std::string runtimeFolder();

// Makes the folder and its parents; false, with the line that says so, when it cannot.
[[nodiscard]] bool make(const std::string& folder, std::string& error);

// Keeps the folder and the logs in it to their owner: the folder 0700, and
// brimstack.log and brimstack.log.1, where an earlier version left them readable to
// others, 0600. The log holds every terminal's keys and the joining processes' ids.
// Files made in it later are kept private by the caller's umask. False, with the line
// that says so, when the folder's mode cannot be set.
[[nodiscard]] bool keepPrivate(const std::string& folder, std::string& error);

// Links sprites in the folder to the installed pictures. A link that leads elsewhere (to
// an earlier installation, moved or removed) is replaced; a folder of that name is the
// player's own and is left alone, and the game reads its pictures from there; anything
// else would have to be deleted to make the link, and is not touched. False, with the
// line that says so, when the link is not there at the end.
[[nodiscard]] bool linkPictures(const std::string& folder, const std::string& pictures, std::string& error);

}  // namespace stateFolder

#endif
