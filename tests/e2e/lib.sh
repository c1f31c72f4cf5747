# Shell functions shared by the end-to-end tests (tests/gtk/run.sh, tests/win32e2e/run.sh,
# tests/packages/*.sh): a work directory cleaned up on exit, a virtual X display, the
# simulator on 127.0.0.1, the wizard in the background, windows found by title and size,
# keys and clicks through xdotool, screenshots, the simulator's transcript, and waits on
# conditions with a time-out and a message that says what did not happen.
#
# Source it after `set -euo pipefail` and a `cd` to the repository's root:
#
#   . tests/e2e/lib.sh
#   e2e_begin gtke2e            # $work: build/gtke2e.XXXXXX, kept when the script fails
#
# Nothing here sleeps for a fixed time to let the program catch up: every wait polls a
# condition (a file, a window, the focus, a transcript line, a still picture), after 0.05
# and 0.1 s and then every $E2E_POLL seconds, until it holds or its time is up.
#
# Settings a script may change (before the functions that use them run):
#   E2E_BASESIM        the simulator program              (default: varnox-basesim on PATH)
#   E2E_SIM_OPTIONS    options every start_sim passes      (array, default none)
#   E2E_PAGE_WIDTH/HEIGHT  a page's client area            (632 x 423)
#   E2E_FRAMED         1: windows have frames around their client area (wine draws its
#                      own); 0: the window is its client area (GTK without a window manager)
#   E2E_KEY_DELAY      milliseconds between keys and typed characters (60)
#   E2E_TEST_CLOCK     the programs' waits (the wireless pause, the restart wait, polls and
#                      time-outs) last 1/N of their time: VARNOX_TEST_CLOCK=waits/N (default
#                      waits/10; empty: real time). A run that shows the real waits starts
#                      its program through real_time.
#   shots              the screenshot directory; empty: shot takes none
# shellcheck shell=bash

E2E_POLL=${E2E_POLL:-0.2}
E2E_PAGE_WIDTH=${E2E_PAGE_WIDTH:-632}
E2E_PAGE_HEIGHT=${E2E_PAGE_HEIGHT:-423}
E2E_FRAMED=${E2E_FRAMED:-0}
E2E_KEY_DELAY=${E2E_KEY_DELAY:-60}
E2E_BASESIM=${E2E_BASESIM:-varnox-basesim}
E2E_TEST_CLOCK=${E2E_TEST_CLOCK-waits/10}
if [ -n "$E2E_TEST_CLOCK" ]; then export VARNOX_TEST_CLOCK=$E2E_TEST_CLOCK; else unset VARNOX_TEST_CLOCK; fi
# real_time COMMAND...: COMMAND with the programs' clock in real time (every suite keeps
# one registration that waits out the real pauses).
real_time() { env -u VARNOX_TEST_CLOCK "$@"; }
if [ -z "${E2E_SIM_OPTIONS+set}" ]; then E2E_SIM_OPTIONS=(); fi
shots=${shots:-}
work=""
pids=()
e2e_exit_hooks=()
e2e_failure_logs=()

# ---- outcome ---------------------------------------------------------------------------------
skip() { echo "SKIPPED: $*"; exit 77; }
pass() { echo "ok - $*"; }
# A failure keeps a picture of the screen and the logs named by e2e_show_on_failure.
fail() {
  echo "FAIL: $*" >&2
  if [ -n "${DISPLAY:-}" ] && [ -n "$work" ] && command -v import >/dev/null; then
    timeout 10 import -window root "$work/failure.png" 2>/dev/null || true
  fi
  local pattern file
  for pattern in "${e2e_failure_logs[@]}"; do
    for file in $pattern; do
      [ -f "$file" ] || continue
      echo "---- $file" >&2
      cat "$file" >&2 || true
    done
  done
  exit 1
}
e2e_show_on_failure() { e2e_failure_logs+=("$@"); }  # e2e_show_on_failure GLOB...: printed by fail

# Skips the test (exit 77) when a tool is missing.
e2e_need_tools() {  # e2e_need_tools TOOL...
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/install-deps.sh installs it)"
  done
}

