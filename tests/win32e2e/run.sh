#!/usr/bin/env bash
# End-to-end tests of VxSysWiz.exe under wine on a virtual X display: the real program
# against varnox-basesim on 127.0.0.1, driven by real keyboard and mouse input (xdotool).
#
#   tests/win32e2e/run.sh                 # the tests
#   tests/win32e2e/run.sh --screenshots DIR   # also a picture of every window into DIR
#   tests/win32e2e/run.sh keyboard_only   # only the tests named (full_path,
#                                         # second_instance, keyboard_only)
#
# Needs the Windows build (build/windows, or $VARNOX_WINDOWS_BUILD) and the Linux build's
# simulator and scramble tool ($VARNOX_LINUX_BIN, default build/linux/bin). Exits 77
# (skipped) with a message when something it needs is missing.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
# Everything below runs in the tests' wine environment (prefix, Japanese settings).
[ -n "${VARNOX_WINE_ENV:-}" ] || exec scripts/wine-env.sh tests/win32e2e/run.sh "$@"

win_bin=${VARNOX_WINDOWS_BUILD:-$root/build/windows}/bin
linux_bin=${VARNOX_LINUX_BIN:-$root/build/linux/bin}
shots=""
if [ "${1:-}" = "--screenshots" ]; then
  shots=$(realpath -m "$2")
  mkdir -p "$shots"
  shift 2
