#include "Usage.h"

const char* usageText() {
  return R"TEXT(Usage: quazor [--host | --join | --watch | --help | --version]
       quazor --invite FILE.pub [NAME] | --invites | --uninvite NAME

Quazor is an arcade game for the text terminal. Coloured bikes race across a
grid of character cells, every bike leaves a wall on each cell it leaves, and a
bike that runs into a wall, the border or another bike is destroyed together
with its trail. The last bike standing wins. Run without arguments, quazor
starts the game.

Keys:
  Space       title: opens the menu; menu: starts a match; match: back to
              the menu; game over: back to the title
  1, 2, 3, 4  switch player 1, player 2, computer bike 1, computer bike 2 on
              or off for the next match
  Up, Down    menu: set the wall length, 0 to 80 (0: walls that never fade)
  arrow keys  match: steer player 1, the green bike
  w, a, s, d  match: steer player 2, the red bike
  Escape      nothing; the game does not stop to wait for more after it
  p           match: pauses it; p again goes on (P too)
  q           title, menu, game over: ends the game, status 0 (Q too)
  CTRL + C    leaves the game

Files, in the state folder ${XDG_STATE_HOME:-$HOME/.local/state}/quazor:
  brimstack.log, brimstack.log.1  the game's diagnostic log, newest lines
                                  in brimstack.log
  sprites                         a link to the installed pictures

Environment:
  XDG_STATE_HOME       the folder below which the state folder is made
  HOME                 the home folder, for the default state folder
  TERM                 the type of the terminal
  NO_COLOR             set to anything but the empty text: no colours
  BRIMSTACK_LOG_LIMIT  the most bytes the log may hold on disk: a whole number
                       with an optional K, M or G; 0 for no limit, off for no
                       log at all; unset or empty, quazor gives the game 8M
  XDG_RUNTIME_DIR      with --host, --join and --watch: the folder below which
                       the hosted game's socket folder is made; unset, it is
                       made in the state folder

Playing with friends on other machines: all of you log in to this machine as
the same user (with ssh, say). One types quazor --host; up to three others type
quazor --join and steer players 2, 3 and 4 with their arrow keys (or w a s d),
and up to eight more may type quazor --watch. One game then plays on every
terminal, each with its own size, type and keys. The arena fits the smaller
terminal of those who play. q, CTRL + C or CTRL + \ on a friend's terminal
gives it back and the game plays on; q on the host's ends the game for all.
Whoever joins has your account.

A friend without a login here can play too: quazor --invite FRIEND.pub adds
the SSH public key they sent you to ~/.ssh/authorized_keys, good for joining
the game you host and nothing else. They then type ssh USER@HOST, which
quazor --invite prints.

Options:
  --host      start a game that other terminals can join; print how to join it
  --join      play at this terminal in the game that another login of yours
              hosts
  --watch     watch that game at this terminal; q or CTRL + C leaves
  --invite FILE.pub [NAME]
              invite the owner of the SSH key in FILE.pub to your hosted games
              over ssh, as NAME (by default the key's comment)
  --invites   list the invited friends and their keys' fingerprints
  --uninvite NAME
              take the invitation of NAME back
  --guest     what an invited key runs over ssh, not to be typed
  -h, --help  print this help and exit
  --version   print the version and exit

More in the manual page: man quazor
)TEXT";
}

const char* versionText() { return "quazor " QUAZOR_VERSION "\n"; }
