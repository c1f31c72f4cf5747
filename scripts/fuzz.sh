#!/usr/bin/env bash
# Builds the libFuzzer harnesses (the asan preset: clang, AddressSanitizer and
# UndefinedBehaviorSanitizer, the libraries with fuzzing coverage; the unit tests come from
# the same build) and runs them one after the other, each from its seeds in
# fuzz/corpus/<target> with its dictionary fuzz/dict/<target>.dict, then prints per
# target the executions, seconds, executions per second, coverage, corpus and findings.
# Exits non-zero when any target found something (crash, failed check, sanitizer
# report, leak, time-out).
#
#   scripts/fuzz.sh [--runs N | --seconds S] [--built] [--except] [target...]
#
# --built: the asan build is there and current (the test command has just made it):
# neither install nor build.
# --runs N: N executions per target (default 1000000); --seconds S: S seconds per target
# instead. Without targets, every target; --except: every target but those named (the
# test command runs the slowest target beside the others). New inputs go to
# build/fuzz/corpus/<target> (started afresh each time), findings to
# build/fuzz/findings/<target>/, the output of each run to build/fuzz/logs/<target>.log.
# fuzz/README.md describes the targets.
set -euo pipefail
cd "$(dirname "$0")/.."

all_targets=(telnet_codec text_routines at_reply state_query profile answers command_line basesim_line)
usage() {
  echo "usage: $0 [--runs N | --seconds S] [--built] [--except] [target...]" >&2
  echo "targets: ${all_targets[*]}" >&2
  exit 2
}

limit=(-runs=1000000)
targets=()
built=0
except=0
while [ $# -gt 0 ]; do
  case $1 in
    --runs) [[ ${2:-} =~ ^[0-9]+$ ]] || usage; limit=(-runs="$2"); shift 2 ;;
    --seconds) [[ ${2:-} =~ ^[0-9]+$ ]] || usage; limit=(-max_total_time="$2"); shift 2 ;;
    --built) built=1; shift ;;
    --except) except=1; shift ;;
    -h|--help) usage ;;
    -*) usage ;;
    *)
      [[ " ${all_targets[*]} " == *" $1 "* ]] || { echo "unknown target: $1" >&2; usage; }
      targets+=("$1"); shift ;;
  esac
done
. scripts/all-but.sh
[ $except = 0 ] || all_but targets all_targets target ${targets[@]+"${targets[@]}"}
[ ${#targets[@]} -gt 0 ] || targets=("${all_targets[@]}")

if [ $built -eq 0 ]; then
  ./scripts/install-deps.sh
  # Cached objects are shared between checkouts (the build presets set the same).
  export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1
  cmake --preset asan >/dev/null
  cmake --build --preset asan -j "$(nproc)" --target varnox_fuzz
fi
bin=build/asan/bin

# A small quarantine: the readers that open a file allocate a stream buffer per read,
# and with the default 256 MB every one lands on fresh pages, which halves the speed.
export ASAN_OPTIONS="quarantine_size_mb=16${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"

# The harnesses of file readers write every input to a scratch file under $TMPDIR: on
# tmpfs that costs no file-system journal.
scratch=${TMPDIR:-/tmp}
[ -d /dev/shm ] && [ -w /dev/shm ] && scratch=/dev/shm

out=build/fuzz
rows=()
failed=0
for t in "${targets[@]}"; do
  corpus=$out/corpus/$t findings=$out/findings/$t log=$out/logs/$t.log
  rm -rf "$corpus" "$findings"
  mkdir -p "$corpus" "$findings" "$out/logs"
  echo "==== fuzz $t (${limit[*]})"
  start=$(date +%s.%N)
  code=0
  TMPDIR=$scratch "$bin/fuzz_$t" "${limit[@]}" -dict="fuzz/dict/$t.dict" -artifact_prefix="$findings/" \
    -timeout=10 -print_final_stats=1 "$corpus" "fuzz/corpus/$t" >"$log" 2>&1 || code=$?
  end=$(date +%s.%N)
  # Figures from libFuzzer's final statistics and its last status line.
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  status=$(grep -E '^#[0-9]+' "$log" | tail -1 || true)
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$status")
  ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$status")
  corp=$(sed -n 's/.* corp: \([0-9]*\/[0-9]*[a-zA-Z]*\).*/\1/p' <<<"$status")
  found=$(find "$findings" -type f | wc -l)
  seconds=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.1f", b - a }')
  rate=$(awk -v n="${runs:-0}" -v s="$seconds" 'BEGIN { printf "%d", (s > 0 ? n / s : 0) }')
  if [ "$code" -ne 0 ] || [ "$found" -ne 0 ]; then
    failed=1
    [ "$found" -ne 0 ] || found=1
    echo "!!!! $t: exit code $code; the end of $log:"
    tail -40 "$log"
  fi
  rows+=("$(printf '%-14s %10s %8s %8s %6s %7s %12s %8s' "$t" "${runs:-?}" "$seconds" "$rate" "${cov:-?}" "${ft:-?}" "${corp:-?}" "$found")")
done

echo "==== fuzz results"
printf '%-14s %10s %8s %8s %6s %7s %12s %8s\n' target executions seconds exec/s cov ft corpus findings
printf '%s\n' "${rows[@]}"
exit $failed
