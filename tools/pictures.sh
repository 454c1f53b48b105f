#!/usr/bin/env bash
# Makes the README's pictures again: plays the real game in tmux at 80 x 24 and writes
# SVG pictures of its screens into docs/ (tools/screen2svg.awk draws them, one text cell
# per character in its curses colour): the title, the menu, a four-bike match in
# progress and the game-over screen. Run it by hand after a change to what the screens
# show, look at the pictures, and commit them.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

bash tools/packages.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUAZOR_TESTS=OFF >/dev/null
cmake --build build -j "$(nproc)" >/dev/null

# The game runs in a scratch folder with the sprites, on a tmux server of its own.
scratch=$(mktemp -d /tmp/quazor-pictures-XXXXXX)
cp -r sprites "$scratch/"
cat >"$scratch/tmux.conf" <<'CONF'
set -g remain-on-exit on
set -g history-limit 0
set -g status off
set -g default-terminal screen-256color
CONF
t() { tmux -S "$scratch/socket" -f "$scratch/tmux.conf" "$@"; }
finish() {
  t kill-server 2>/dev/null || true
  rm -rf "$scratch"
}
trap finish EXIT
# Killed outright (SIGKILL runs no trap), the script would leave its tmux server and the
# game running: a watchdog in a session of its own ends the server once the script is
# gone, and the server's end hangs up on the game.
setsid bash -c 'while kill -0 "$1" 2>/dev/null; do sleep 1; done; tmux -S "$2" kill-server 2>/dev/null' \
  pictures-watchdog "$$" "$scratch/socket" </dev/null >/dev/null 2>&1 &

fail() {
  echo "tools/pictures.sh: $1" >&2
  t capture-pane -p -t main >&2 || true
  exit 1
}

# Waits up to ten seconds for text on the screen.
wait_for() {
  for _ in $(seq 200); do
    t capture-pane -p -t main | grep -qF -- "$1" && return 0
    sleep 0.05
  done
  fail "\"$1\" did not show"
}

# Writes the screen as docs/NAME.svg, described by the given words.
picture() {
  t capture-pane -p -e -t main >"$scratch/$1.txt"
  awk -v cols=80 -v rows=24 -v title="$2" -f tools/screen2svg.awk "$scratch/$1.txt" >"docs/$1.svg"
  echo "docs/$1.svg: $2"
}

mkdir -p docs
# The paths go to tmux as arguments, never as text of a command line: given more than
# one argument, tmux runs the command itself rather than through a shell.
t new-session -d -s main -x 80 -y 24 -c "$scratch" -- env TERM=screen-256color "$root/build/quazor"

# The title, once its picture has had a moment to draw its trail.
wait_for "Press SPACE to start"
sleep 1.2
picture title "Quazor: the title screen"

# Both computer bikes join the two players.
t send-keys -t main 3 4 Space
wait_for "press SPACE to play"
sleep 0.3
[ "$(t capture-pane -p -t main | grep -o ENABLED | wc -l)" -eq 4 ] || fail "not all four bikes are enabled"
picture menu "Quazor: the menu, all four bikes enabled"

# A match a second or so in, with all four bikes still riding: the players turn once
# each; a match that has lost a bike by then is abandoned and started again.
for attempt in 1 2 3 4 5; do
  t send-keys -t main Space
  sleep 0.6
  t send-keys -t main Down
  t send-keys -t main w
  sleep 0.7
  heads=$(t capture-pane -p -t main | sed '1d;$d' | tr -cd '<>^v' | wc -c)
  if [ "$heads" -eq 4 ]; then
    picture match "Quazor: a match of four bikes in progress"
    break
  fi
  [ "$attempt" -lt 5 ] || fail "no match kept four bikes for a second"
  t send-keys -t main Space
  wait_for "press SPACE to play"
done

# Game over: the players alone; player 2 turns into the border at once, player 1 wins.
t send-keys -t main Space
wait_for "press SPACE to play"
t send-keys -t main 3 4 Space s
wait_for "GAME OVER"
picture game-over "Quazor: the game-over screen, player 1 has won"

t send-keys -t main C-c
