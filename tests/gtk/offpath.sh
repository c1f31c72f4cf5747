#!/usr/bin/env bash
# vxsyswiz off the happy path, with real windows on a virtual X display against
# varnox-basesim on 127.0.0.1, driven by real keyboard and mouse input (xdotool):
#   typeahead   keys and clicks made while the probe talks to a slow base reach nothing:
#               the security page appears untouched, the base sees a patient user's run;
#               Escape on the cancel question does not end the wizard;
#   account     an installation without its service account: the message names the file,
#               no login is tried; Retry after the file is mended reads it again;
#   silentlogin Yes on the cancel question while the probe's login waits for a base that
#               never answers it: the windows go at once, the process ends, and a second
#               start a moment later is not told that the wizard is running.
#
#   tests/gtk/offpath.sh [--screenshots DIR] [typeahead] [account] [silentlogin]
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
[ ${#tests[@]} -gt 0 ] || tests=(typeahead account silentlogin)

. tests/e2e/lib.sh
for program in vxsyswiz varnox-basesim varnox-scramble libqlnsys.so libvxstat.so; do
  [ -e "$bin/$program" ] || skip "no $program in $bin (build the linux preset)"
done
e2e_need_tools Xvfb xdotool import python3

e2e_begin gtkoffpath
e2e_show_on_failure "$work/*.out"
start_xvfb
export NO_AT_BRIDGE=1 GTK_THEME=Adwaita XDG_CONFIG_HOME="$work/xdg"

scrambled=$(printf 'svcpw\n' | "$bin/varnox-scramble" svc)
account_lines() {
  printf '[VARNOX]\nServiceId=%s\nServicePassword=%s\n' \
    "$(sed -n 's/^ID=//p' <<<"$scrambled")" "$(sed -n 's/^Password=//p' <<<"$scrambled")"
}

E2E_BASESIM=$bin/varnox-basesim
E2E_SIM_OPTIONS=(--service-account svc:svcpw)
start_base() {  # start_base NAME [simulator options...]
  start_sim "$@"
  export VARNOX_CONFIG_DIR="$work/$1.config"
}
wizard_pid=""
start_wizard() {  # start_wizard NAME PROGRAM-DIR
  "$bin/vxsyswiz" --program-dir "$2" >"$work/$1.out" 2>&1 &
  wizard_pid=$!
  e2e_track "$wizard_pid"
}
running() { kill -0 "$wizard_pid" 2>/dev/null; }
e2e_logins_are() { [ "$(logins "$1" | tr '\n' ' ')" = "$2" ]; }  # e2e_logins_are TRANSCRIPT "LOGIN LOGIN "
# The logins the base has seen (by account), one a line.
logins() { python3 -c '
import json, sys
for l in open(sys.argv[1], encoding="utf-8"):
    e = json.loads(l) if l.strip() else {}
    if "login" in e: print(e["login"])' "$1"; }

title='VARNOXベース基本設定ウィザード'
next_x=459 next_y=350
cancel_x=571 cancel_y=350
# What these tests check is what did not happen (a message that did not come up, input
# that reached nothing, a wizard that did not end). No pause after a key shows that: each
# such check waits for a later state that the wizard reaches only after the moment in
# question has passed, with nothing modal in the way.
#
# still_idle PAGE: no window with the wizard's title over the page (no busy window, no
# message), then the page's cancel question comes up over it, alone (a message coming
# up meanwhile would hold the click, or be a second window), and No takes it away again;
# the page then has the focus back (the Cancel button's: keys that follow are
# accelerators). Input held during a base operation reaches nothing, so the click is
# repeated until the question shows: the question is modal, so a click after it reaches
# nothing either.
e2e_no_title_window() { ! e2e_window_found "$title"; }
e2e_question_up() {
  click_at "$1" $cancel_x $cancel_y
  poll_for 1 e2e_window_found "$title" small
}
still_idle() {
  local page=$1 windows box
  wait_for 30 "a window with the wizard's title stays over the page: $(find_window "$title")" e2e_no_title_window
  wait_for 30 "no cancel question over the page" e2e_question_up "$page"
  windows=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | wc -l)
  [ "$windows" = 1 ] || fail "$windows windows with the wizard's title over the page: a message came up"
  box=$(find_window "$title" small)
  wait_focus "$box" 10
  key n
  wait_gone "$box" 10 # a message box would stay: n is no button of its
  wait_focus "$page" 10
}

# ---- typeahead -------------------------------------------------------------------------------
test_typeahead() {
  local prog=$work/typeahead.prog w box
  mkdir -p "$prog"
  account_lines >"$prog/VARNOX.INI"
  # Every reply 1.5 s late: the probe takes several seconds.
  start_base typeahead --reply-delay-ms 1500 --name SIMBASE
  start_wizard typeahead "$prog"
  local busy
  w=$(wait_active "$title" 30 page)
  key Return   # the start page's Next: the probe begins
  busy=$(wait_window "$title" 10 any "$w")
  # An impatient user: a password with a blank, Tab, a name with a blank, three clicks on
  # the page's Next, Enter. Any of it reaching the security page shows a message there.
  type_text 'ab cd'
  key Tab
  type_text '12 34'
  for _ in 1 2 3; do click_at "$w" $next_x $next_y; done
  key Return
  window_shown "$busy" || fail "the probe was over before the typed-ahead input was sent (make the replies slower)"
  w=$(wait_active 'VARNOXベースのセキュリティ設定' 60)
  # Now the patient user: the password field has the focus and is empty. Typed-ahead
  # input that reached the page would have put up a message, which takes these keys, or
  # text before the password, which the page refuses: either way no line page.
  type_text 'Secret12'
  key Return
  poll_for 30 e2e_window_found '接続回線の選択' ||
    fail "no line page after the patient input$([ -z "$(find_window "$title")" ] || echo ': a message came up')"
  w=$(wait_active '接続回線の選択' 10)
  # Nothing came up after the patient input either, once the page takes a click.
  still_idle "$w"
  [ "$(logins "$work/typeahead.transcript" | tr '\n' ' ')" = "svc Admin " ] ||
    fail "the base saw logins other than the probe's: $(logins "$work/typeahead.transcript" | tr '\n' ' ')"
  pass "typed ahead during a slow probe: nothing reached the security page, the base saw only the probe"

  # Escape on the cancel question (Yes and No, no cancel button) does nothing: No after
  # it, taken in turn, still finds the question and the wizard; the page then asks the
  # question once more (still_idle: No keeps the wizard again).
  click_at "$w" $cancel_x $cancel_y
  box=$(wait_active "$title" 10 small)
  key Escape
  key n
  wait_gone "$box" 10
  wait_focus "$w" 10
  still_idle "$w"
  running || fail "the cancel question ended the wizard"
  [ -n "$(find_window '接続回線の選択')" ] || fail "the cancel question closed the page"
  pass "cancel question: Escape and No keep the wizard"
  kill "$wizard_pid" 2>/dev/null || true
  wait "$wizard_pid" 2>/dev/null || true
  stop_sim
}

# ---- account ---------------------------------------------------------------------------------
test_account() {
  local prog=$work/account.prog w box
  mkdir -p "$prog"
  # As the packages ship it: the section, the keys, no values.
  printf '[VARNOX]\nServiceId=\nServicePassword=\n' >"$prog/VARNOX.INI"
  start_base account --name SIMBASE
  start_wizard account "$prog"
  w=$(wait_active "$title" 30 page)
  key Return
  # The message (wide: it names the file), over the start page.
  box=$(wait_active "$title" 20 any "$w")
  shot "$box" 14-service-account
  key Return
  w=$(wait_active 'VARNOXベースのセキュリティ設定' 20)
  # The probe is over once the page takes a click: any login it tried is in the transcript.
  still_idle "$w"
  [ -z "$(logins "$work/account.transcript")" ] || fail "a login was tried without a service account"
  pass "no service account: the message came up, no login was tried"
  # Mended while the wizard runs: Retry (alt+n: still_idle left the focus on Cancel) reads
  # the file again.
  account_lines >"$prog/VARNOX.INI"
  key alt+n
  wait_for 20 "the retry did not log in with the mended account: $(logins "$work/account.transcript" | tr '\n' ' ')" \
    e2e_logins_are "$work/account.transcript" "svc Admin "
  # Its outcome: the page takes a click again, with no message over it.
  still_idle "$w"
  [ "$(logins "$work/account.transcript" | tr '\n' ' ')" = "svc Admin " ] ||
    fail "the base saw more logins after the retry: $(logins "$work/account.transcript" | tr '\n' ' ')"
  pass "Retry after the file was mended: the probe logs in, no message"
  kill "$wizard_pid" 2>/dev/null || true
  wait "$wizard_pid" 2>/dev/null || true
  stop_sim
}

# ---- silentlogin --------------------------------------------------------------------------------
e2e_process_gone() { ! kill -0 "$1" 2>/dev/null; }
test_silentlogin() {
  local prog=$work/silentlogin.prog first
  mkdir -p "$prog"
  account_lines >"$prog/VARNOX.INI"
  # Takes the connection, never shows its login prompt: the library's login waits 10 s.
  start_base silentlogin --fault login=silent
  start_wizard silentlogin "$prog"
  first=$wizard_pid
  wait_active "$title" 30 page >/dev/null
  # The busy window's close box during the login (Return: the start page's Next), Yes, and
  # the time to the windows gone.
  yes_during_busy 'VARNOXベースのセキュリティ設定'
  pass "Yes during a login the base never answers: the windows gone ${yes_gone_ms} ms after it"
  # A second start at once: the wizard's start page, not the running-copy message.
  start_wizard silentlogin2 "$prog"
  poll_for 1 e2e_process_gone "$first" || fail "the wizard still runs a second after its windows went"
  wait_window "$title" 20 page >/dev/null ||
    fail "a second start after Yes found no start page: $(cat "$work/silentlogin2.out")"
  running || fail "the second start ended: $(cat "$work/silentlogin2.out")"
  pass "a second start as the windows went opens the wizard; the first wizard had ended"
  kill "$wizard_pid" 2>/dev/null || true
  wait "$wizard_pid" 2>/dev/null || true
  stop_sim
}

for t in "${tests[@]}"; do "test_$t"; done
