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
# The logins the base has seen (by account), one a line.
logins() { python3 -c '
import json, sys
for l in open(sys.argv[1], encoding="utf-8"):
    e = json.loads(l) if l.strip() else {}
    if "login" in e: print(e["login"])' "$1"; }

title='VARNOXベース基本設定ウィザード'
# What these tests check is what did not happen (a message that did not come up, input
# that reached nothing): each key, text and click is followed by a pause for its effect.
key() { xdotool key --delay 60 "$@"; sleep 0.4; }
type_text() { xdotool type --delay 40 "$1"; sleep 0.3; }
click_at() { point_at "$@"; sleep 0.1; xdotool click 1; }
settle() { sleep "${1:-1}"; }
next_x=459 next_y=350
cancel_x=571 cancel_y=350

# ---- typeahead -------------------------------------------------------------------------------
test_typeahead() {
  local prog=$work/typeahead.prog w box
  mkdir -p "$prog"
  account_lines >"$prog/VARNOX.INI"
  # Every reply 1.5 s late: the probe takes several seconds.
  start_base typeahead --reply-delay-ms 1500 --name SIMBASE
  start_wizard typeahead "$prog"
  w=$(wait_window "$title" 30 page)
  settle
  key Return   # the start page's Next: the probe begins
  settle 0.5
  # An impatient user: a password with a blank, Tab, a name with a blank, three clicks on
  # the page's Next, Enter. Any of it reaching the security page shows a message there.
  type_text 'ab cd'
  key Tab
  type_text '12 34'
  for _ in 1 2 3; do click_at "$w" $next_x $next_y; sleep 0.2; done
  key Return
  w=$(wait_window 'VARNOXベースのセキュリティ設定' 60)
  settle 2
  [ -z "$(find_window "$title")" ] || fail "typed-ahead input reached the security page (a message came up)"
  # Now the patient user: the password field has the focus and is empty.
  type_text 'Secret12'
  key Return
  wait_window '接続回線の選択' 30 >/dev/null
  settle 0.5
  [ -z "$(find_window "$title")" ] || fail "a message came up after the patient input"
  [ "$(logins "$work/typeahead.transcript" | tr '\n' ' ')" = "svc Admin " ] ||
    fail "the base saw logins other than the probe's: $(logins "$work/typeahead.transcript" | tr '\n' ' ')"
  pass "typed ahead during a slow probe: nothing reached the security page, the base saw only the probe"

  # Escape on the cancel question leaves the wizard as it was.
  w=$(find_window '接続回線の選択')
  click_at "$w" $cancel_x $cancel_y
  box=$(wait_window "$title" 10 small)
  settle 0.5
  key Escape
  settle 1
  running || fail "Escape on the cancel question ended the wizard"
  [ -n "$(find_window '接続回線の選択')" ] || fail "Escape on the cancel question closed the page"
  [ -n "$(find_window "$title" small)" ] && key n
  settle 0.5
  running || fail "No on the cancel question ended the wizard"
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
  w=$(wait_window "$title" 30 page)
  settle
  key Return
  # The message (wide: it names the file), over the start page.
  box=$(wait_window "$title" 20 any "$w")
  shot "$box" 14-service-account
  key Return
  w=$(wait_window 'VARNOXベースのセキュリティ設定' 20)
  settle 0.5
  [ -z "$(logins "$work/account.transcript")" ] || fail "a login was tried without a service account"
  pass "no service account: the message came up, no login was tried"
  # Mended while the wizard runs: Retry (the page's default button) reads the file again.
  account_lines >"$prog/VARNOX.INI"
  key Return
  settle 3
  [ -z "$(find_window "$title")" ] || fail "a message came up after the file was mended"
  [ "$(logins "$work/account.transcript" | tr '\n' ' ')" = "svc Admin " ] ||
    fail "the retry did not log in with the mended account: $(logins "$work/account.transcript" | tr '\n' ' ')"
  pass "Retry after the file was mended: the probe logs in"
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
  wait_window "$title" 30 page >/dev/null
  settle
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
