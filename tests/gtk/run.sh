#!/usr/bin/env bash
# End-to-end tests of vxsyswiz, the wizard on the Linux desktop: the real program on a
# virtual X display against varnox-basesim on 127.0.0.1, driven by real keyboard and mouse
# input (xdotool) and checked against the simulator's transcript.
#
#   tests/gtk/run.sh                        # every test
#   tests/gtk/run.sh full_path cancel       # the tests named (full_path, cancel, password, end_close,
#                                           # scale, too_large, a11y, a11y_late, orca)
#   tests/gtk/run.sh --except a11y orca     # every test but those named (the test command
#                                           # runs the suite in two halves side by side)
#   tests/gtk/run.sh --screenshots DIR      # also a picture of every window into DIR
#
# The a11y test's walks: A11Y_RUNS (default "full password"; a walk named twice runs twice),
# each given A11Y_WALK_LIMIT seconds (default 240).
#
# Needs the linux build ($VARNOX_LINUX_BIN, default build/linux/bin). Exits 77 (skipped)
# with a message when something it needs is missing.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD

bin=${VARNOX_LINUX_BIN:-$root/build/linux/bin}
shots=""
tests=()
except=0
while [ $# -gt 0 ]; do
  case "$1" in
    --screenshots) shots=$(realpath -m "$2"); mkdir -p "$shots"; shift 2 ;;
    --except) except=1; shift ;;
    *) tests+=("$1"); shift ;;
  esac
