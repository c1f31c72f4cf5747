#!/usr/bin/env bash
# Does the wizard's job on this machine: starts the bundled base-station simulator on
# loopback as a new base (internal ADSL modem, no administrator password) and points the
# device library at it. On a desktop (a usable $DISPLAY or $WAYLAND_DISPLAY) it opens the
# wizard's windows (vxsyswiz); without one, or with --unattended, it runs the wizard
# unattended with the README's example answers, printing what the user would see.
# Afterwards it prints the base's saved configuration.
#
#   ./scripts/run.sh [--unattended] [wizard options...]      e.g. ./scripts/run.sh /debug
#
# The wizard ending (or Ctrl-C) stops the simulator.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

unattended=no
if [ "${1:-}" = "--unattended" ]; then
  unattended=yes
  shift
fi

./scripts/install-deps.sh
cmake --preset linux >/dev/null
cmake --build --preset linux -j "${JOBS:-$(nproc)}" \
  --target vxsyswiz vxsyswiz-cli varnox-basesim varnox-scramble varnox_qlnsys varnox_vxstat
bin="$root/build/linux/bin"

# A display the wizard can open: an X server that answers, or a Wayland socket.
display_usable() {
  if [ -n "${DISPLAY:-}" ] && xdotool getdisplaygeometry >/dev/null 2>&1; then return 0; fi
  if [ -n "${WAYLAND_DISPLAY:-}" ]; then
    local socket=$WAYLAND_DISPLAY
    [ "${socket#/}" != "$socket" ] || socket="${XDG_RUNTIME_DIR:-/nonexistent}/$socket"
    [ -S "$socket" ] && return 0
  fi
  return 1
}
if [ "$unattended" = no ] && ! display_usable; then unattended=nodisplay; fi

run=$(mktemp -d "${TMPDIR:-/tmp}/varnox-run.XXXXXX")
program="$run/program"            # the wizard's program directory: VARNOX.INI, report log
mkdir -p "$program"
export VARNOX_CONFIG_DIR="${VARNOX_CONFIG_DIR:-$run/config}"   # registry values, progress

sim_pid=""
stop_simulator() {
  if [ -n "$sim_pid" ] && kill -0 "$sim_pid" 2>/dev/null; then
    kill "$sim_pid" 2>/dev/null || true
    wait "$sim_pid" 2>/dev/null || true
  fi
  sim_pid=""
}
trap stop_simulator EXIT
trap 'stop_simulator; exit 130' INT TERM

# The installation's service account: made up for this run, known to the simulator, and
# handed to the wizard only in its scrambled form.
service_id=service
service_pw=$(tr -dc 'A-Za-z0-9' </dev/urandom | head -c 8 || true)
scrambled=$(printf '%s\n' "$service_pw" | "$bin/varnox-scramble" "$service_id")
{
  echo "[VARNOX]"
  echo "ServiceId=$(sed -n 's/^ID=//p' <<<"$scrambled")"
  echo "ServicePassword=$(sed -n 's/^Password=//p' <<<"$scrambled")"
  echo "[eAccess PPPoE]"; echo "SysMode=pppoe"; echo "Capsule=LLC"; echo "UpVCI=32"; echo "UpVPI=0"
  echo "[eAccess PPPoA]"; echo "SysMode=pppoa"; echo "Capsule=VC";  echo "UpVCI=32"; echo "UpVPI=0"
  echo "[ACCA PPPoA]";    echo "SysMode=pppoa"; echo "Capsule=VC";  echo "UpVCI=32"; echo "UpVPI=0"
  echo "[Flets ADSL]";    echo "SysMode=pppoe"; echo "Capsule=LLC"; echo "UpVCI=32"; echo "UpVPI=0"
} >"$program/VARNOX.INI"

"$bin/varnox-basesim" --listen 127.0.0.1:0 --port-file "$run/port" \
  --state "$run/base-state" --transcript "$run/transcript.jsonl" \
  --service-account "$service_id:$service_pw" --modem internal >"$run/simulator.log" 2>&1 &
sim_pid=$!
for _ in $(seq 1 100); do
  [ -s "$run/port" ] && break
  kill -0 "$sim_pid" 2>/dev/null || { cat "$run/simulator.log" >&2; exit 1; }
  sleep 0.05
done
[ -s "$run/port" ] || { echo "the simulator did not start" >&2; exit 1; }

export VARNOX_BASE_ADDRESS=127.0.0.1
VARNOX_BASE_PORT=$(cat "$run/port")
export VARNOX_BASE_PORT
echo "Simulated base on 127.0.0.1:$VARNOX_BASE_PORT (files in $run)"
status=0
if [ "$unattended" = no ]; then
  echo "Opening the wizard (vxsyswiz); it talks to the simulated base. Close it to stop."
  "$bin/vxsyswiz" --program-dir "$program" "$@" || status=$?
else
  if [ "$unattended" = nodisplay ]; then
    echo "No display here (neither DISPLAY nor WAYLAND_DISPLAY names one that answers): the wizard"
    echo "runs unattended. For its windows, run ./scripts/run.sh in a terminal of your desktop"
    echo "session (or with DISPLAY set to a running X server, e.g. over ssh -X)."
  fi
  echo "Running the wizard with docs/answers-example.ini"
  echo
  "$bin/vxsyswiz-cli" --answers "$root/docs/answers-example.ini" --program-dir "$program" "$@" || status=$?
fi
stop_simulator

echo
echo "The base's saved configuration ($run/base-state):"
# The administrator password stays off the screen.
if [ -f "$run/base-state" ]; then
  sed 's/^\(admin_password=\).\+/\1(set)/' "$run/base-state"
else
  echo "(nothing saved)"
fi
exit "$status"
