#!/usr/bin/env bash
# Start-up dead ends of vxsyswiz and vxsyswiz-cli, each of which must end with exit 2
# and its reason rather than hang or go on silently:
#   - a display that takes the connection but never answers (a listener on loopback
#     standing in for a stuck X server);
#   - a --program-dir that does not exist (for the desktop program on a virtual display).
#
# Needs the linux build ($VARNOX_LINUX_BIN, default build/linux/bin). Exits 77 (skipped)
# with a message when something it needs is missing.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
bin=${VARNOX_LINUX_BIN:-$root/build/linux/bin}

. tests/e2e/lib.sh
for program in vxsyswiz vxsyswiz-cli; do
  [ -e "$bin/$program" ] || skip "no $program in $bin (build the linux preset)"
done
e2e_need_tools Xvfb python3 timeout

e2e_begin deadends
e2e_show_on_failure "$work/*.err"
# Each program is given its display below; none of the caller's.
unset DISPLAY WAYLAND_DISPLAY
export NO_AT_BRIDGE=1 XDG_CONFIG_HOME="$work/xdg"

# ---- a display that never answers -------------------------------------------------------------
# Display N of host 127.0.0.1 is TCP port 6000+N: the listener takes the first free one
# from 6050 up, accepts every connection and never says a word.
python3 - "$work/silent-port" <<'PY' &
import socket, sys, time
s = socket.socket()
for port in range(6050, 6100):
    try:
        s.bind(("127.0.0.1", port))
        break
    except OSError:
        continue
s.listen(4)
open(sys.argv[1], "w").write(str(port))
held = []
while True:
    conn, _ = s.accept()
    held.append(conn)
PY
e2e_track $!
wait_file "$work/silent-port" 5 "the silent display did not start"
display=$(( $(cat "$work/silent-port") - 6000 ))
start=$(date +%s)
code=0
DISPLAY="127.0.0.1:$display" timeout 60 "$bin/vxsyswiz" >/dev/null 2>"$work/silent.err" || code=$?
took=$(( $(date +%s) - start ))
[ "$code" -eq 2 ] || fail "silent display: exit $code after ${took}s, expected 2"
[ "$took" -le 15 ] || fail "silent display: gave up only after ${took}s"
grep -q "did not answer" "$work/silent.err" || fail "silent display: no reason given"
pass "a display that never answers: exit 2 after ${took}s with its reason"

# ---- a program directory that does not exist ----------------------------------------------------
code=0
"$bin/vxsyswiz-cli" --answers /dev/null --program-dir "$work/nonexistent" >/dev/null 2>"$work/cli.err" || code=$?
[ "$code" -eq 2 ] || fail "vxsyswiz-cli --program-dir missing: exit $code, expected 2"
grep -q "no such directory" "$work/cli.err" || fail "vxsyswiz-cli --program-dir missing: no reason given"
pass "vxsyswiz-cli: a --program-dir that does not exist is refused (exit 2)"

start_xvfb
code=0
timeout 60 "$bin/vxsyswiz" --program-dir "$work/nonexistent" >/dev/null 2>"$work/gtk.err" || code=$?
[ "$code" -eq 2 ] || fail "vxsyswiz --program-dir missing: exit $code, expected 2"
grep -q "no such directory" "$work/gtk.err" || fail "vxsyswiz --program-dir missing: no reason given"
pass "vxsyswiz: a --program-dir that does not exist is refused (exit 2)"
