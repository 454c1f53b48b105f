#!/usr/bin/env bash
# Soak test, on demand: long random play of the sanitizer build in a private tmux.
#
#   bash tools/soak.sh [minutes]        (default 20)
#
# All four bikes take part; every match is steered with random keys and random bytes
# until the game-over screen comes (or a minute passes, when space abandons the match),
# then the next one starts. Between matches the resident memory of the game
# (VmRSS in /proc/PID/status) is sampled; the series is printed at the end. Five times a
# second the size of the log's files (brimstack.log and brimstack.log.1 together) is
# sampled (with what is left of a replaced file the game still holds open); the largest
# total is printed at the end, with what the game wrote in all.
#
# At the end the game is ended as a player ends it, with q on the title (or on the
# menu, where an abandoned match leaves the soak), so that the program leaves its loop
# the normal way: main returns, the engine tears down, and LeakSanitizer, which runs
# only at a normal exit, looks for leaks (curses' handlers for CTRL + C and SIGTERM end
# the process at once, without the exit handlers). The soak fails unless the game ends
# on that q with status 0 and its log closed.
#
#   bash tools/soak.sh 0                (no match: start, title, end; a check of the end)
#
# Environment:
#   SOAK_BUILD_DIR  build directory (default build-soak)
#   SOAK_SANITIZE   OFF for a plain build (default ON: AddressSanitizer, UBSan, LSan)
#   SOAK_BINARY     a game program built elsewhere, soaked as it is instead of building
#                   one; the leak check runs when it was built with AddressSanitizer
#   SOAK_SIZE       terminal size, COLUMNSxROWS (default 80x24)
#   SOAK_CANARY=1   leak 12345 bytes on purpose before the exit (through gdb, which
#                   calls malloc in the game), to show that the leak check is alive: the
#                   run must then report exactly that leak
#   SOAK_KEEP=1     keep the game directory (with its log)
#   BRIMSTACK_LOG_LIMIT  handed to the game (default: unset, the game's 64M; not off)
#
# Exits non-zero on a sanitizer report, a leak, a crash or a hang, an end other than the
# one q gives (status 0, "Log Closed" in the log), resident memory that
# grows from the third quarter of the matches to the last, or log files that together
# ever held more than the log's limit.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

minutes=${1:-20}
# The soak reads the game's log (its size, and "Log Closed" at the end).
if [ "${BRIMSTACK_LOG_LIMIT-}" = off ]; then
  echo "soak: BRIMSTACK_LOG_LIMIT=off leaves no log to check; soak with a limit" >&2
  exit 2
