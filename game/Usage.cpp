/*
 * Supplies the fixed texts for the help and the version as pointers to string literals. Both live
 * as long as the program, so a caller prints them as they are and never frees them.
 */
#include "Usage.h"

// The help fits a terminal of 24 rows; the keys, the files and the environment are in
// the manual page, and the arcade's commands in the operator's page, quazor-arcade(8).
const char* usageText() {
  // The text starts right after the opening parenthesis, so no blank line comes first, and only a
  // parenthesis followed by TEXT and a quote ends it. It already fills 24 lines: a new line needs
  // another one to go.
  return R"TEXT(Usage: quazor [--host | --join | --watch | --help | --version]
       quazor --invite FILE.pub [NAME] | --invites | --uninvite NAME
       quazor --serve [--rooms N] | --sshd-config USER | --board | --forget NAME

Quazor is an arcade game for the text terminal: bikes race across a grid and
leave walls; the last bike standing wins. Without arguments, quazor starts it.

  --host      start a game that other terminals can join; print how to join it
  --join      play at this terminal in the game another login of yours hosts
  --watch     watch that game at this terminal; q or CTRL + C leaves
  --invite FILE.pub [NAME]
              let the owner of the SSH key in FILE.pub join your hosted games
              over ssh, as NAME (by default the key's comment)
  --invites   list the invited friends and their keys' fingerprints
  --uninvite NAME  take the invitation of NAME back
  --serve     run a public arcade that any SSH key visits: man quazor-arcade
  -h, --help  print this help and exit
  --version   print the version and exit

Space leads from screen to screen; arrow keys steer player 1, w a s d player 2;
1 to 4 choose the bikes; p pauses a match; q on the title or the menu quits.
Keys can be set: o on the title, or in ~/.config/quazor/settings.

The keys, files, environment and playing together: man quazor
)TEXT";
}

// The compiler joins the three pieces, so QUAZOR_VERSION must be a string literal.
const char* versionText() { return "quazor " QUAZOR_VERSION "\n"; }