fi
tests=("$@")
[ ${#tests[@]} -gt 0 ] || tests=(full_path second_instance keyboard_only)

skip() { echo "SKIPPED: $*"; exit 77; }
[ -f "$win_bin/VxSysWiz.exe" ] || skip "no Windows build in $win_bin (cmake --preset windows && cmake --build --preset windows)"
[ -x "$linux_bin/varnox-basesim" ] || skip "no varnox-basesim in $linux_bin (build the linux preset)"
for tool in wine Xvfb xdotool import python3; do
  command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/install-deps.sh installs it)"
done

work=$(mktemp -d "$root/build/win32e2e.XXXXXX")
pids=()
cleanup() {
  local code=$?
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  if [ -n "${WINEPREFIX:-}" ]; then
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
  fi
  [ $code -eq 0 ] && rm -rf "$work"
  [ $code -ne 0 ] && echo "work directory kept: $work"
  exit $code
}
trap cleanup EXIT

# A failure keeps a picture of the screen in the work directory.
fail() {
  echo "FAIL: $*" >&2
  import -window root "$work/failure.png" 2>/dev/null || true
  exit 1
}
pass() { echo "ok - $*"; }

# ---- display and wine ------------------------------------------------------------------
exec 5>"$work/display"
Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")"

# The prefix the wine unit tests use too (scripts/wine-env.sh, which started this).
# Nothing left of an earlier run (a copy still holding the single-instance mutex).
wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true
python3 tests/win32e2e/winesettings.py "$work/settings.reg"
wine regedit /S "$(winepath -w "$work/settings.reg")" >/dev/null 2>&1
wineserver -w

# ---- program directory and simulator -----------------------------------------------------
prog=$work/prog
mkdir -p "$prog"
cp "$win_bin/VxSysWiz.exe" "$win_bin/QLNSYS.dll" "$win_bin/VxStat.dll" "$prog/"
scrambled=$(printf 'svcpw\n' | "$linux_bin/varnox-scramble" svc)
{
  printf '[VARNOX]\r\nServiceId=%s\r\nServicePassword=%s\r\n' \
    "$(sed -n 's/^ID=//p' <<<"$scrambled")" "$(sed -n 's/^Password=//p' <<<"$scrambled")"
  printf '[eAccess PPPoA]\r\nSysMode=PPPoA\r\nCapsule=VC\r\nUpVCI=32\r\nUpVPI=0\r\n'
  printf '[eAccess PPPoE]\r\nSysMode=PPPoE\r\nCapsule=LLC\r\nUpVCI=32\r\nUpVPI=0\r\n'
} >"$prog/VARNOX.INI"

sim_pid=""
start_sim() {  # start_sim NAME [simulator options...]
  local name=$1
  shift
  rm -f "$work/$name.port"
  "$linux_bin/varnox-basesim" --listen 127.0.0.1:0 --port-file "$work/$name.port" --state "$work/$name.state" \
    --transcript "$work/$name.transcript" --service-account svc:svcpw --restart-seconds 1 "$@" \
    >"$work/$name.sim.log" 2>&1 &
  sim_pid=$!
  pids+=("$sim_pid")
  for _ in $(seq 100); do [ -s "$work/$name.port" ] && break; sleep 0.1; done
  [ -s "$work/$name.port" ] || fail "the simulator did not start"
  export VARNOX_BASE_ADDRESS=127.0.0.1 VARNOX_BASE_PORT=$(cat "$work/$name.port")
}
stop_sim() { kill "$sim_pid" 2>/dev/null || true; wait "$sim_pid" 2>/dev/null || true; }

wizard_pid=""
start_wizard() {  # start_wizard NAME [options...]: exit code into $work/NAME.rc
  local name=$1
  shift
  (
    cd "$prog"
    code=0
    wine VxSysWiz.exe "$@" >"$work/$name.out" 2>&1 || code=$?
    echo $code >"$work/$name.rc"
  ) &
  wizard_pid=$!
}
wait_exit() {  # wait_exit NAME SECONDS: prints the exit code
  for _ in $(seq $(($2 * 10))); do
    [ -s "$work/$1.rc" ] && { cat "$work/$1.rc"; return; }
    sleep 0.1
  done
  fail "$1 did not end within $2 s"
}

# ---- windows ------------------------------------------------------------------------------
title='VARNOXベース基本設定ウィザード'
# A visible window with exactly this title; with a size class, only a page (at least
# 632 wide) or only a smaller window (the busy window, dialogs, message boxes).
find_window() {  # find_window TITLE [page|small]
  local id WIDTH HEIGHT X Y SCREEN WINDOW
  for id in $(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null); do
    WIDTH=""
    # A window may go while it is looked at.
    eval "$(xdotool getwindowgeometry --shell "$id" 2>/dev/null)"
    [ -n "$WIDTH" ] || continue
    case "${2:-any}" in
      page) [ "$WIDTH" -ge 632 ] || continue ;;
      small) [ "$WIDTH" -lt 632 ] || continue ;;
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
geometry() { xdotool getwindowgeometry --shell "$1"; }
# Without a window manager nothing activates a window of another process for us: a
# click on the middle of its title bar does, as a user would.
activate() {
  local X Y WIDTH HEIGHT
  eval "$(geometry "$1")"
  xdotool mousemove $((X + WIDTH / 2)) $((Y + 8))
  sleep 0.3
  xdotool click 1
  sleep 0.5
}
# Moves the mouse to a point of a page's client area (pages: 632 x 423, equal borders).
point_at() {  # point_at WINDOW X Y
  local X Y WIDTH HEIGHT
  eval "$(geometry "$1")"
  local border=$(((WIDTH - 632) / 2))
  xdotool mousemove $((X + border + $2)) $((Y + HEIGHT - border - 423 + $3))
}
click_at() { point_at "$@"; sleep 0.3; xdotool click 1; }
key() { xdotool key --delay 80 "$@"; sleep 0.6; }
type_text() { xdotool type --delay 60 "$1"; sleep 0.3; }
settle() { sleep "${1:-1.5}"; }
shot() {  # shot WINDOW NAME: the window as the user sees it
  [ -n "$shots" ] || return 0
  settle 1
  import -window "$1" "$shots/$2.png"
}
# The controls' places on a page, relative to its client area.
next_x=459 next_y=350  # btnNext: panel at (3, 60), button at (408, 278), 97 x 25

# What reached the base after the last administrator login, in order: a new password,
# the device name, and the internal modem in PPPoE mode with LLC.
sent_to_base() {  # sent_to_base NAME DEVICE_NAME ATM_NAME VCI VPI
  python3 - "$work/$1.transcript" "$2" "$3" "$4" "$5" <<'EOF'
import json, re, sys
transcript, device, atm, vci, vpi = sys.argv[1:]
events = [json.loads(l) for l in open(transcript, encoding="utf-8") if l.strip()]
last = max(i for i, e in enumerate(events) if e.get("login") == "Admin" and e.get("ok"))
lines = [e["line"] for e in events[last + 1:] if "line" in e]
clock = r"time \d{4}/\d\d/\d\d-\d\d:\d\d:\d\d"
want = [re.escape(line) for line in [
    "admin ,********,********", "sys name " + device, "sys mode router", "entry wan 22 connection mode pppoe",
    "sys adsl include", "pppoe hub adsl", "pppoe change adsl", "entry atm 1 name " + atm,
    "entry atm 1 vc llcencap", "entry atm 1 upvci " + vci, "entry atm 1 upvpi " + vpi, "sys adslmode pppoe",
    "save sys", "reboot"]]
want.insert(2, clock)
if len(lines) != len(want) or not all(re.fullmatch(w, l) for w, l in zip(want, lines)):
    print("sent:", *lines, sep="\n  ")
    sys.exit(1)
EOF
}