fi
build=${SOAK_BUILD_DIR:-build-soak}
size=${SOAK_SIZE:-80x24}
columns=${size%x*}
rows=${size#*x}

if [ -n "${SOAK_BINARY-}" ]; then
  program=$SOAK_BINARY
  case $program in /*) ;; *) program=$root/$program ;; esac
  [ -x "$program" ] || { echo "soak: SOAK_BINARY $program is not a program" >&2; exit 2; }
  build="(SOAK_BINARY)"
else
  cmake -S . -B "$build" -G Ninja -DQUAZOR_SANITIZE="${SOAK_SANITIZE:-ON}" >/dev/null
  cmake --build "$build" --target quazor >/dev/null
  program=$root/$build/quazor
fi
# Whether LeakSanitizer will look at the end: a program built with AddressSanitizer.
if grep -q __asan_init "$program"; then sanitized=1; else sanitized=0; fi
if [ "${SOAK_CANARY:-0}" = 1 ]; then
  if ! command -v gdb >/dev/null; then
    echo "soak: SOAK_CANARY=1 needs gdb, which plants the leak" >&2
    exit 2
  fi
  if [ "$sanitized" = 0 ]; then
    echo "soak: SOAK_CANARY=1 needs a program built with AddressSanitizer, whose leak check finds it" >&2
    exit 2
  fi
fi
work=$(mktemp -d /tmp/quazor-soak-XXXXXX)
# A copy, so that a rebuild during the soak cannot change the program under test.
cp "$program" "$work/quazor"
binary="$work/quazor"
mkdir -p "$work/game" "$work/reports"
cp -r sprites "$work/game/"
socket="$work/tmux.sock"
printf 'set -g remain-on-exit on\nset -g status off\nset -g history-limit 0\nset -g default-terminal screen-256color\n' >"$work/tmux.conf"
tmx() { tmux -S "$socket" -f "$work/tmux.conf" "$@"; }
sampler=
cleanup() {
  if [ -n "$sampler" ]; then kill "$sampler" 2>/dev/null || true; fi
  tmx kill-server 2>/dev/null || true
  if [ "${SOAK_KEEP:-0}" != 1 ]; then rm -rf "$work/game"; fi
}
trap cleanup EXIT
# Killed outright (SIGKILL runs no trap), the script would leave its tmux server and the
# game running: a watchdog in a session of its own ends the server once the script is
# gone, and the server's end hangs up on the game.
setsid bash -c 'while kill -0 "$1" 2>/dev/null; do sleep 1; done; tmux -S "$2" kill-server 2>/dev/null' \
  soak-watchdog "$$" "$socket" </dev/null >/dev/null 2>&1 &

# A small quarantine keeps freed blocks from piling up inside AddressSanitizer, so that
# the resident memory reflects what the game holds; recently freed blocks are still
# poisoned, so a use after free is still caught.
asan="log_path=$work/reports/asan:detect_leaks=1:quarantine_size_mb=4:exitcode=86"
ubsan="log_path=$work/reports/ubsan:print_stacktrace=1:halt_on_error=1:exitcode=87"
# The shell in front of the game writes its exit status to a file: tmux does not always
# record the status of a pane whose program ended. Every value reaches the game as it
# is: the environment through tmux's -e, the paths as arguments of that shell, never as
# text of a command line.
environment=(-e "ASAN_OPTIONS=$asan" -e "UBSAN_OPTIONS=$ubsan")
if [ -n "${BRIMSTACK_LOG_LIMIT+set}" ]; then environment+=(-e "BRIMSTACK_LOG_LIMIT=$BRIMSTACK_LOG_LIMIT"); fi
tmx new-session -d -s soak -x "$columns" -y "$rows" -c "$work/game" "${environment[@]}" -- \
  bash -c '"$1"; echo $? >"$2"' soak "$binary" "$work/status"

# The limit the game applies, worked out as the game does (tools/loglimit.sh): a
# decimal number of bytes, which may pass 2^63.
limit=$(bash tools/loglimit.sh ${BRIMSTACK_LOG_LIMIT+"$BRIMSTACK_LOG_LIMIT"})

screen() { tmx capture-pane -p -t soak 2>/dev/null || true; }
alive() { kill -0 "$pid" 2>/dev/null; }
fail() {
  echo "soak: FAILED: $*"
  screen | sed 's/^/  | /'
  for report in "$work"/reports/*; do [ -e "$report" ] && sed 's/^/  ! /' "$report"; done
  exit 1
}
# Polls the screen for a text, up to $2 seconds.
wait_for() {
  local text=$1 seconds=$2 i
  for ((i = 0; i < seconds * 10; i++)); do
    screen | grep -qF -- "$text" && return 0
    alive || fail "the game ended while waiting for \"$text\""
    sleep 0.1
  done
  return 1
}
key() { tmx send-keys -t soak "$@"; }

# The game is the child of the shell in front of it.
shell=$(tmx display -p -t soak '#{pane_pid}')
pid=
for ((i = 0; i < 100; i++)); do
  pid=$(pgrep -n -P "$shell" || true)
  [ -n "$pid" ] && break
  sleep 0.1
done
[ -n "$pid" ] || { echo "soak: FAILED: the game did not start"; exit 1; }
game_started=$SECONDS
# Bytes the log holds on disk now: its two files, and what is left of a file it has
# replaced, which the game keeps open without a name while it cuts it away. Each file
# counts once (by inode), also when a rotation falls between the reads.
log_bytes() {
  {
    stat -L -c '%i %s' "$work/game/brimstack.log" "$work/game/brimstack.log.1" \
      $(find "/proc/$pid/fd" -lname "$work/game/brimstack.log*(deleted)" 2>/dev/null) 2>/dev/null || true
  } | sort -u -k1,1 | awk '{ total += $2 } END { print total + 0 }'
}
(
  largest=0
  while kill -0 "$$" 2>/dev/null; do
    now=$(log_bytes)
    if [ "$now" -gt "$largest" ]; then
      largest=$now
      echo "$largest" >"$work/log-largest"
    fi
    sleep 0.2
  done
) &
sampler=$!
wait_for "Press SPACE to start" 30 || fail "no title screen"

# Bytes that the terminal turns into signals or flow control (CTRL + C, CTRL + \,
# CTRL + Z, CTRL + S, CTRL + Q) are left out, and so are space and '1' to '4', which
# would leave the match or change its line-up.
random_bytes() {
  local count=$1 out="" byte
  while [ "$count" -gt 0 ]; do
    byte=$((RANDOM % 255 + 1))
    case $byte in 3 | 17 | 19 | 26 | 28 | 32 | 49 | 50 | 51 | 52) continue ;; esac
    out+=$(printf "\\x$(printf %02x "$byte")")
    count=$((count - 1))
  done
  printf '%s' "$out"
}
steering=(Up Down Left Right w a s d Up Down Left Right w a s d Enter Escape BSpace Tab F1 Home)

matches=0 finished=0 abandoned=0
rss=()
deadline=$((SECONDS + minutes * 60))
first=1
echo "soak: $minutes minutes at $size, game pid $pid, build $build"
on_title=1
while [ "$SECONDS" -lt "$deadline" ]; do
  if [ "$on_title" = 1 ]; then
    key Space # title -> menu
  fi
  wait_for "press SPACE to play" 30 || fail "no menu"
  if [ "$first" = 1 ]; then
    key 3 4
    first=0
  fi
  # The wall length wanders: up, down, now and then down to 0, endless walls.
  for ((i = RANDOM % 6; i > 0; i--)); do key "$([ $((RANDOM % 2)) = 0 ] && echo Up || echo Down)"; done
  key Space # menu -> match
  started=$SECONDS
  over=0
  while [ $((SECONDS - started)) -lt 60 ]; do
    if [ $((RANDOM % 4)) = 0 ]; then
      key -l -- "$(random_bytes $((RANDOM % 8 + 1)))"
    else
      key "${steering[RANDOM % ${#steering[@]}]}"
    fi
    sleep 0.0$((RANDOM % 9 + 1))
    alive || fail "the game ended during match $((matches + 1))"
    if screen | grep -qF "GAME OVER"; then
      over=1
      break
    fi
  done
  matches=$((matches + 1))
  # Sampled on the game-over screen, or on the menu after an abandoned match: either
  # way the match's bikes and walls are gone.
  if [ "$over" = 1 ]; then
    finished=$((finished + 1))
    outcome=finished
  else
    abandoned=$((abandoned + 1))
    outcome=abandoned
    key Space # match -> menu
    wait_for "press SPACE to play" 30 || fail "space did not end match $matches"
  fi
  sleep 0.3
  sample=$(awk '/^VmRSS/ {print $2}' "/proc/$pid/status")
  rss+=("$sample")
  printf 'soak: match %d (%s) VmRSS %s kB, log files %s kB\n' "$matches" "$outcome" "$sample" "$(($(log_bytes) / 1024))"
  on_title=0
  if [ "$over" = 1 ]; then
    key Space # game over -> title
    wait_for "Press SPACE to start" 30 || fail "no title after match $matches"
    on_title=1
  fi
done

echo "soak: $matches matches, $finished finished, $abandoned abandoned"
echo "soak: VmRSS series (kB): ${rss[*]}"
# Everything the game wrote through system calls, nearly all of it the log (the
# terminal gets a few kB a second).
wrote=$(awk '/^wchar/ {print $2}' "/proc/$pid/io" 2>/dev/null || echo 0)
ran=$((SECONDS - game_started))
echo "soak: the game wrote $((wrote >> 20)) MiB in $ran s, $((wrote * 60 / (ran > 0 ? ran : 1) >> 20)) MiB a minute"

# The leak is planted on the title or the menu, where the soak stands now; gdb's answer
# shows that the call was made ("$1 = (void *) 0x...").
if [ "${SOAK_CANARY:-0}" = 1 ]; then
  planted=$(gdb -p "$pid" -batch -ex 'call (void*)malloc(12345)' -ex detach 2>&1 || true)
  grep -qE '^\$1 = \(void \*\) 0x[0-9a-f]+' <<<"$planted" ||
    fail "gdb could not plant the leak: $(tail -n 3 <<<"$planted" | tr '\n' ' ')"
fi
# q on the title (or the menu) ends the loop; the program shuts down as at any normal
# end, and LeakSanitizer runs.
key q
for ((i = 0; i < 300; i++)); do alive || break; sleep 0.1; done
alive && fail "the game did not end on q"
for ((i = 0; i < 100; i++)); do [ -s "$work/status" ] && break; sleep 0.1; done
[ -s "$work/status" ] || fail "no exit status after the game ended"
status=$(cat "$work/status")
# main's "Success" goes to the game's own screen, which curses takes away as the
# engine shuts down after main; the log's closing line shows the teardown ran.
tail -c 200 "$work/game/brimstack.log" | grep -qF "Log Closed" || fail "the engine did not shut down (status $status)"
if [ "${SOAK_CANARY:-0}" = 1 ]; then
  # A leak found ends the program with AddressSanitizer's exit code.
  [ "$status" = 86 ] || fail "exit status $status with a planted leak, not AddressSanitizer's 86"
elif [ "$status" != 0 ]; then
  fail "exit status $status after q"
fi
if [ "$sanitized" = 1 ]; then
  echo "soak: the game ended on q, the engine shut down, exit status $status: the leak check ran"
else
  echo "soak: the game ended on q, the engine shut down, exit status $status (no AddressSanitizer: no leak check)"
fi

reports=$(cat "$work"/reports/* 2>/dev/null || true)
if [ "${SOAK_CANARY:-0}" = 1 ]; then
  if grep -q "SUMMARY: AddressSanitizer: 12345 byte(s) leaked in 1 allocation(s)" <<<"$reports"; then
    echo "soak: the planted leak was found: the leak check is alive"
  else
    fail "the planted leak was not reported exactly"
  fi
elif [ -n "$reports" ]; then
  fail "sanitizer report"
fi

# Resident memory: the median of the last quarter of the samples against that of the
# third. Under AddressSanitizer the first part of a run climbs while freed blocks fill
# the quarantine and the allocator's caches, then stays flat; so only the second half
# is judged. A leak of every match's pieces keeps climbing through it; a smaller leak
# is left to LeakSanitizer at the exit.
if [ "${#rss[@]}" -ge 8 ]; then
  quarter=$((${#rss[@]} / 4))
  median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print a[int((NR + 1) / 2)]}'; }
  third=$(median "${rss[@]:$((2 * quarter)):quarter}")
  last=$(median "${rss[@]: -quarter}")
  echo "soak: VmRSS median, third quarter $third kB, last quarter $last kB"
  # Allocator noise stays within a few pages.
  if [ $((last - third)) -gt $((third / 20 + 512)) ]; then
    fail "resident memory grew from $third kB to $last kB"
  fi
else
  echo "soak: too few matches to judge resident memory"
fi

kill "$sampler" 2>/dev/null || true
wait "$sampler" 2>/dev/null || true
sampler=
largest=$(cat "$work/log-largest" 2>/dev/null || echo 0)
if [ "$limit" = 0 ]; then
  echo "soak: largest total of the log files: $largest bytes (no limit)"
else
  echo "soak: largest total of the log files: $largest bytes ($((largest >> 20)) MiB), limit $limit bytes"
  # Compared as strings of digits: the limit may pass bash's integers.
  if [ ${#largest} -gt ${#limit} ] || { [ ${#largest} -eq ${#limit} ] && [[ "$largest" > "$limit" ]]; }; then
    fail "the log files held $largest bytes, more than the limit of $limit"
  fi
fi
echo "soak: passed"