# ---- work directory and clean-up -----------------------------------------------------------
# e2e_begin NAME: the work directory build/NAME.XXXXXX and the exit trap, which ends the
# processes started here, runs the scripts' own clean-up (e2e_at_exit) and removes the
# work directory unless the script failed.
e2e_begin() {
  mkdir -p build
  work=$(mktemp -d "$PWD/build/$1.XXXXXX")
  trap e2e_cleanup EXIT
}
e2e_track() { pids+=("$@"); }               # e2e_track PID...: ended at exit
e2e_at_exit() { e2e_exit_hooks+=("$*"); }   # e2e_at_exit COMMAND: run at exit, after the processes end
e2e_cleanup() {
  local code=$? pid hook
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  for hook in "${e2e_exit_hooks[@]}"; do eval "$hook" || true; done
  if [ -n "$work" ]; then
    if [ $code -eq 0 ]; then rm -rf "$work"; else echo "work directory kept: $work"; fi
  fi
  exit $code
}

# ---- waiting on conditions -------------------------------------------------------------------
# The suites drive windows on machines where every core is busy, and what their waits
# cost is taken from the programs they wait for: a wait starts no process of its own. It
# sleeps in a read that nothing answers, and reads the clock from bash (microseconds).
exec {e2e_sleep_fd}<> <(:)
e2e_sleep() { read -rt "$1" -u "$e2e_sleep_fd" _ || true; }
# poll_for SECONDS COMMAND...: runs COMMAND until it succeeds (0) or the time is up (1).
# The first looks come quickly, the later ones every $E2E_POLL seconds, so that a long
# wait does not spend the processor on looking.
poll_for() {
  local seconds=$1 deadline interval=0.05
  shift
  deadline=$((${EPOCHREALTIME/[.,]/} + seconds * 1000000))
  while :; do
    "$@" && return 0
    ((${EPOCHREALTIME/[.,]/} < deadline)) || return 1
    e2e_sleep "$interval"
    case $interval in 0.05) interval=0.1 ;; *) interval=$E2E_POLL ;; esac
  done
}
# wait_for SECONDS MESSAGE COMMAND...: as poll_for, but a time-out fails the test with
# "MESSAGE (waited SECONDS s)".
wait_for() {
  local seconds=$1 message=$2
  shift 2
  poll_for "$seconds" "$@" || fail "$message (waited $seconds s)"
}
e2e_file_ready() { [ -s "$1" ]; }
wait_file() {  # wait_file FILE SECONDS [WHAT]: FILE exists and is not empty
  wait_for "$2" "${3:-no file $1}" e2e_file_ready "$1"
}

# ---- display ---------------------------------------------------------------------------------
# start_xvfb [WxHxDEPTH]: a virtual screen of its own (the server picks a free display
# number and writes it to a descriptor), exported as DISPLAY; 1024x768x24 unless given.
start_xvfb() {
  exec 5>"$work/display"
  Xvfb -displayfd 5 -screen 0 "${1:-1024x768x24}" -nolisten tcp >"$work/xvfb.log" 2>&1 &
  e2e_track $!
  exec 5>&-
  wait_file "$work/display" 10 "Xvfb did not start: $(cat "$work/xvfb.log" 2>/dev/null)"
  export DISPLAY=":$(head -n1 "$work/display")"
  unset WAYLAND_DISPLAY
}

# ---- simulator -------------------------------------------------------------------------------
# start_sim NAME [OPTION...]: a simulated base on 127.0.0.1 with a port of its own; its
# state, transcript and log are $work/NAME.{state,transcript,sim.log}. The device library
# is pointed at it (VARNOX_BASE_ADDRESS, VARNOX_BASE_PORT): nothing else is ever dialled.
sim_pid=""
start_sim() {
  local name=$1
  shift
  rm -f "$work/$name.port"
  # The base keeps real time: its replies and its restart take what they take. (env, not
  # real_time: env runs the simulator in its own process, so that $! is the simulator.)
  env -u VARNOX_TEST_CLOCK "$E2E_BASESIM" --listen 127.0.0.1:0 --port-file "$work/$name.port" --state "$work/$name.state" \
    --transcript "$work/$name.transcript" ${E2E_SIM_OPTIONS[@]+"${E2E_SIM_OPTIONS[@]}"} "$@" \
    >"$work/$name.sim.log" 2>&1 &
  sim_pid=$!
  e2e_track "$sim_pid"
  wait_file "$work/$name.port" 10 "the simulator did not start: $(cat "$work/$name.sim.log" 2>/dev/null)"
  export VARNOX_BASE_ADDRESS=127.0.0.1 VARNOX_BASE_PORT
  VARNOX_BASE_PORT=$(cat "$work/$name.port")
}
stop_sim() { kill "$sim_pid" 2>/dev/null || true; wait "$sim_pid" 2>/dev/null || true; }