# ---- test: the whole wizard on a base without a password ------------------------------
test_full_path() {
  start_sim full --reply-delay-ms "${REPLY_DELAY_MS:-0}"
  start_wizard full /debug
  local w
  w=$(wait_window "$title" 60 page)
  settle
  point_at "$w" $next_x $next_y   # the hint bar follows the mouse
  shot "$w" 01-start
  click_at "$w" $next_x $next_y
  if [ -n "$shots" ]; then
    shot "$(wait_window "$title" 20 small)" 02-busy-window
  fi
  w=$(wait_window 'VARNOXベースのセキュリティ設定' 60)
  settle 2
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
  settle
  key alt+s
  shot "$w" 05-mode
  click_at "$w" $next_x $next_y
  w=$(wait_window '内蔵ADSLモデムのパラメータ設定' 20)
  settle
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
  w=$(wait_window 'ベース基本設定ウィザード終了' 120)
  shot "$w" 09-end
  key alt+x
  local code
  code=$(wait_exit full 30)
  stop_sim
  [ "$code" = 0 ] || fail "the wizard ended with $code after the finish button"
  pass "full path: the wizard ends with 0"

  sent_to_base full VxBase-1 'eAccess PPPoE' 32 0 || fail "the commands sent to the base"
  pass "full path: the commands in the transcript"
  for setting in name=VxBase-1 mode=router adsl=include adslmode=pppoe pppoe_hub=adsl pppoe_change=adsl \
    wan22_mode=pppoe 'atm1_name=eAccess PPPoE' atm1_vc=llcencap atm1_upvci=32 atm1_upvpi=0; do
    grep -qxF "$setting" "$work/full.state" || fail "saved state lacks $setting"
  done
  grep -q '^admin_password=.' "$work/full.state" || fail "no administrator password saved"
  pass "full path: the base saved the settings"

  [ -f "$prog/VxSysWiz.log" ] || fail "/debug wrote no VxSysWiz.log"
  grep -aq -- '-------- Report Log Start \[OSType:[0-9]*\] ([0-9/]* [0-9:]*) --------' "$prog/VxSysWiz.log" ||
    fail "VxSysWiz.log has no start line"
  ! grep -aq 'Secret12' "$prog/VxSysWiz.log" || fail "the new password is in the report log"
  pass "/debug: VxSysWiz.log with its start line, no password in it"
}

# ---- test: a second copy, the cancel question, the password prompt --------------------
test_second_instance() {
  rm -f "$prog/VxSysWiz.log"
  start_sim second --admin-password Admin99
  start_wizard first
  local w
  w=$(wait_window "$title" 60 page)
  settle
  start_wizard second
  # The running-instance message; OK ends the second copy with 1.
  local box=""
  for _ in $(seq 300); do
    box=$(find_window "$title" small)
    [ -n "$box" ] && break
    sleep 0.1
  done
  [ -n "$box" ] || fail "the second copy showed no message"
  settle
  shot "$box" 11-message-box
  activate "$box"
  key Return
  local code
  code=$(wait_exit second 30)
  [ "$code" = 1 ] || fail "the second copy ended with $code"
  pass "second copy: message, exit code 1"

  if [ -n "$shots" ]; then
    # Through to the confirmation page of a base that has a password: the prompt.
    activate "$w"
    key Return
    w=$(wait_window 'VARNOXベースのセキュリティ設定' 60)
    settle 2
    key alt+n
    wait_window '接続回線の選択' 20 >/dev/null
    key alt+n
    wait_window 'VARNOXベースの動作モードの選択' 20 >/dev/null
    key alt+n
    w=$(wait_window '設定内容の登録' 20)
    key alt+s
    box=$(wait_window "$title" 20 small)
    activate "$box"
    shot "$box" 10-password-prompt
    key Escape
    settle
  fi

  # The cancel question; Yes ends the wizard with 0 (and without /debug, no log).
  activate "$w"
  key Escape
  box=$(wait_window "$title" 20 small)
  settle
  activate "$box"
  shot "$box" 12-cancel-question
  key Return
  code=$(wait_exit first 30)
  stop_sim
  [ "$code" = 0 ] || fail "the wizard ended with $code after the cancel question"
  [ ! -f "$prog/VxSysWiz.log" ] || fail "a report log without /debug"
  pass "cancel question: Yes ends the wizard with 0, no log without /debug"
}

