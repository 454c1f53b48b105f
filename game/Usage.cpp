#include "Usage.h"

// The help fits a terminal of 24 rows; the keys, the files and the environment are in
// the manual page.
const char* usageText() {
  return R"TEXT(Usage: quazor [--host | --join | --watch | --help | --version]
       quazor --invite FILE.pub [NAME] | --invites | --uninvite NAME

Quazor is an arcade game for the text terminal: bikes race across a grid and
leave a wall behind them, a bike that runs into one is out, and the last bike
standing wins. Run without arguments, quazor starts the game.

  --host      start a game that other terminals can join; print how to join it
  --join      play at this terminal in the game another login of yours hosts
  --watch     watch that game at this terminal; q or CTRL + C leaves
  --invite FILE.pub [NAME]
              let the owner of the SSH key in FILE.pub join your hosted games
              over ssh, as NAME (by default the key's comment)
  --invites   list the invited friends and their keys' fingerprints
  --uninvite NAME
              take the invitation of NAME back
  -h, --help  print this help and exit
  --version   print the version and exit

Space leads from screen to screen; arrow keys steer player 1, w a s d player 2;
1 to 4 choose the bikes; p pauses a match; q on the title or the menu quits.
Keys can be set: o on the title, or in ~/.config/quazor/settings.

The keys, files, environment and playing together: man quazor
)TEXT";
}

const char* versionText() { return "quazor " QUAZOR_VERSION "\n"; }