# ---- programs --------------------------------------------------------------------------------
# start_program [-C DIR] NAME COMMAND...: COMMAND in the background (in DIR), its output in
# $work/NAME.out and its exit code, once it ends, in $work/NAME.rc.
start_program() {
  local dir=.
  if [ "$1" = -C ]; then dir=$2; shift 2; fi
  local name=$1
  shift
  rm -f "$work/$name.rc"
  (
    cd "$dir"
    code=0
    "$@" >"$work/$name.out" 2>&1 || code=$?
    echo $code >"$work/$name.rc"
  ) &
  e2e_track $!
}
wait_exit() {  # wait_exit NAME SECONDS: prints the exit code
  wait_file "$work/$1.rc" "$2" "$1 did not end"
  cat "$work/$1.rc"
}

# ---- windows ---------------------------------------------------------------------------------
# find_window TITLE [CLASS] [EXCEPT]: prints a visible window with exactly this title, if
# any. CLASS: page (at least a page wide), small (narrower: busy window, prompts, message
# boxes), =N (exactly N pixels wide) or any; EXCEPT: a window not to report.
find_window() {
  local id WIDTH HEIGHT X Y SCREEN WINDOW
  for id in $(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null); do
    [ "$id" != "${3:-}" ] || continue
    WIDTH=""
    # A window may go while it is looked at.
    eval "$(xdotool getwindowgeometry --shell "$id" 2>/dev/null)"
    [ -n "$WIDTH" ] || continue
    case "${2:-any}" in
      page) [ "$WIDTH" -ge "$E2E_PAGE_WIDTH" ] || continue ;;
      small) [ "$WIDTH" -lt "$E2E_PAGE_WIDTH" ] || continue ;;
      =*) [ "$WIDTH" = "${2#=}" ] || continue ;;
    esac
    echo "$id"
    return 0
  done
  return 0
}
# The window found by the last look (e2e_window_found), handed on as it was found: a second
# look could miss a window that is remapped or resized for a moment (wine does so while a
# program starts) and hand on nothing.
e2e_found_window=""
e2e_window_found() { e2e_found_window=$(find_window "$@"); [ -n "$e2e_found_window" ]; }
# wait_window TITLE SECONDS [CLASS] [EXCEPT]: prints the window once it shows.
wait_window() {
  local title=$1 seconds=$2
  shift 2
  wait_for "$seconds" "no window \"$title\" ${1:+($1) }" e2e_window_found "$title" "$@"
  echo "$e2e_found_window"
}
window_shown() {  # window_shown WINDOW: the window exists and is mapped
  xdotool search --onlyvisible --name . 2>/dev/null | grep -qx "$1"
}
e2e_window_gone() { ! window_shown "$1"; }
wait_gone() {  # wait_gone WINDOW SECONDS
  wait_for "$2" "window $1 ($(xdotool getwindowname "$1" 2>/dev/null)) still there" e2e_window_gone "$1"
}
# The keyboard focus is in this window (or a window inside it).
focused_on() { [ "$(xdotool getwindowfocus -f 2>/dev/null)" = "$1" ]; }
# Keys typed now reach this window: it has the focus, or no window has it (the focus
# follows the pointer: wine leaves it so when the window it had goes) and the pointer
# is over this one.
keys_reach() {
  local focus WINDOW=""
  focus=$(xdotool getwindowfocus -f 2>/dev/null) || focus=""
  [ "$focus" = "$1" ] && return 0
  if [ -n "$focus" ] && xdotool search --onlyvisible --name . 2>/dev/null | grep -qx "$focus"; then
    return 1
  fi
  eval "$(xdotool getmouselocation --shell 2>/dev/null)"
  [ "$WINDOW" = "$1" ]
}
wait_focus() {  # wait_focus WINDOW SECONDS
  poll_for "$2" keys_reach "$1" ||
    fail "window $1 ($(xdotool getwindowname "$1" 2>/dev/null)) did not get the keyboard focus (waited $2 s); $(e2e_focus_report)"
}
# Where the keys would go, for a failure's message: the focused window, the pointer's
# window and the windows shown.
e2e_focus_report() {
  local focus id WINDOW="" X Y SCREEN WIDTH HEIGHT
  focus=$(xdotool getwindowfocus -f 2>/dev/null) || focus=none
  printf 'focus on %s (%s)' "$focus" "$(xdotool getwindowname "$focus" 2>/dev/null)"
  eval "$(xdotool getmouselocation --shell 2>/dev/null)"
  printf ', pointer over %s; shown:' "${WINDOW:-none}"
  for id in $(xdotool search --onlyvisible --name . 2>/dev/null); do
    WIDTH=""
    eval "$(xdotool getwindowgeometry --shell "$id" 2>/dev/null)"
    printf ' %s (%s, %sx%s+%s+%s)' "$id" "$(xdotool getwindowname "$id" 2>/dev/null)" "$WIDTH" "$HEIGHT" "$X" "$Y"
  done
}
# wait_active TITLE SECONDS [CLASS] [EXCEPT]: as wait_window, and the window has the
# keyboard focus, so that keys sent next reach it.
wait_active() {
  local id
  id=$(wait_window "$@") || exit 1
  wait_focus "$id" "$2"
  echo "$id"
}
geometry() { xdotool getwindowgeometry --shell "$1"; }