# ---- test: a whole registration by the keyboard alone ------------------------------------
# Tab, Shift+Tab, Space, the arrows and Enter; no mouse, no accelerator. What reaches the
# base depends on where each page puts the focus when it shows, where Tab goes, a group
# of options being one stop entered at its checked option, and a field selecting its text
# when the focus comes into it (a refused entry is retyped, not added to).
reg_dword() {  # reg_dword KEY NAME: the value as reg prints it (0x...), empty when absent
  wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | awk -v name="$2" '$1 == name { print $3 }'
}
test_keyboard_only() {
  # An earlier run's line (FTTH) and no dial-up: the walk changes both.
  wine reg add 'HKCU\Software\Orvan\VxStat\Values' /v AppInfo3 /t REG_DWORD /d 2 /f >/dev/null 2>&1
  wine reg add 'HKCU\Software\Orvan\KobalWL Utilities' /v Dialup /t REG_DWORD /d 0 /f >/dev/null 2>&1
  start_sim keys
  start_wizard keys
  local w
  w=$(wait_window "$title" 60 page)
  settle
  key Return                       # the start page opens on Next
  w=$(wait_window 'VARNOXベースのセキュリティ設定' 60)
  settle 2
  type_text 'Keys2024'             # the focus is in the password field
  key Tab                          # the device name the base reported, selected
  type_text 'my.base'
  key Return                       # refused: the message, then the name again, selected
  wait_window "$title" 20 small >/dev/null
  settle
  key Return
  type_text 'VxBase-2'
  shot "$w" 21-keys-security
  key Return
  w=$(wait_window '接続回線の選択' 20)
  settle
  key Up Up                        # from the stored FTTH to CATV, then to ADSL
  shot "$w" 22-keys-line
  key Return
  w=$(wait_window 'VARNOXベースの動作モードの選択' 20)
  settle
  key Up                           # from the preselected external modem to the internal one
  key Tab space                    # past the greyed-out external settings: dial-up on
  shot "$w" 23-keys-mode
  key Return
  w=$(wait_window '内蔵ADSLモデムのパラメータ設定' 20)
  settle
  key Tab                          # from the provider list (eAccess PPPoA) to the name
  type_text 'Keyboard-1'
  key Tab Right                    # the method, entered at PPPoA: PPPoE
  key Tab Up                       # the encapsulation, entered at VC: LLC
  key Tab
  type_text '31'
  key Tab
  type_text '8'
  key Return                       # VCI 31 refused: the message, then the VCI again
  wait_window "$title" 20 small >/dev/null
  settle
  key Return
  type_text '35'
  shot "$w" 24-keys-adsl-parameters
  key Return
  w=$(wait_window '設定内容の登録' 20)
  settle
  key Tab Tab Tab Tab              # round the four stops and back to the execute button,
  key shift+Tab shift+Tab shift+Tab shift+Tab
  shot "$w" 25-keys-confirmation
  key Return                       # which the page opened on
  w=$(wait_window 'ベース基本設定ウィザード終了' 120)
  settle
  key Return
  local code
  code=$(wait_exit keys 30)
  stop_sim
  [ "$code" = 0 ] || fail "the wizard ended with $code after the finish button"
  pass "keyboard only: the wizard ends with 0"
  sent_to_base keys VxBase-2 Keyboard-1 35 8 || fail "the commands sent to the base"
  pass "keyboard only: the commands in the transcript"
  [ "$(reg_dword 'HKCU\Software\Orvan\VxStat\Values' AppInfo3)" = 0x0 ] || fail "the line stored is not ADSL"
  [ "$(reg_dword 'HKCU\Software\Orvan\KobalWL Utilities' Dialup)" = 0x1 ] || fail "the dial-up choice stored is not on"
  pass "keyboard only: ADSL and the dial-up choice stored"
}

for name in "${tests[@]}"; do
  "test_$name"
done
echo "all win32 end-to-end tests passed"
