#!/usr/bin/env bash
# Many bases registered at once from one machine: N simulators on loopback, N
# vxsyswiz-cli runners started together, one per base, as a shell loop or a
# configuration tool with forks starts them. Prints, for each N, the wall time of the
# whole batch as a ratio to one registration, and per runner the CPU time (user +
# system) and the peak resident memory, as /usr/bin/time reports them.
# usage: bench/many-bases.sh [BUILD_DIR] [N...]      (default build/linux, N = 1 8 50)
#   RESTART_SECONDS: the simulated restart (default 2, the simulator's own)
# Needs bash, /usr/bin/time (Debian package "time") and awk. Connects to loopback only.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/linux
if [ $# -gt 0 ] && [ -d "$1" ]; then
  build=$1
  shift
fi
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(1 8 50)
bin=$(cd "$build/bin" && pwd)
for program in vxsyswiz-cli varnox-basesim varnox-scramble libqlnsys.so libvxstat.so; do
  [ -e "$bin/$program" ] || { echo "missing $bin/$program: build first (cmake --build --preset linux)" >&2; exit 2; }
done
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (apt-get install time)" >&2; exit 2; }

work=$(mktemp -d /tmp/varnox-many-bases.XXXXXX)
sims=()
cleanup() {
  for pid in "${sims[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The installation: the service account the simulators take.
mkdir -p "$work/program"
printf '[VARNOX]\r\n' >"$work/program/VARNOX.INI"
printf 'svcpw\n' | "$bin/varnox-scramble" --ini "$work/program/VARNOX.INI" svc >/dev/null
# One user, one configuration directory for every runner, as an administrator has it.
export VARNOX_CONFIG_DIR="$work/config"
export VARNOX_BASE_ADDRESS=127.0.0.1

# Starts n simulators; their ports in ports[].
start_bases() {
  local n=$1 i
  ports=()
  sims=()
  for ((i = 0; i < n; i++)); do
    local dir="$work/base-$n-$i"
    mkdir -p "$dir"
    "$bin/varnox-basesim" --listen 127.0.0.1:0 --port-file "$dir/port" --service-account svc:svcpw \
      --restart-seconds "${RESTART_SECONDS:-2}" --state "$dir/state" >"$dir/output" 2>&1 &
    sims+=($!)
  done
  for ((i = 0; i < n; i++)); do
    local tries=0
    until [ -s "$work/base-$n-$i/port" ]; do
      sleep 0.05
      tries=$((tries + 1))
      [ $tries -lt 200 ] || { echo "simulator $i did not come up" >&2; exit 1; }
    done
    ports+=("$(cat "$work/base-$n-$i/port")")
  done
}

stop_bases() {
  for pid in "${sims[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${sims[@]}"; do wait "$pid" 2>/dev/null || true; done
  sims=()
}

now() { date +%s.%N; }

# Registers n bases at once; prints "n wall failed cpu_mean cpu_max rss_mean_kib rss_max_kib".
run_batch() {
  local n=$1 i
  start_bases "$n"
  local runs="$work/runs-$n"
  mkdir -p "$runs"
  local start end
  start=$(now)
  local pids=()
  for ((i = 0; i < n; i++)); do
    VARNOX_BASE_PORT=${ports[$i]} /usr/bin/time -f '%e %U %S %M' -o "$runs/$i.time" \
      "$bin/vxsyswiz-cli" --json --program-dir "$work/program" --answers - \
      >"$runs/$i.out" 2>"$runs/$i.err" <<<"$(printf '[Answers]\nPassword=Bench9Pass\nDeviceName=Bench-%d\nLine=lan\n' "$i")" &
    pids+=($!)
  done
  local failed=0
  for pid in "${pids[@]}"; do wait "$pid" || failed=$((failed + 1)); done
  end=$(now)
  stop_bases
  # /usr/bin/time writes a "Command exited with non-zero status" line first on a failure.
  tail -q -n1 "$runs"/*.time | awk -v n="$n" -v wall="$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')" \
    -v failed="$failed" '
    { cpu = $2 + $3; sum += cpu; if (cpu > max) max = cpu; rss += $4; if ($4 > rmax) rmax = $4 }
    END { printf "%d %.2f %d %.3f %.3f %d %d\n", n, wall, failed, sum / NR, max, rss / NR, rmax }'
}

echo "# $(nproc) processors; restart ${RESTART_SECONDS:-2} s; $(uname -sr)"
printf '%6s %9s %7s %7s %13s %12s %15s %14s\n' bases wall_s ratio failed cpu_mean_s cpu_max_s rss_mean_kib rss_max_kib
one=""
for n in "${counts[@]}"; do
  read -r bases wall failed cpu cpumax rss rssmax < <(run_batch "$n")
  [ -n "$one" ] || one=$wall
  ratio=$(awk -v w="$wall" -v o="$one" 'BEGIN { printf "%.2f", w / o }')
  printf '%6d %9.2f %7s %7d %13.3f %12.3f %15d %14d\n' "$bases" "$wall" "$ratio" "$failed" "$cpu" "$cpumax" "$rss" "$rssmax"
done