# ---- input -----------------------------------------------------------------------------------
# point_at WINDOW X Y: the mouse to a point of a page's client area. With E2E_FRAMED the
# frame is as wide left, right and below, and the title bar takes the rest above.
point_at() {
  local X Y WIDTH HEIGHT SCREEN WINDOW border=0 top=0
  eval "$(geometry "$1")"
  if [ "$E2E_FRAMED" = 1 ]; then
    border=$(((WIDTH - E2E_PAGE_WIDTH) / 2))
    top=$((HEIGHT - border - E2E_PAGE_HEIGHT))
  fi
  xdotool mousemove $((X + border + $2)) $((Y + top + $3))
}
click_at() { point_at "$@"; xdotool click 1; }      # click_at WINDOW X Y
# A click on the middle of a window's title bar (wine's frames): without a window
# manager nothing else activates a window of another process, as a user's click does.
click_title() {  # click_title WINDOW
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(geometry "$1")"
  xdotool mousemove $((X + WIDTH / 2)) $((Y + 8)) click 1
}
key() { xdotool key --delay "$E2E_KEY_DELAY" "$@"; }         # key KEY...: xdotool's key names
type_text() { xdotool type --delay "$E2E_KEY_DELAY" "$1"; }  # type_text TEXT

# ---- pictures --------------------------------------------------------------------------------
# A window's picture, as the user sees it, once the program has drawn it: the same in
# several captures in a row (two, or as many as wait_still is told). import can hang on
# a window that goes while it reads it: each capture has a time limit.
e2e_capture() { timeout 5 import -window "$1" "rgb:$2" 2>/dev/null; }
e2e_still_runs=0
e2e_still() {  # e2e_still WINDOW CAPTURES: the last CAPTURES pictures were the same
  local now=$work/still.now last=$work/still.last
  e2e_capture "$1" "$now" || return 1
  if [ -s "$last" ] && cmp -s "$now" "$last"; then
    e2e_still_runs=$((e2e_still_runs + 1))
  else
    mv "$now" "$last"
    e2e_still_runs=1
  fi
  [ "$e2e_still_runs" -ge "$2" ]
}
wait_still() {  # wait_still WINDOW SECONDS [CAPTURES]
  [ -n "$1" ] || fail "wait_still: no window given"
  rm -f "$work/still.last"
  e2e_still_runs=0
  wait_for "$2" "window $1 kept changing" e2e_still "$1" "${3:-2}"
}
shot() {  # shot WINDOW NAME: the picture into $shots/NAME.png (only with a screenshot directory)
  [ -n "$shots" ] || return 0
  wait_still "$1" 10
  timeout 10 import -window "$1" "$shots/$2.png" || fail "no picture of window $1 for $2"
}

