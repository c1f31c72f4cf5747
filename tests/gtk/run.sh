#!/usr/bin/env bash
# End-to-end tests of vxsyswiz, the wizard on the Linux desktop: the real program on a
# virtual X display against varnox-basesim on 127.0.0.1, driven by real keyboard and mouse
# input (xdotool) and checked against the simulator's transcript.
#
#   tests/gtk/run.sh                        # every test
#   tests/gtk/run.sh full_path cancel       # the tests named (full_path, cancel, password, a11y)
#   tests/gtk/run.sh --screenshots DIR      # also a picture of every window into DIR
#
# Needs the linux build ($VARNOX_LINUX_BIN, default build/linux/bin). Exits 77 (skipped)
# with a message when something it needs is missing.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD

bin=${VARNOX_LINUX_BIN:-$root/build/linux/bin}
shots=""
tests=()
while [ $# -gt 0 ]; do
  case "$1" in
    --screenshots) shots=$(realpath -m "$2"); mkdir -p "$shots"; shift 2 ;;
    *) tests+=("$1"); shift ;;
  esac
done
[ ${#tests[@]} -gt 0 ] || tests=(full_path cancel password a11y)

skip() { echo "SKIPPED: $*"; exit 77; }
for program in vxsyswiz varnox-basesim varnox-scramble libqlnsys.so libvxstat.so; do
  [ -e "$bin/$program" ] || skip "no $program in $bin (build the linux preset)"
done
for tool in Xvfb xdotool import python3; do
  command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/install-deps.sh installs it)"
done

mkdir -p "$root/build"
work=$(mktemp -d "$root/build/gtke2e.XXXXXX")
pids=()
cleanup() {
  local code=$?
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  [ $code -eq 0 ] && rm -rf "$work"
  [ $code -ne 0 ] && echo "work directory kept: $work"
  exit $code
}
trap cleanup EXIT

# A failure keeps a picture of the screen and the wizard's output in the work directory.
fail() {
  echo "FAIL: $*" >&2
  import -window root "$work/failure.png" 2>/dev/null || true
  cat "$work"/*.out >&2 2>/dev/null || true
  exit 1
}
pass() { echo "ok - $*"; }

# ---- display ---------------------------------------------------------------------------------
exec 5>"$work/display"
Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")"
unset WAYLAND_DISPLAY
# No desktop session: nothing of the user's own desktop settings or accessibility bus.
export NO_AT_BRIDGE=1 GTK_THEME=Adwaita XDG_CONFIG_HOME="$work/xdg"

# ---- program directory and simulator ---------------------------------------------------------
prog=$work/prog
mkdir -p "$prog"
scrambled=$(printf 'svcpw\n' | "$bin/varnox-scramble" svc)
{
  printf '[VARNOX]\nServiceId=%s\nServicePassword=%s\n' \
    "$(sed -n 's/^ID=//p' <<<"$scrambled")" "$(sed -n 's/^Password=//p' <<<"$scrambled")"
  printf '[eAccess PPPoA]\nSysMode=PPPoA\nCapsule=VC\nUpVCI=32\nUpVPI=0\n'
  printf '[eAccess PPPoE]\nSysMode=PPPoE\nCapsule=LLC\nUpVCI=32\nUpVPI=0\n'
} >"$prog/VARNOX.INI"

sim_pid=""
start_sim() {  # start_sim NAME [simulator options...]
  local name=$1
  shift
  rm -f "$work/$name.port"
  "$bin/varnox-basesim" --listen 127.0.0.1:0 --port-file "$work/$name.port" --state "$work/$name.state" \
    --transcript "$work/$name.transcript" --service-account svc:svcpw --restart-seconds 1 "$@" \
    >"$work/$name.sim.log" 2>&1 &
  sim_pid=$!
  pids+=("$sim_pid")
  for _ in $(seq 100); do [ -s "$work/$name.port" ] && break; sleep 0.1; done
  [ -s "$work/$name.port" ] || fail "the simulator did not start"
  export VARNOX_BASE_ADDRESS=127.0.0.1 VARNOX_BASE_PORT=$(cat "$work/$name.port")
  # Each test its own per-user values (and single-instance lock).
  export VARNOX_CONFIG_DIR="$work/$name.config"
}
stop_sim() { kill "$sim_pid" 2>/dev/null || true; wait "$sim_pid" 2>/dev/null || true; }

start_wizard() {  # start_wizard NAME [options...]: exit code into $work/NAME.rc
  local name=$1
  shift
  (
    code=0
    "$bin/vxsyswiz" --program-dir "$prog" "$@" >"$work/$name.out" 2>&1 || code=$?
    echo $code >"$work/$name.rc"
  ) &
  pids+=($!)
}
wait_exit() {  # wait_exit NAME SECONDS: prints the exit code
  for _ in $(seq $(($2 * 10))); do
    [ -s "$work/$1.rc" ] && { cat "$work/$1.rc"; return; }
    sleep 0.1
  done
  fail "$1 did not end within $2 s"
}

# ---- windows ----------------------------------------------------------------------------------
title='VARNOXベース基本設定ウィザード'
# A visible window with exactly this title; with a size class, only a page (632 wide),
# only a smaller window (the busy window, the prompt, message boxes) or only the password
# prompt; not the one excepted.
find_window() {  # find_window TITLE [page|small|prompt|any] [EXCEPT]
  local id WIDTH HEIGHT X Y SCREEN WINDOW
  for id in $(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null); do
    [ "$id" != "${3:-}" ] || continue
    WIDTH=""
    # A window may go while it is looked at.
    eval "$(xdotool getwindowgeometry --shell "$id" 2>/dev/null)"
    [ -n "$WIDTH" ] || continue
    case "${2:-any}" in
      page) [ "$WIDTH" -ge 632 ] || continue ;;
      small) [ "$WIDTH" -lt 632 ] || continue ;;
      prompt) [ "$WIDTH" = 349 ] || continue ;;  # the password prompt's client width
    esac
    echo "$id"
    return 0
  done
  return 0
}
wait_window() {  # wait_window TITLE SECONDS [page|small]
  local id
  for _ in $(seq $(($2 * 10))); do
    id=$(find_window "$1" "${3:-any}")
    [ -n "$id" ] && { echo "$id"; return; }
    sleep 0.1
  done
  fail "no window \"$1\" within $2 s"
}
wait_gone() {  # wait_gone WINDOW SECONDS
  for _ in $(seq $(($2 * 10))); do
    xdotool getwindowname "$1" >/dev/null 2>&1 && [ -n "$(xdotool search --onlyvisible --name . 2>/dev/null | grep -x "$1")" ] || return 0
    sleep 0.1
  done
  fail "window $1 still there after $2 s"
}
geometry() { xdotool getwindowgeometry --shell "$1"; }
# Moves the mouse to a point of a window's client area (no window manager: the window is
# its client area).
point_at() {  # point_at WINDOW X Y
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(geometry "$1")"
  xdotool mousemove $((X + $2)) $((Y + $3))
}
click_at() { point_at "$@"; sleep 0.2; xdotool click 1; }
key() { xdotool key --delay 60 "$@"; sleep 0.4; }
type_text() { xdotool type --delay 40 "$1"; sleep 0.3; }
settle() { sleep "${1:-1}"; }
shot() {  # shot WINDOW NAME: the window as the user sees it
  [ -n "$shots" ] || return 0
  settle 0.7
  import -window "$1" "$shots/$2.png"
}
# The focused window is this one (or a window inside it).
focused_on() { [ "$(xdotool getwindowfocus -f 2>/dev/null)" = "$1" ]; }
# The controls' places on a page, relative to its client area.
next_x=459 next_y=350    # btnNext: panel at (3, 60), button at (408, 278), 97 x 25
cancel_x=571 cancel_y=350

# What reached the base after the last successful administrator login, in order, against
# the lines expected (regular expressions, one per argument).
check_sent() {  # check_sent TRANSCRIPT EXPECTED...
  python3 - "$@" <<'EOF'
import json, re, sys
events = [json.loads(l) for l in open(sys.argv[1], encoding="utf-8") if l.strip()]
logins = [i for i, e in enumerate(events) if e.get("login") == "Admin" and e.get("ok")]
lines = [e["line"] for e in events[logins[-1] + 1:] if "line" in e] if logins else []
want = sys.argv[2:]
if len(lines) != len(want) or not all(re.fullmatch(w, l) for w, l in zip(want, lines)):
    print("sent:", *lines, sep="\n  ")
    sys.exit(1)
EOF
}

# ---- test: the whole wizard on a base without a password --------------------------------
test_full_path() {
  start_sim full --reply-delay-ms "${REPLY_DELAY_MS:-0}"
  start_wizard full /debug
  local w
  w=$(wait_window "$title" 30 page)
  settle
  point_at "$w" $next_x $next_y   # the hint bar follows the mouse
  shot "$w" 01-start
  click_at "$w" $next_x $next_y
  if [ -n "$shots" ]; then
    shot "$(wait_window "$title" 20 small)" 02-busy-window
  fi
  w=$(wait_window 'VARNOXベースのセキュリティ設定' 30)
  settle
  type_text 'Secret12'
  key Tab
  type_text 'VxBase-1'
  shot "$w" 03-security
  key Return
  w=$(wait_window '接続回線の選択' 20)
  key alt+a
  shot "$w" 04-line
  key alt+n
  w=$(wait_window 'VARNOXベースの動作モードの選択' 20)
  settle 0.5
  key alt+s
  shot "$w" 05-mode
  click_at "$w" $next_x $next_y
  w=$(wait_window '内蔵ADSLモデムのパラメータ設定' 20)
  settle 0.5
  key Down   # the provider list has the focus: the second profile of VARNOX.INI
  shot "$w" 06-adsl-parameters
  key Return
  w=$(wait_window '設定内容の登録' 20)
  shot "$w" 07-confirmation
  key alt+s
  if [ -n "$shots" ]; then
    settle 4
    shot "$w" 08-registering
  fi
  w=$(wait_window 'ベース基本設定ウィザード終了' 60)
  settle 0.5
  shot "$w" 09-end
  key alt+x
  local code
  code=$(wait_exit full 20)
  stop_sim
  [ "$code" = 0 ] || fail "the wizard ended with $code after the finish button"
  pass "full path: the wizard ends with 0"

  check_sent "$work/full.transcript" 'admin ,\*+,\*+' 'sys name VxBase-1' 'time \d{4}/\d\d/\d\d-\d\d:\d\d:\d\d' \
    'sys mode router' 'entry wan 22 connection mode pppoe' 'sys adsl include' 'pppoe hub adsl' 'pppoe change adsl' \
    'entry atm 1 name eAccess PPPoE' 'entry atm 1 vc llcencap' 'entry atm 1 upvci 32' 'entry atm 1 upvpi 0' \
    'sys adslmode pppoe' 'save sys' 'reboot' || fail "the commands sent to the base"
  pass "full path: the commands in the transcript"
  for setting in name=VxBase-1 mode=router adsl=include adslmode=pppoe 'atm1_name=eAccess PPPoE' atm1_vc=llcencap; do
    grep -qxF "$setting" "$work/full.state" || fail "saved state lacks $setting"
  done
  grep -q '^admin_password=.' "$work/full.state" || fail "no administrator password saved"
  pass "full path: the base saved the settings"
  grep -aq -- '-------- Report Log Start' "$prog/VxSysWiz.log" || fail "/debug wrote no report log"
  ! grep -aq 'Secret12' "$prog/VxSysWiz.log" || fail "the new password is in the report log"
  rm -f "$prog/VxSysWiz.log"
  pass "/debug: the report log in the program directory, no password in it"
}

# ---- test: input held during the probe, a second copy, the cancel question ------------------
test_cancel() {
  # Slow replies: the probe of the security page takes a few seconds.
  start_sim cancel --reply-delay-ms 400
  start_wizard cancel
  local w box code
  w=$(wait_window "$title" 30 page)
  settle
  # A second copy: its message, exit code 1, and the running copy comes to the front.
  start_wizard second
  box=$(wait_window "$title" 20 small)
  settle
  shot "$box" 11-message-box
  key Return
  code=$(wait_exit second 10)
  [ "$code" = 1 ] || fail "the second copy ended with $code"
  local front=no
  for _ in $(seq 30); do focused_on "$w" && { front=yes; break; }; sleep 0.1; done
  [ "$front" = yes ] || fail "the running copy's page did not come to the front"
  pass "second copy: message, exit code 1, the running copy in front"

  # While the probe talks to the base, a click on the page's Cancel does nothing.
  click_at "$w" $next_x $next_y
  local busy
  busy=$(wait_window "$title" 10 small)
  click_at "$w" $cancel_x $cancel_y
  settle 0.5
  key Escape
  for id in $(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null); do
    [ "$id" = "$w" ] || [ "$id" = "$busy" ] || fail "a window came up for input held during the probe"
  done
  pass "held input: a click and a key on the page during the probe do nothing"

  w=$(wait_window 'VARNOXベースのセキュリティ設定' 30)
  settle
  # Escape: the cancel question; No keeps the wizard.
  key Escape
  box=$(wait_window "$title" 10 small)
  settle 0.5
  shot "$box" 12-cancel-question
  key n
  wait_gone "$box" 5
  [ -n "$(find_window 'VARNOXベースのセキュリティ設定')" ] || fail "No to the cancel question closed the page"
  pass "cancel question: No keeps the page"
  # The window manager's close: the same question; Yes (Enter) ends the wizard with 0.
  python3 tests/gtk/wmclose.py "$w"
  box=$(wait_window "$title" 10 small)
  settle 0.5
  key Return
  code=$(wait_exit cancel 20)
  stop_sim
  [ "$code" = 0 ] || fail "the wizard ended with $code after the cancel question"
  [ ! -f "$prog/VxSysWiz.log" ] || fail "a report log without /debug"
  pass "window manager's close: the cancel question, Yes ends the wizard with 0"
}

# ---- test: the password prompt, a refused password, a registration failure --------------------
test_password() {
  start_sim password --admin-password Admin99 --fault 'sys mode=error'
  start_wizard password
  local w box code
  w=$(wait_window "$title" 30 page)
  settle
  key Return
  w=$(wait_window 'VARNOXベースのセキュリティ設定' 30)
  settle
  key alt+n
  wait_window '接続回線の選択' 20 >/dev/null
  key alt+n
  wait_window 'VARNOXベースの動作モードの選択' 20 >/dev/null
  settle 0.5
  key alt+n
  w=$(wait_window '設定内容の登録' 20)
  key alt+s
  box=$(wait_window "$title" 20 prompt)
  settle
  # A character the base cannot take: the prompt's own message over it.
  type_text 'bad pw!'
  shot "$box" 10-password-prompt
  key Return
  local message
  for _ in $(seq 50); do
    message=$(find_window "$title" small "$box")
    [ -n "$message" ] && break
    sleep 0.1
  done
  [ -n "$message" ] || fail "no message for a password with a blank and '!'"
  key Return
  wait_gone "$message" 5
  # A wrong password: the base refuses it and the prompt asks again.
  type_text 'Wrong99'
  key Return
  wait_gone "$box" 10
  box=$(wait_window "$title" 20 prompt)
  settle
  type_text 'Admin99'
  key Return
  # The mode command fails: the failure's message, then the confirmation page again.
  wait_gone "$box" 10
  message=$(wait_window "$title" 20 small)
  settle
  shot "$message" 13-registration-failure
  key Return
  wait_gone "$message" 5
  python3 - "$work/password.transcript" <<'EOF' || fail "the logins and commands in the transcript"
import json, sys
events = [json.loads(l) for l in open(sys.argv[1], encoding="utf-8") if l.strip()]
admin = [e for e in events if e.get("login") == "Admin"]
assert [e.get("ok") for e in admin][-2:] == [False, True], admin
lines = [e["line"] for e in events if "line" in e]
assert lines[-1].startswith("sys mode ") and "save sys" not in lines and "reboot" not in lines, lines
EOF
  pass "password prompt: a bad character's message, a refused password asked again, the right one logs in"
  pass "registration failure: its message, nothing saved"
  [ -n "$(find_window '設定内容の登録' page)" ] || fail "the confirmation page is gone after the failure"
  # The page is usable again: Escape asks, Yes ends.
  w=$(find_window '設定内容の登録' page)
  key Escape
  box=$(wait_window "$title" 10 small)
  settle 0.5
  key Return
  code=$(wait_exit password 20)
  stop_sim
  [ "$code" = 0 ] || fail "the wizard ended with $code"
  pass "after the failure: Cancel asks and Yes ends the wizard with 0"
}

# ---- test: the accessibility walk (a11ywalk.py), each run on an accessibility bus of its own --
test_a11y() {
  if ! { [ -x /usr/libexec/at-spi-bus-launcher ] && command -v dbus-run-session >/dev/null &&
         /usr/bin/python3 -c 'import pyatspi' 2>/dev/null; }; then
    echo "SKIPPED: the accessibility walk needs python3-pyatspi, at-spi2-core and dbus-x11"
    return
  fi
  local run
  for run in full password; do
    if [ $run = full ]; then start_sim a11y-$run --reply-delay-ms 1000; else start_sim a11y-$run --admin-password Admin99; fi
    (cd "$work" && dbus-run-session -- /usr/bin/python3 "$root/tests/gtk/a11ywalk.py" $run -- "$bin/vxsyswiz" --program-dir "$prog" \
      >"$work/a11y-$run.out" 2>&1) || fail "the accessibility walk ($run)"
    stop_sim
    grep -v '^dbus-daemon\|^SpiRegistry' "$work/a11y-$run.out"
    pass "accessibility walk ($run): every text exposed, every input named, Tab and the hint bar followed"
  done
}

for t in "${tests[@]}"; do
  declare -F "test_$t" >/dev/null || { echo "no test $t" >&2; exit 2; }
  "test_$t"
done
echo "all gtk end-to-end tests passed"
