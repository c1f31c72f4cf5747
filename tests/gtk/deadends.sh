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

skip() { echo "SKIPPED: $*"; exit 77; }
for program in vxsyswiz vxsyswiz-cli; do
  [ -e "$bin/$program" ] || skip "no $program in $bin (build the linux preset)"
done
for tool in Xvfb python3 timeout; do
  command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/install-deps.sh installs it)"
done

mkdir -p "$root/build"
work=$(mktemp -d "$root/build/deadends.XXXXXX")
pids=()
cleanup() {
  local code=$?
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  [ $code -eq 0 ] && rm -rf "$work"
  [ $code -ne 0 ] && echo "work directory kept: $work"
  exit $code
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; cat "$work"/*.err >&2 2>/dev/null || true; exit 1; }
pass() { echo "ok - $*"; }
unset WAYLAND_DISPLAY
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
pids+=($!)
for _ in $(seq 50); do [ -s "$work/silent-port" ] && break; sleep 0.1; done
[ -s "$work/silent-port" ] || fail "the silent display did not start"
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

exec 5>"$work/display"
Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
code=0
DISPLAY=":$(head -n1 "$work/display")" timeout 60 "$bin/vxsyswiz" --program-dir "$work/nonexistent" \
  >/dev/null 2>"$work/gtk.err" || code=$?
[ "$code" -eq 2 ] || fail "vxsyswiz --program-dir missing: exit $code, expected 2"
grep -q "no such directory" "$work/gtk.err" || fail "vxsyswiz --program-dir missing: no reason given"
pass "vxsyswiz: a --program-dir that does not exist is refused (exit 2)"