# ink_at WINDOW CLIENT_WIDTH CLIENT_HEIGHT X Y WIDTH HEIGHT: prints how many pixels of that
# part of the window's client area (CLIENT_WIDTH x CLIENT_HEIGHT, framed as point_at
# says) are dark, as the strokes of a text are; 0 where the area is bare.
ink_at() {
  local X Y WIDTH HEIGHT SCREEN WINDOW border=0 top=0
  eval "$(geometry "$1")"
  if [ "$E2E_FRAMED" = 1 ]; then
    border=$(((WIDTH - $2) / 2))
    top=$((HEIGHT - border - $3))
  fi
  wait_still "$1" 10
  timeout 10 import -window "$1" -depth 8 "rgb:$work/ink.rgb" 2>/dev/null || fail "no picture of window $1"
  python3 - "$work/ink.rgb" "$WIDTH" $((border + $4)) $((top + $5)) "$6" "$7" <<'EOF'
import sys
raw, width, x0, y0, w, h = sys.argv[1], *map(int, sys.argv[2:])
screen = open(raw, "rb").read()
dark = 0
for y in range(y0, y0 + h):
    for x in range(x0, x0 + w):
        r, g, b = screen[(y * width + x) * 3:(y * width + x) * 3 + 3]
        dark += r + g + b < 300
print(dark)
EOF
}
# inside_screen WINDOW: the whole window (its frame too, where wine draws one) is on the
# screen, which on the test display is all work area (no panels).
inside_screen() {
  local X Y WIDTH HEIGHT SCREEN WINDOW screen_width screen_height
  eval "$(geometry "$1")"
  read -r screen_width screen_height < <(xdotool getdisplaygeometry)
  [ "$X" -ge 0 ] && [ "$Y" -ge 0 ] && [ $((X + WIDTH)) -le "$screen_width" ] && [ $((Y + HEIGHT)) -le "$screen_height" ]
}
# wait_placed WINDOW: the window's place and size stay the same over five looks in a row
# (a window just shown may still be moved to its place).
e2e_placed_runs=0
e2e_placed_last=""
e2e_placed() {
  local now
  now=$(geometry "$1" 2>/dev/null | grep -v '^SCREEN') || return 1
  if [ "$now" = "$e2e_placed_last" ]; then
    e2e_placed_runs=$((e2e_placed_runs + 1))
  else
    e2e_placed_last=$now
    e2e_placed_runs=1
  fi
  [ "$e2e_placed_runs" -ge 5 ]
}
wait_placed() {
  e2e_placed_runs=0
  e2e_placed_last=""
  wait_for 10 "window $1 kept moving" e2e_placed "$1"
}
window_rect() {  # window_rect WINDOW: "W x H at (X, Y)", for messages
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(geometry "$1")"
  echo "$WIDTH x $HEIGHT at ($X, $Y)"
}

# ---- transcript ------------------------------------------------------------------------------
# The simulator's transcript: one JSON event a line ({"login": ..., "ok": ...}, {"line": ...}).
# sent_lines TRANSCRIPT: the command lines that reached the base after the last successful
# administrator login, one a line.
sent_lines() {
  python3 - "$1" <<'EOF'
import json, sys
events = [json.loads(l) for l in open(sys.argv[1], encoding="utf-8") if l.strip()]
logins = [i for i, e in enumerate(events) if e.get("login") == "Admin" and e.get("ok")]
for e in events[logins[-1] + 1:] if logins else []:
    if "line" in e:
        print(e["line"])
EOF
}
# check_sent TRANSCRIPT EXPECTED...: those lines are, in order, the regular expressions
# given (one per line, matched whole); otherwise prints what was sent and returns 1.
check_sent() {
  local transcript=$1
  shift
  sent_lines "$transcript" | python3 -c '
import re, sys
lines = sys.stdin.read().splitlines()
want = sys.argv[1:]
if len(lines) != len(want) or not all(re.fullmatch(w, l) for w, l in zip(want, lines)):
    print("sent:", *lines, sep="\n  ")
    sys.exit(1)
' "$@"
}
e2e_transcript_has() {  # e2e_transcript_has TRANSCRIPT REGEX: a command line matches REGEX whole
  [ -s "$1" ] || return 1
  python3 - "$1" "$2" <<'EOF'
import json, re, sys
for l in open(sys.argv[1], encoding="utf-8"):
    try:
        line = json.loads(l).get("line")
    except ValueError:  # the last line while it is being written
        continue
    if line is not None and re.fullmatch(sys.argv[2], line):
        sys.exit(0)
sys.exit(1)
EOF
}
wait_transcript() {  # wait_transcript TRANSCRIPT REGEX SECONDS: the base received such a line
  wait_for "$3" "the base received no \"$2\"" e2e_transcript_has "$1" "$2"
}

# yes_during_busy OTHER-TITLE: Return on the active page starts a base operation; Yes to the
# cancel question asked from its busy window's close box, and the time until no window with
# the wizard's title or OTHER-TITLE (the page the operation would lead to) is left, all from
# one process (tests/e2e/yesduringbusy.py): every xdotool run can take a second on a loaded
# machine, long enough for the operation to end first. Sets yes_gone_ms; fails beyond 500 ms.
yes_during_busy() {
  local driver code=0
  rm -f "$work/watching"
  python3 tests/e2e/yesduringbusy.py "$work/watching" 30 "$title" "$1" >"$work/gone.ms" 2>"$work/yes.err" &
  driver=$!
  e2e_track "$driver"
  wait_file "$work/watching" 30 "the Yes driver did not start"
  key Return
  wait "$driver" || code=$?
  [ "$code" = 0 ] || fail "Yes during the base operation: $(cat "$work/yes.err") (exit $code)"
  yes_gone_ms=$(cat "$work/gone.ms")
  [ "$yes_gone_ms" -le 500 ] || fail "the windows went $yes_gone_ms ms after Yes (at most 500 ms)"
}
