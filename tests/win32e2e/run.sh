#!/usr/bin/env bash
# End-to-end tests of VxSysWiz.exe under wine on a virtual X display: the real program
# against varnox-basesim on 127.0.0.1, driven by real keyboard and mouse input (xdotool).
#
#   tests/win32e2e/run.sh                 # the tests
#   tests/win32e2e/run.sh --screenshots DIR   # also a picture of every window into DIR
#   tests/win32e2e/run.sh --except a11y c_locale  # every test but those named (the test
#                                         # command runs the suite in two halves side by side)
#   tests/win32e2e/run.sh keyboard_only   # only the tests named (full_path,
#                                         # second_instance, keyboard_only, typeahead,
#                                         # retry_typeahead, service_account, japanese_folder,
#                                         # silent_login, a11y, c_locale, c_locale_runner,
#                                         # runner.sh's runner_plan,
#                                         # scale.sh's dpi_192,
#                                         # text_scale, dpi_144, and pages.sh's end_close,
#                                         # busy_above, too_large, refused_password)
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
all_tests=(full_path second_instance keyboard_only typeahead retry_typeahead service_account japanese_folder
  silent_login a11y dpi_192 text_scale c_locale c_locale_runner runner_plan end_close busy_above too_large refused_password)
tests=()
if [ "${1:-}" = "--except" ]; then
  shift
  . scripts/all-but.sh
  all_but tests all_tests test "$@"
else
  tests=("$@")