done
all_tests=(full_path cancel password end_close scale too_large a11y a11y_late orca)
. scripts/all-but.sh
[ $except = 0 ] || all_but tests all_tests test ${tests[@]+"${tests[@]}"}
[ ${#tests[@]} -gt 0 ] || tests=("${all_tests[@]}")

. tests/e2e/lib.sh
for program in vxsyswiz varnox-basesim varnox-scramble libqlnsys.so libvxstat.so; do
  [ -e "$bin/$program" ] || skip "no $program in $bin (build the linux preset)"
done
e2e_need_tools Xvfb xdotool import python3

e2e_begin gtke2e
e2e_show_on_failure "$work/*.out"
start_xvfb
# No desktop session: nothing of the user's own desktop settings or accessibility bus. The
# caret does not blink, so that a picture of a field with the focus shows it.
export NO_AT_BRIDGE=1 GTK_THEME=Adwaita XDG_CONFIG_HOME="$work/xdg"
mkdir -p "$XDG_CONFIG_HOME/gtk-3.0"
printf '[Settings]\ngtk-cursor-blink=false\n' >"$XDG_CONFIG_HOME/gtk-3.0/settings.ini"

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

E2E_BASESIM=$bin/varnox-basesim
E2E_SIM_OPTIONS=(--service-account svc:svcpw --restart-seconds 1)
start_base() {  # start_base NAME [simulator options...]
  start_sim "$@"
  # Each test its own per-user values (and single-instance lock).
  export VARNOX_CONFIG_DIR="$work/$1.config"
}
start_wizard() {  # start_wizard NAME [options...]: exit code into $work/NAME.rc
  local name=$1
  shift
  start_program "$name" "$bin/vxsyswiz" --program-dir "$prog" "$@"
}

# ---- windows ----------------------------------------------------------------------------------
title='VARNOXベース基本設定ウィザード'
prompt_width=349  # the password prompt's client width
prompt="=$prompt_width"
refused_note='8 146 158 28'  # where the prompt says that the base refused the password
# The controls' places on a page, relative to its client area (no window manager: the
# window is its client area).
next_x=459 next_y=350    # btnNext: panel at (3, 60), button at (408, 278), 97 x 25
cancel_x=571 cancel_y=350

# ---- test: the whole wizard on a base without a password --------------------------------
test_full_path() {
  start_base full --reply-delay-ms "${REPLY_DELAY_MS:-0}"
  # The one registration that waits out the real pauses (the wireless pause, the restart):
  # the other tests shorten them (lib.sh, E2E_TEST_CLOCK).
  start_program full real_time "$bin/vxsyswiz" --program-dir "$prog" /debug
  local w
  w=$(wait_window "$title" 30 page)
  wait_still "$w" 10
  point_at "$w" $next_x $next_y   # the hint bar follows the mouse
  shot "$w" 01-start
  click_at "$w" $next_x $next_y
  if [ -n "$shots" ]; then
    shot "$(wait_window "$title" 20 small)" 02-busy-window
  fi
  w=$(wait_active 'VARNOXベースのセキュリティ設定' 30)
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
    wait_transcript "$work/full.transcript" 'sys name .*' 20
    wait_still "$w" 10 8
    shot "$w" 08-registering
  fi
  w=$(wait_active 'ベース基本設定ウィザード終了' 60)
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
  start_base cancel --reply-delay-ms 400
  start_wizard cancel
  local w box code
  w=$(wait_active "$title" 30 page)
  # A second copy: its message, exit code 1, and the running copy comes to the front.
  start_wizard second
  box=$(wait_active "$title" 20 small)
  shot "$box" 11-message-box
  key Return
  code=$(wait_exit second 10)
  [ "$code" = 1 ] || fail "the second copy ended with $code"
  wait_for 10 "the running copy's page did not come to the front" focused_on "$w"
  pass "second copy: message, exit code 1, the running copy in front"

  # While the probe talks to the base, a click on the page's Cancel and Escape do nothing:
  # once the probe is over and the next page shows, no cancel question is there.
  click_at "$w" $next_x $next_y
  local busy
  busy=$(wait_window "$title" 10 any "$w")
  click_at "$w" $cancel_x $cancel_y
  key Escape
  window_shown "$busy" || fail "the probe was over before the held input was sent (make the replies slower)"
  w=$(wait_active 'VARNOXベースのセキュリティ設定' 30)
  wait_still "$w" 10
  for id in $(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null); do
    [ "$id" = "$w" ] || [ "$id" = "$busy" ] || fail "a window came up for input held during the probe"
  done
  pass "held input: a click and a key on the page during the probe do nothing"

  # Escape: the cancel question; No keeps the wizard.
  key Escape
  box=$(wait_active "$title" 10 small)
  shot "$box" 12-cancel-question
  key n
  wait_gone "$box" 5
  [ -n "$(find_window 'VARNOXベースのセキュリティ設定')" ] || fail "No to the cancel question closed the page"
  pass "cancel question: No keeps the page"
  # The window manager's close: the same question; Yes (Enter) ends the wizard with 0.
  python3 tests/e2e/wmclose.py "$w"
  wait_active "$title" 10 small >/dev/null
  key Return
  code=$(wait_exit cancel 20)
  stop_sim
  [ "$code" = 0 ] || fail "the wizard ended with $code after the cancel question"
  [ ! -f "$prog/VxSysWiz.log" ] || fail "a report log without /debug"
  pass "window manager's close: the cancel question, Yes ends the wizard with 0"
}

# to_registration [KEY...]: from the start page through the probe, the security, line (KEY
# there, a line's accelerator) and mode pages by their Next, and 実行 on the confirmation page.
to_registration() {
  wait_active "$title" 30 page >/dev/null
  key Return
  wait_active 'VARNOXベースのセキュリティ設定' 30 >/dev/null
  key alt+n
  wait_active '接続回線の選択' 20 >/dev/null
  [ $# -eq 0 ] || key "$@"
  key alt+n
  wait_active 'VARNOXベースの動作モードの選択' 20 >/dev/null
  key alt+n
  wait_active '設定内容の登録' 20 >/dev/null
  key alt+s
}

# ---- test: the password prompt, a refused password, a registration failure --------------------
test_password() {
  start_base password --admin-password Admin99 --fault 'sys mode=error'
  start_wizard password
  local w box code message
  to_registration
  box=$(wait_active "$title" 20 "$prompt")
  # A character the base cannot take: the prompt's own message over it.
  type_text 'bad pw!'
  shot "$box" 10-password-prompt
  key Return
  message=$(wait_active "$title" 5 small "$box")
  key Return
  wait_gone "$message" 5
  # A wrong password: the base refuses it and the prompt asks again, saying so beside its
  # buttons (where the first asking shows nothing).
  wait_focus "$box" 5
  [ "$(ink_at "$box" $prompt_width 178 $refused_note)" = 0 ] || fail "the first prompt already shows a note"
  type_text 'Wrong99'
  key Return
  wait_gone "$box" 10
  box=$(wait_active "$title" 20 "$prompt")
  [ "$(ink_at "$box" $prompt_width 178 $refused_note)" -gt 20 ] ||
    fail "the prompt asks again without a word that the base refused the password"
  shot "$box" 15-password-refused
  type_text 'Admin99'
  key Return
  # The mode command fails: the failure's message, then the confirmation page again.
  wait_gone "$box" 10
  message=$(wait_active "$title" 20 small)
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
  pass "password prompt: a bad character's message, a refused password asked again with a note, the right one logs in"
  pass "registration failure: its message, nothing saved"
  # The page is usable again: Escape asks, Yes ends.
  w=$(find_window '設定内容の登録' page)
  [ -n "$w" ] || fail "the confirmation page is gone after the failure"
  wait_focus "$w" 5
  key Escape
  wait_active "$title" 10 small >/dev/null
  key Return
  code=$(wait_exit password 20)
  stop_sim
  [ "$code" = 0 ] || fail "the wizard ended with $code"
  pass "after the failure: Cancel asks and Yes ends the wizard with 0"
}

# ---- test: closing the end page -------------------------------------------------------------
# On the end page the base has saved: the window manager's close finishes the run as the
# finish button does (no question), and the status library has the finish and the line.
test_end_close() {
  start_base endclose --admin-password Admin99
  start_wizard endclose
  local w box code values=$work/endclose.config/registry
  to_registration alt+c   # CATV: line type 1
  box=$(wait_active "$title" 20 "$prompt")
  type_text 'Admin99'
  key Return
  w=$(wait_active 'ベース基本設定ウィザード終了' 60)
  python3 tests/e2e/wmclose.py "$w"
  poll_for 20 test -f "$work/endclose.rc" ||
    fail "closing the end page did not end the wizard$([ -z "$(find_window "$title" small)" ] || echo ': a question came up')"
  code=$(cat "$work/endclose.rc")
  stop_sim
  [ "$code" = 0 ] || fail "the wizard ended with $code after the end page was closed"
  grep -qx '"Progress3"=dword:0000ffff' "$values" || fail "no finish (progress 65535) stored: $(cat "$values" 2>/dev/null)"
  grep -qx '"AppInfo3"=dword:00000001' "$values" || fail "the line type (CATV) was not stored: $(cat "$values" 2>/dev/null)"
  pass "end page closed: no question, the finish and the line type stored, exit 0"
}

# ---- test: the desktop's text size ----------------------------------------------------------
# At text scale 1.5 (GDK_DPI_SCALE) every window grows by half and sits where it sits at
# scale 1: the page and the windows placed on the screen centred on it, the message boxes
# centred on the window they belong to, the next page where the user moved the last one.
scaled() { echo $(((3 * $1 + 1) / 2)); }  # scaled PIXELS: PIXELS x 1.5, rounded half up
# placed WINDOW WHAT AROUND: the window's middle is AROUND's (a window, or "screen"), to
# two pixels.
placed() {
  local X Y WIDTH HEIGHT SCREEN WINDOW x y w h dx dy
  eval "$(geometry "$1")"
  x=$X y=$Y w=$WIDTH h=$HEIGHT
  if [ "$3" = screen ]; then
    X=0 Y=0
    read -r WIDTH HEIGHT < <(xdotool getdisplaygeometry)
  else
    eval "$(geometry "$3")"
  fi
  dx=$((2 * x + w - 2 * X - WIDTH)) dy=$((2 * y + h - 2 * Y - HEIGHT))
  [ ${dx#-} -le 4 ] && [ ${dy#-} -le 4 ] ||
    fail "$2: ${w}x$h at ($x, $y) is not centred on the $3 (${WIDTH}x$HEIGHT at ($X, $Y))"
}
# grown WINDOW WHAT WIDTH [HEIGHT]: the window is that size (pixels at scale 1) grown.
grown() {
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(geometry "$1")"
  [ "$WIDTH" = "$(scaled "$3")" ] && { [ $# -lt 4 ] || [ "$HEIGHT" = "$(scaled "$4")" ]; } ||
    fail "$2: ${WIDTH}x$HEIGHT, not ${3}x${4:-any} grown by half"
}
at_place() {  # at_place WINDOW X Y: the window's top left corner is there, to a pixel
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(geometry "$1")"
  [ $((X - $2)) -ge -1 ] && [ $((X - $2)) -le 1 ] && [ $((Y - $3)) -ge -1 ] && [ $((Y - $3)) -le 1 ]
}

test_scale() {
  start_base scale --admin-password Admin99 --reply-delay-ms 300
  start_program scale env GDK_DPI_SCALE=1.5 "$bin/vxsyswiz" --program-dir "$prog"
  local w box busy prompt message code
  w=$(wait_active "$title" 30 page)
  shot "$w" 31-text-scale-1.5-start
  grown "$w" "the start page" "$E2E_PAGE_WIDTH" "$E2E_PAGE_HEIGHT"
  placed "$w" "the start page" screen
  key Escape
  box=$(wait_active "$title" 10 any "$w")
  placed "$box" "the cancel question" "$w"
  key n
  wait_gone "$box" 5
  # The user moves the page (wholly on the screen): the next pages come up where it was left.
  xdotool windowmove "$w" 40 50
  wait_for 5 "the start page did not move" at_place "$w" 40 50
  key Return
  busy=$(wait_window "$title" 10 any "$w")
  placed "$busy" "the busy window" screen
  w=$(wait_active 'VARNOXベースのセキュリティ設定' 30 page)
  at_place "$w" 40 50 || fail "the security page is not where the start page was moved to: $(geometry "$w" | tr '\n' ' ')"
  key alt+n
  wait_active '接続回線の選択' 20 page >/dev/null
  key alt+n
  wait_active 'VARNOXベースの動作モードの選択' 20 page >/dev/null
  key alt+n
  w=$(wait_active '設定内容の登録' 20 page)
  at_place "$w" 40 50 || fail "the confirmation page is not where the start page was moved to"
  grown "$w" "the confirmation page" "$E2E_PAGE_WIDTH" "$E2E_PAGE_HEIGHT"
  key alt+s
  prompt=$(wait_active "$title" 20 small)
  grown "$prompt" "the password prompt" $prompt_width
  placed "$prompt" "the password prompt" screen
  type_text 'bad pw!'
  key Return
  message=$(wait_active "$title" 5 any "$prompt")
  placed "$message" "the message over the password prompt" "$prompt"
  key Return
  wait_gone "$message" 5
  wait_focus "$prompt" 5
  key Escape
  wait_gone "$prompt" 10
  wait_focus "$w" 5
  key Escape
  wait_active "$title" 10 any >/dev/null
  key Return
  code=$(wait_exit scale 20)
  stop_sim
  [ "$code" = 0 ] || fail "the wizard ended with $code"
  pass "text scale 1.5: pages, busy window, prompt and message boxes grown and centred; a moved page's place kept"
}

# ---- test: a page larger than the screen ----------------------------------------------------------
# At text scale 2 the page (1264 x 846) would not fit the 1024 x 768 screen: it is drawn
# smaller, whole on the screen, as are the busy window and the cancel question's page.
test_too_large() {
  start_base large --reply-delay-ms 300
  start_program large env GDK_DPI_SCALE=2 "$bin/vxsyswiz" --program-dir "$prog"
  local w busy box code saved_width=$E2E_PAGE_WIDTH
  # Wider than the busy window at start-up (636 pixels at this scale), narrower than a
  # page drawn small enough to fit.
  E2E_PAGE_WIDTH=700
  w=$(wait_window "$title" 30 page)
  wait_placed "$w"
  inside_screen "$w" || fail "the start page at text scale 2 is $(window_rect "$w"), not on the screen"
  shot "$w" 34-text-scale-2-start
  wait_focus "$w" 10
  key Return
  busy=$(wait_window "$title" 10 any "$w")
  wait_placed "$busy"
  inside_screen "$busy" || fail "the busy window is $(window_rect "$busy"), not on the screen"
  w=$(wait_active 'VARNOXベースのセキュリティ設定' 30 page)
  wait_placed "$w"
  inside_screen "$w" || fail "the security page is $(window_rect "$w"), not on the screen"
  key Escape
  box=$(wait_active "$title" 10 any "$w")
  key Return
  code=$(wait_exit large 20)
  stop_sim
  E2E_PAGE_WIDTH=$saved_width
  [ "$code" = 0 ] || fail "the wizard ended with $code"
  pass "text scale 2 on a smaller screen: the pages and the busy window whole on the screen"
}

# ---- test: the accessibility walk (a11ywalk.py), each run on an accessibility bus of its own --
test_a11y() {
  if ! { [ -x /usr/libexec/at-spi-bus-launcher ] && command -v dbus-run-session >/dev/null &&
         /usr/bin/python3 -c 'import pyatspi' 2>/dev/null; }; then
    echo "SKIPPED: the accessibility walk needs python3-pyatspi, at-spi2-core and dbus-x11"
    return
  fi
  local run rc
  for run in ${A11Y_RUNS:-full password}; do
    # The full run: a slow base, two of whose state queries keep the busy window up (some
    # 12 s) long enough to be read through a question at a time (1.3-4 s; 10 s or more
    # when the wizard answered too slowly).
    if [ $run = full ]; then
      start_sim a11y-$run --reply-delay-ms 1000 --fault 'show status device=delay:4000' --fault 'show pppoe hub=delay:4000'
    else start_sim a11y-$run --admin-password Admin99; fi
    rc=0
    (cd "$work" && timeout -k 5 "${A11Y_WALK_LIMIT:-240}" dbus-run-session -- /usr/bin/python3 "$root/tests/gtk/a11ywalk.py" \
      $run -- "$bin/vxsyswiz" --program-dir "$prog" >"$work/a11y-$run.out" 2>&1) || rc=$?
    stop_sim
    if [ $rc -ne 0 ]; then
      [ $rc -ne 124 ] && [ $rc -ne 137 ] || echo "  the accessibility walk ($run) did not end within ${A11Y_WALK_LIMIT:-240} s:"
      sed 's/^/    /' "$work/a11y-$run.out" | tail -40
    fi
    [ $rc -eq 0 ] || fail "the accessibility walk ($run)"
    grep -v '^dbus-daemon\|^SpiRegistry' "$work/a11y-$run.out"
    pass "accessibility walk ($run): every text exposed, every input named, Tab and the hint bar followed"
  done
}

# ---- test: a screen reader started while the wizard asks the base (latereader.py) ------------
# No accessibility client until the busy window of the probe is up (found through X); then a
# fresh one, which is answered at once: the busy window, its next status, the security page.
test_a11y_late() {
  if ! { [ -x /usr/libexec/at-spi-bus-launcher ] && command -v dbus-run-session >/dev/null &&
         /usr/bin/python3 -c 'import pyatspi' 2>/dev/null; }; then
    echo "SKIPPED: the late screen reader needs python3-pyatspi, at-spi2-core and dbus-x11"
    return
  fi
  local rc=0
  # A slow base: the state query keeps the busy window up some 5 s after the status changes.
  start_sim a11y-late --reply-delay-ms 300 --fault 'show status device=delay:4000'
  # A runtime directory of its own: the wizard's socket for the client goes with the work.
  mkdir -m 700 -p "$work/a11y-late-run"
  (cd "$work" && XDG_RUNTIME_DIR="$work/a11y-late-run" A11Y_LATE_LIMIT=${A11Y_LATE_LIMIT:-120} \
    timeout -k 5 "${A11Y_LATE_LIMIT:-120}" dbus-run-session -- \
    /usr/bin/python3 "$root/tests/gtk/latereader.py" -- "$bin/vxsyswiz" --program-dir "$prog" \
    >"$work/a11y-late.out" 2>&1) || rc=$?
  stop_sim
  grep -v '^dbus-daemon\|^SpiRegistry' "$work/a11y-late.out" || true
  [ $rc -ne 124 ] && [ $rc -ne 137 ] || echo "  the late screen reader did not end within ${A11Y_LATE_LIMIT:-120} s"
  [ $rc -eq 0 ] || fail "a screen reader started during the probe"
  pass "screen reader started during the probe: the wizard found, the busy window and its new status read, then the security page"
}

# ---- test: what a screen-reader user hears (orcawalk.py): Orca's speech, read from its log ----
test_orca() {
  if ! { command -v orca >/dev/null && [ -x /usr/libexec/at-spi-bus-launcher ] &&
         command -v dbus-run-session >/dev/null; }; then
    echo "SKIPPED: the screen-reader walk needs orca, at-spi2-core and dbus-x11"
    return
  fi
  local run rc
  for run in ${ORCA_RUNS:-full password}; do
    # The full run: a slow base whose state query keeps the busy window up a few seconds.
    if [ $run = full ]; then
      start_sim orca-$run --reply-delay-ms 300 --fault 'show status device=delay:4000'
    else start_sim orca-$run --admin-password Admin99; fi
    rc=0
    # A home and runtime directory of its own, and no speech server (no sound device
    # here): Orca logs what it would say all the same.
    mkdir -p "$work/orca-home" && mkdir -m 700 -p "$work/orca-run-$run"
    (cd "$work" && HOME="$work/orca-home" XDG_RUNTIME_DIR="$work/orca-run-$run" SPEECHD_CMD=/bin/false \
      SPEECHD_ADDRESS="unix_socket:$work/orca-run-$run/no-speech" timeout -k 5 "${ORCA_WALK_LIMIT:-420}" dbus-run-session -- \
      /usr/bin/python3 "$root/tests/gtk/orcawalk.py" $run -- "$bin/vxsyswiz" --program-dir "$prog" \
      >"$work/orca-$run.out" 2>&1) || rc=$?
    stop_sim
    grep -v '^dbus-daemon\|^SpiRegistry' "$work/orca-$run.out" || true
    [ $rc -eq 0 ] || fail "the screen-reader walk ($run)"
    pass "screen-reader walk ($run): each window announced with its explanation, each focus named, flat review whole"
  done
}

case_times=()
for t in "${tests[@]}"; do
  declare -F "test_$t" >/dev/null || { echo "no test $t" >&2; exit 2; }
  begun=$SECONDS
  "test_$t"
  case_times+=("$(printf '%4d s  %s' $((SECONDS - begun)) "$t")")
done
printf '%s\n' "${case_times[@]}"
echo "all gtk end-to-end tests passed"