fi
[ ${#tests[@]} -gt 0 ] || tests=("${all_tests[@]}")

. tests/e2e/lib.sh
for program in VxSysWiz.exe screensize.exe windowclasses.exe; do
  [ -f "$win_bin/$program" ] || skip "no $program in $win_bin (cmake --preset windows && cmake --build --preset windows)"
done
[ -x "$linux_bin/varnox-basesim" ] || skip "no varnox-basesim in $linux_bin (build the linux preset)"
e2e_need_tools wine Xvfb xdotool import python3

e2e_begin win32e2e
# Each case's time: a line as it ends, and all of them again at the end of the run (also
# after a failure: the cases that ran, the failed one last), with the set-up before them.
case_times=()
case_now() { echo "${EPOCHREALTIME//[.,]/}"; }  # microseconds
run_start=$(case_now) case_name="(set-up)" case_start=$run_start
case_seconds() {  # case_seconds [SINCE]: since the case's start, in seconds and tenths
  local tenths=$((($(case_now) - ${1:-$case_start}) / 100000))
  echo "$((tenths / 10)).$((tenths % 10))"
}
case_time() { printf '%-18s %6s s%s' "$case_name" "$(case_seconds)" "${1:-}"; }
case_times_table() {
  [ -z "$case_name" ] || case_times+=("$(case_time '  (failed)')")
  echo "time per case:"
  printf '  %s\n' "${case_times[@]}" "$(printf '%-18s %6s s' all "$(case_seconds "$run_start")")"
}
e2e_at_exit case_times_table
# Wine's programs outlive the shell that started them: its server ends them.
stop_wine() {
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  desktop_ready=""
}
e2e_at_exit stop_wine

# A window program is told the screen by its server's desktop. One that asks before a new
# desktop has learnt the display (a loaded machine) is told what the prefix holds from
# before, a default 1024 x 768 in a prefix made without a display, and so is every later
# program of that server and at times of the next: a page was seen fitted to 1024 x 768
# on the 2048 x 1536 display. So before the wizard's first start after stop_wine, the
# server (one a registry command may have started for a few seconds) is ended, a new one
# that stays until the next stop_wine is started, and a small window program asks first;
# told another size than the display's, it asks again in a new server.
desktop_ready=""
desktop_knows_display() {
  local told display
  display=$(xdotool getdisplaygeometry)
  stop_wine
  wineserver -p </dev/null >/dev/null 2>&1 || true
  told=$(wine "$win_bin/screensize.exe" 2>/dev/null | tr -d '\r') || true
  [ "$told" = "$display" ] && return 0
  echo "  (wine's new desktop told a program of a ${told:-missing} screen on the $display display: a new server)" >&2
  return 1
}
wine_desktop() {
  [ -z "$desktop_ready" ] || return 0
  wait_for 120 "wine's desktop never told the display's size" desktop_knows_display
  desktop_ready=1
}

# ---- display and wine ------------------------------------------------------------------
# Large enough for a page at 200 % (scale.sh). One display for the whole run: wine keeps
# what it learnt of the screen in the prefix, and a program started while it learns a
# new one may still be told the old size.
start_xvfb 2048x1536x24
# The prefix the wine unit tests use too (scripts/wine-env.sh, which started this).
# Nothing left of an earlier run (a copy still holding the single-instance mutex).
stop_wine
# A file's name as the programs see it: wine's drive Z: is the root of the file system
# (winepath would say the same, at the price of starting a wine program).
windows_path() { local path; path=$(realpath -m "$1"); echo "Z:${path//\//\\}"; }
python3 tests/win32e2e/winesettings.py "$work/settings.reg"
wine regedit /S "$(windows_path "$work/settings.reg")" >/dev/null 2>&1
# The desktop regedit started read the settings before they were written: it ends now,
# rather than lingering out, and the first program starts a new one that reads them.
stop_wine

# Wine draws the frames: a page's client area (632 x 423) has equal borders left, right
# and below, and the title bar above.
E2E_FRAMED=1
E2E_KEY_DELAY=80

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

E2E_BASESIM=$linux_bin/varnox-basesim
E2E_SIM_OPTIONS=(--service-account svc:svcpw --restart-seconds 1)
start_wizard() {  # start_wizard NAME [options...]: exit code into $work/NAME.rc
  local name=$1
  shift
  wine_desktop
  start_program -C "$prog" "$name" wine VxSysWiz.exe "$@"
}

# ---- windows ------------------------------------------------------------------------------
title='VARNOXベース基本設定ウィザード'
# Without a window manager nothing activates a window of another process for us: a
# click on its title bar does, as a user's would.
# On a loaded machine a message box was seen to come up drawn active with the X focus
# still on its page, and a click on its title bar changed nothing (wine gives the X
# focus to the window it activates; X refuses it while the window is not yet mapped). A
# window manager would give the clicked window the focus; xdotool does it here.
activate() {  # activate WINDOW
  click_title "$1"
  poll_for 3 keys_reach "$1" && return 0
  window_shown "$1" && xdotool windowfocus "$1" 2>/dev/null &&
    echo "  (window $1 given the X focus: $(e2e_focus_report))" >&2
  wait_focus "$1" 10
}
# The controls' places on a page, relative to its client area.
next_x=459 next_y=350  # btnNext: panel at (3, 60), button at (408, 278), 97 x 25

# What reached the base after the last administrator login, in order: a new password,
# the device name, and the internal modem in PPPoE mode with LLC.
literal() { sed 's/[][\\.^$*+?(){}|]/\\&/g' <<<"$1"; }  # a text as a regular expression
sent_to_base() {  # sent_to_base NAME DEVICE_NAME ATM_NAME VCI VPI
  check_sent "$work/$1.transcript" 'admin ,\*{8},\*{8}' "sys name $(literal "$2")" \
    'time \d{4}/\d\d/\d\d-\d\d:\d\d:\d\d' 'sys mode router' 'entry wan 22 connection mode pppoe' \
    'sys adsl include' 'pppoe hub adsl' 'pppoe change adsl' "entry atm 1 name $(literal "$3")" \
    'entry atm 1 vc llcencap' "entry atm 1 upvci $4" "entry atm 1 upvpi $5" 'sys adslmode pppoe' \
    'save sys' 'reboot'
}

# ---- test: the whole wizard on a base without a password ------------------------------
test_full_path() {
  # The prefix's values as a fresh one has them: no line and no dial-up choice stored by
  # an earlier run (keyboard_only stores both).
  wine reg delete 'HKCU\Software\Orvan\VxStat\Values' /v AppInfo3 /f >/dev/null 2>&1 || true
  wine reg delete 'HKCU\Software\Orvan\KobalWL Utilities' /v Dialup /f >/dev/null 2>&1 || true
  start_sim full --reply-delay-ms "${REPLY_DELAY_MS:-0}"
  # The one registration that waits out the real pauses (the wireless pause, the restart):
  # the other tests shorten them (lib.sh, E2E_TEST_CLOCK).
  wine_desktop
  start_program -C "$prog" full real_time wine VxSysWiz.exe /debug
  local w
  w=$(wait_window "$title" 60 page)
  wait_still "$w" 20
  point_at "$w" $next_x $next_y   # the hint bar follows the mouse
  shot "$w" 01-start
  click_at "$w" $next_x $next_y
  if [ -n "$shots" ]; then
    shot "$(wait_window "$title" 20 small)" 02-busy-window
  fi
  w=$(wait_active 'VARNOXベースのセキュリティ設定' 60)
  type_text 'Secret12'
  key Tab
  type_text 'VxBase-1'
  shot "$w" 03-security
  key Return
  w=$(wait_active '接続回線の選択' 20)
  key alt+a
  shot "$w" 04-line
  key alt+n
  w=$(wait_active 'VARNOXベースの動作モードの選択' 20)
  key alt+s
  shot "$w" 05-mode
  click_at "$w" $next_x $next_y
  w=$(wait_active '内蔵ADSLモデムのパラメータ設定' 20)
  key Down   # the provider list has the focus: the second profile of VARNOX.INI
  shot "$w" 06-adsl-parameters
  key Return
  w=$(wait_active '設定内容の登録' 20)
  shot "$w" 07-confirmation
  key alt+s
  if [ -n "$shots" ]; then
    # Registering: the name is sent, then the wizard waits for the base's wireless side
    # with its list and bar unchanged for a while.
    wait_transcript "$work/full.transcript" 'sys name .*' 30
    wait_still "$w" 10 8
    shot "$w" 08-registering
  fi
  w=$(wait_active 'ベース基本設定ウィザード終了' 120)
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
  local w box code
  w=$(wait_window "$title" 60 page)
  wait_still "$w" 20
  start_wizard second
  # The running-instance message; OK ends the second copy with 1.
  box=$(wait_window "$title" 30 small)
  shot "$box" 11-message-box
  activate "$box"
  key Return
  code=$(wait_exit second 30)
  [ "$code" = 1 ] || fail "the second copy ended with $code"
  pass "second copy: message, exit code 1"

  if [ -n "$shots" ]; then
    # Through to the confirmation page of a base that has a password: the prompt.
    activate "$w"
    key Return
    wait_active 'VARNOXベースのセキュリティ設定' 60 >/dev/null
    key alt+n
    wait_active '接続回線の選択' 20 >/dev/null
    key alt+n
    wait_active 'VARNOXベースの動作モードの選択' 20 >/dev/null
    key alt+n
    w=$(wait_active '設定内容の登録' 20)
    key alt+s
    box=$(wait_window "$title" 20 small)
    activate "$box"
    shot "$box" 10-password-prompt
    key Escape
    wait_gone "$box" 10
  fi

  # The cancel question; Yes ends the wizard with 0 (and without /debug, no log).
  activate "$w"
  key Escape
  box=$(wait_window "$title" 20 small)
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
# A refusal's message box: Enter closes it, and the page has the keys again.
dismiss_message() {  # dismiss_message PAGE
  local box
  box=$(wait_active "$title" 20 small)
  key Return
  wait_gone "$box" 10
  wait_focus "$1" 10
}
test_keyboard_only() {
  # An earlier run's line (FTTH) and no dial-up: the walk changes both.
  wine reg add 'HKCU\Software\Orvan\VxStat\Values' /v AppInfo3 /t REG_DWORD /d 2 /f >/dev/null 2>&1
  wine reg add 'HKCU\Software\Orvan\KobalWL Utilities' /v Dialup /t REG_DWORD /d 0 /f >/dev/null 2>&1
  start_sim keys
  start_wizard keys
  local w
  wait_active "$title" 60 page >/dev/null
  key Return                       # the start page opens on Next
  w=$(wait_active 'VARNOXベースのセキュリティ設定' 60)
  type_text 'Keys2024'             # the focus is in the password field
  key Tab                          # the device name the base reported, selected
  type_text 'my.base'
  key Return                       # refused: the message, then the name again, selected
  dismiss_message "$w"
  type_text 'VxBase-2'
  shot "$w" 21-keys-security
  key Return
  w=$(wait_active '接続回線の選択' 20)
  key Up Up                        # from the stored FTTH to CATV, then to ADSL
  shot "$w" 22-keys-line
  key Return
  w=$(wait_active 'VARNOXベースの動作モードの選択' 20)
  key Up                           # from the preselected external modem to the internal one
  key Tab space                    # past the greyed-out external settings: dial-up on
  shot "$w" 23-keys-mode
  key Return
  w=$(wait_active '内蔵ADSLモデムのパラメータ設定' 20)
  key Tab                          # from the provider list (eAccess PPPoA) to the name
  type_text 'Keyboard-1'
  key Tab Right                    # the method, entered at PPPoA: PPPoE
  key Tab Up                       # the encapsulation, entered at VC: LLC
  key Tab
  type_text '31'
  key Tab
  type_text '8'
  key Return                       # VCI 31 refused: the message, then the VCI again
  dismiss_message "$w"
  type_text '35'
  shot "$w" 24-keys-adsl-parameters
  key Return
  w=$(wait_active '設定内容の登録' 20)
  key Tab Tab Tab Tab              # round the four stops and back to the execute button,
  key shift+Tab shift+Tab shift+Tab shift+Tab
  shot "$w" 25-keys-confirmation
  key Return                       # which the page opened on
  wait_active 'ベース基本設定ウィザード終了' 120 >/dev/null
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

# ---- tests: input made while a slow base is asked reaches nothing --------------------------
# An impatient user types a password and a name, tabs, clicks Next and presses Enter while
# the busy window is up. Each of these reaching the security page brings up a message there
# (a blank in the password or the name, no password), so the patient user's password and
# Enter afterwards lead to the line page only when none of it did.
security='VARNOXベースのセキュリティ設定'
logins() {  # logins TRANSCRIPT: the accounts the base saw logging in, on one line
  [ -s "$1" ] || return 0
  python3 -c '
import json, sys
events = []
for line in open(sys.argv[1], encoding="utf-8"):
    try:
        events.append(json.loads(line))
    except ValueError:  # the last line while it is being written
        pass
print(*(e["login"] for e in events if "login" in e))' "$1"
}
e2e_logged_in() { logins "$1" | grep -qw "$2"; }
e2e_no_small_window() { [ -z "$(small_window)" ]; }
wait_transcript_login() {  # wait_transcript_login TRANSCRIPT ACCOUNT SECONDS
  wait_for "$3" "the base saw no login of $2" e2e_logged_in "$1" "$2"
}
small_window() { find_window "$title" small; }  # the busy window or a message, if one is up
# The Win32 class of the window wine shows as X window XID ("#32770": a message box).
window_class() {  # window_class XID
  wine "$win_bin/windowclasses.exe" 2>/dev/null | tr -d '\r' | awk -v id="$1" '$1 == id { print $2 }'
}
# A message box: a small window of the wizard that has the keys and is a message box by
# its class. The busy window is small, has the same title and takes the keys too: seen
# just before the connection message, it was taken for the message box, and was gone
# when it was looked for again.
focused_message() {
  local id WIDTH HEIGHT X Y SCREEN WINDOW
  for id in $(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null); do
    WIDTH=""
    eval "$(xdotool getwindowgeometry --shell "$id" 2>/dev/null)"
    [ -n "$WIDTH" ] && [ "$WIDTH" -lt "$E2E_PAGE_WIDTH" ] && keys_reach "$id" &&
      [ "$(window_class "$id")" = '#32770' ] && { echo "$id"; return 0; }
  done
  return 0
}
# The window found is the one printed, not looked for again.
e2e_message_up() {
  message_found=$(focused_message)
  [ -n "$message_found" ]
}
wait_message() {  # wait_message SECONDS: prints the message box once it has the keys
  local message_found=""
  wait_for "$1" "no message box with the keys" e2e_message_up
  echo "$message_found"
}
type_ahead() {  # type_ahead PAGE: while the busy window is up, into whatever has the keys
  local busy
  busy=$(wait_window "$title" 20 small)
  type_text 'ab cd'
  key Tab
  type_text '12 34'
  for _ in 1 2 3; do click_at "$1" $next_x $next_y; done
  key Return
  window_shown "$busy" || fail "the base answered before the type-ahead was done: nothing was tested"
  wait_gone "$busy" 60
}
patient_password() {  # patient_password NAME: on the security page, once it has the keys
  local w
  w=$(wait_active "$security" 20 page)
  wait_still "$w" 10
  type_text 'Secret12'
  key Return
  poll_for 20 e2e_window_found '接続回線の選択' ||
    fail "$1: no line page after the patient password$([ -z "$(small_window)" ] ||
      echo ': a message came up, the type-ahead reached the security page')"
  [ -z "$(small_window)" ] || fail "$1: a message came up on the line page"
}
# The start page, drawn and active. Wine may map a new window twice as it shows it: the
# window found once may be gone by the next look, and is looked for again.
start_page() {
  local w=""
  for _ in 1 2 3 4 5; do
    w=$(wait_window "$title" 60 page)
    rm -f "$work/still.last"
    e2e_still_runs=0
    [ -n "$w" ] && poll_for 20 e2e_still "$w" 2 && break
    w=""
  done
  [ -n "$w" ] || fail "the start page did not settle"
  activate "$w"
  echo "$w"
}
# The cancel question answered with Yes: the wizard ends with 0.
cancel_with_yes() {  # cancel_with_yes NAME PAGE
  local box code
  activate "$2"
  key Escape
  poll_for 20 e2e_window_found "$title" small ||
    fail "$1: no cancel question$([ ! -f "$work/$1.rc" ] || echo ": the wizard had ended with $(cat "$work/$1.rc")")"
  box=$(find_window "$title" small)
  activate "$box"
  key Return
  code=$(wait_exit "$1" 30)
  [ "$code" = 0 ] || fail "$1: the wizard ended with $code after Yes on the cancel question"
}

test_typeahead() {
  # Every reply 1.5 s late: the probe takes several seconds.
  start_sim typeahead --reply-delay-ms 1500
  start_wizard typeahead
  local w box
  w=$(start_page)
  key Return   # the start page's Next: the probe begins
  type_ahead "$w"
  patient_password typeahead
  [ "$(logins "$work/typeahead.transcript")" = 'svc Admin' ] ||
    fail "the base saw logins other than the probe's: $(logins "$work/typeahead.transcript")"
  pass "typed ahead during a slow probe: the security page untouched, the base saw only the probe"

  # Escape on the cancel question answers no: the wizard goes on, and asks again.
  w=$(wait_active '接続回線の選択' 20)
  key Escape
  box=$(wait_window "$title" 20 small)
  activate "$box"
  key Escape
  poll_for 2 e2e_window_gone "$box" || key n   # wine may keep Escape from a Yes/No box
  wait_gone "$box" 10
  poll_for 10 keys_reach "$w" || fail "Escape on the cancel question: $([ -f "$work/typeahead.rc" ] &&
    echo "the wizard ended with $(cat "$work/typeahead.rc")" || echo "the line page did not get the keys back")"
  cancel_with_yes typeahead "$w"
  stop_sim
  pass "cancel question: Escape keeps the wizard, only Yes ends it"
}

test_retry_typeahead() {
  # No base at first: a simulator gives a free port and goes, the probe is refused there.
  start_sim retry-port
  local port=$VARNOX_BASE_PORT w box
  stop_sim
  start_wizard retry
  w=$(start_page)
  key Return
  box=$(wait_message 60)   # the connection message
  wait_still "$box" 10
  key Return
  wait_gone "$box" 10
  w=$(wait_active "$security" 20 page)   # with Retry as its button
  # The base is back, slow: the retry's probe takes several seconds.
  start_sim retry --reply-delay-ms 1500 --listen "127.0.0.1:$port"
  key Return
  type_ahead "$w"
  patient_password retry
  [ "$(logins "$work/retry.transcript")" = 'svc Admin' ] ||
    fail "the base saw logins other than the retry's probe: $(logins "$work/retry.transcript")"
  cancel_with_yes retry "$(wait_window '接続回線の選択' 10 page)"
  stop_sim
  pass "typed ahead during a slow retry: the security page untouched, the base saw only the probe"
}

# ---- test: an installation without its service account -----------------------------------
# As the packages ship VARNOX.INI: the keys without values. The message names the file and
# no login is tried; Retry after the file was mended reads it again.
test_service_account() {
  # Where the installer puts the program, so that the message names the file a user has.
  local install="$WINEPREFIX/drive_c/Program Files/VARNOX" w box
  local bare=$install/VxSysWiz
  rm -rf "$install"
  mkdir -p "$bare"
  e2e_at_exit "rm -rf '$install'"
  cp "$prog/VxSysWiz.exe" "$prog/QLNSYS.dll" "$prog/VxStat.dll" "$bare/"
  printf '[VARNOX]\r\nServiceId=\r\nServicePassword=\r\n' >"$bare/VARNOX.INI"
  start_sim account
  wine_desktop
  start_program -C "$bare" account wine VxSysWiz.exe
  w=$(start_page)
  key Return
  box=$(wait_message 20)   # the message, over the start page
  shot "$box" 14-service-account
  key Return
  wait_gone "$box" 10
  w=$(wait_active "$security" 20 page)
  [ -z "$(logins "$work/account.transcript")" ] || fail "a login was tried without a service account"
  pass "no service account: the message came up, no login was tried"
  cp "$prog/VARNOX.INI" "$bare/VARNOX.INI"
  key Return   # Retry, the page's button
  wait_transcript_login "$work/account.transcript" Admin 30
  wait_for 20 "a message came up after the file was mended" e2e_no_small_window
  [ "$(logins "$work/account.transcript")" = 'svc Admin' ] ||
    fail "the retry did not log in with the mended account: $(logins "$work/account.transcript")"
  cancel_with_yes account "$w"
  stop_sim
  pass "Retry after the file was mended: the probe logs in"
}

# ---- test: Yes while the probe's login waits for a base that never answers it ----------------
# The device library's login waits 10 s for a prompt that never comes. Yes on the cancel
# question meanwhile (the busy window's close request, Enter on the question): the windows
# go at once, the process ends, and a second start straight after opens the wizard
# instead of being told that it is running.
e2e_wizard_gone() { [ -f "$work/$1.rc" ]; }
test_silent_login() {
  start_sim silent --fault login=silent
  start_wizard silent
  local code
  start_page >/dev/null
  yes_during_busy "$security"   # Return: the start page's Next, the probe's login begins
  pass "silent login: the windows gone $yes_gone_ms ms after Yes"
  start_wizard silent2
  poll_for 1 e2e_wizard_gone silent || fail "silent login: the wizard still ran a second after its windows went"
  code=$(cat "$work/silent.rc")
  [ "$code" = 0 ] || fail "silent login: the wizard ended with $code after Yes"
  poll_for 30 e2e_window_found "$title" page ||
    fail "silent login: a second start found no start page ($(cat "$work/silent2.out" 2>/dev/null))"
  [ ! -f "$work/silent2.rc" ] || fail "silent login: the second start ended with $(cat "$work/silent2.rc")"
  pass "silent login: the first wizard ended with 0 as its windows went, a second start then opens the wizard"
  cancel_with_yes silent2 "$(start_page)"
  stop_sim
}

# ---- test: the program unpacked into a folder named in Japanese -----------------------------
# The ZIP's files in C:\ツール\設定ウィザード\ with VARNOX.INI filled in: the profile file, the
# two libraries and the device library's QLNSYS.INI, and both report logs of /debug are all
# reached through that folder. The simulator's port is only in that QLNSYS.INI (its address
# stays in the environment: a library that missed the file would try port 23 of 127.0.0.1).
test_japanese_folder() {
  local top="$WINEPREFIX/drive_c/ツール" w code
  local folder=$top/設定ウィザード
  rm -rf "$top"
  mkdir -p "$folder"
  e2e_at_exit "rm -rf '$top'"
  cp "$prog/VxSysWiz.exe" "$prog/QLNSYS.dll" "$prog/VxStat.dll" "$prog/VARNOX.INI" "$folder/"
  start_sim japanese
  printf '[Base]\r\nAddress=127.0.0.1\r\nPort=%s\r\n' "$VARNOX_BASE_PORT" >"$folder/QLNSYS.INI"
  wine_desktop
  start_program -C "$folder" japanese env -u VARNOX_BASE_PORT wine VxSysWiz.exe /debug
  w=$(start_page)
  key Return
  wait_transcript_login "$work/japanese.transcript" Admin 60
  w=$(wait_active "$security" 30 page)
  wait_still "$w" 10
  [ "$(logins "$work/japanese.transcript")" = 'svc Admin' ] ||
    fail "the probe did not log in with the folder's service account: $(logins "$work/japanese.transcript")"
  [ -z "$(small_window)" ] || fail "a message came up over the security page"
  pass "Japanese folder: the security page after the probe's login with the account of its VARNOX.INI"
  type_text 'Secret12'
  key Tab
  type_text 'VxBase-3'
  key Return
  wait_active '接続回線の選択' 20 >/dev/null
  key alt+a
  key alt+n
  w=$(wait_active 'VARNOXベースの動作モードの選択' 20)
  key alt+s
  click_at "$w" $next_x $next_y
  wait_active '内蔵ADSLモデムのパラメータ設定' 20 >/dev/null
  key Down   # the second profile of the folder's VARNOX.INI
  key Return
  wait_active '設定内容の登録' 20 >/dev/null
  key alt+s
  wait_active 'ベース基本設定ウィザード終了' 120 >/dev/null
  key alt+x
  code=$(wait_exit japanese 30)
  stop_sim
  [ "$code" = 0 ] || fail "the wizard ended with $code after the finish button"
  sent_to_base japanese VxBase-3 'eAccess PPPoE' 32 0 || fail "the commands sent to the base"
  pass "Japanese folder: the registration reached the base"
  grep -aq -- '-------- Report Log Start' "$folder/VxSysWiz.log" 2>/dev/null ||
    fail "no VxSysWiz.log with its start line in the folder"
  [ -s "$folder/QLNSYS.LOG" ] || fail "the device library wrote no QLNSYS.LOG beside itself"
  pass "Japanese folder: /debug's VxSysWiz.log and QLNSYS.LOG in the folder"
}

. tests/win32e2e/a11y.sh  # test_a11y: what a screen reader reads on every page
. tests/win32e2e/runner.sh  # test_runner_plan: vxsyswiz-cli.exe plans and applies
. tests/win32e2e/clocale.sh  # test_c_locale, test_c_locale_runner: the wizard and the runner on a system set to another language
. tests/win32e2e/scale.sh  # the cases at other scales (dpi_192, text_scale)
. tests/win32e2e/pages.sh  # end_close, busy_above, too_large, refused_password

case_times+=("$(case_time)")
for name in "${tests[@]}"; do
  declare -F "test_$name" >/dev/null || { echo "no test $name" >&2; exit 2; }
  case_name=$name case_start=$(case_now)
  "test_$name"
  case_times+=("$(case_time)")
  echo "time: ${case_times[-1]}"
done
case_name=""
echo "all win32 end-to-end tests passed"
