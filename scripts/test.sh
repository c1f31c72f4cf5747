#!/usr/bin/env bash
# Builds and runs every test: the linux preset (g++) and the asan preset (clang with
# AddressSanitizer and UndefinedBehaviorSanitizer, file by file, every header compiled on
# its own; the same build gives the unit tests and the fuzz harnesses), the desktop wizard
# (GTK) end to end under Xvfb, Ansible's playbook on eight simulated bases, the link's and
# the pages' unit tests under ThreadSanitizer (the tsan preset, clang), a short run of every
# fuzz target, the Windows cross-build with its unit tests under wine, VxSysWiz.exe end to
# end under wine and Xvfb, and the two packages (Debian package and MSI).
#
# The steps and what each needs are in scripts/test-steps.mk: make runs each as soon as
# what it needs is built, side by side with the rest. Each step's output comes whole when it
# ends (and stays in build/steps/NAME.log); at the end a table tells when each step started
# and how long it took.
#
#   ./scripts/test.sh           # everything (what CI runs)
#   ./scripts/test.sh --quick   # the development loop: the linux build and its tests but
#                               # the end-to-end ones (about a minute when built)
#   ./scripts/test.sh STEP...   # only these steps of scripts/test-steps.mk, and what they
#                               # need (e.g. win-e2e-1 builds linux and windows first)
set -euo pipefail
cd "$(dirname "$0")/.."
quick=0
steps=()
case "${1:-}" in
  --quick) quick=1 ;;
  -*) echo "usage: $0 [--quick | STEP...]" >&2; exit 2 ;;
  *) steps=("$@") ;;
esac
./scripts/install-deps.sh

jobs=$(nproc)
# Cached objects are shared between checkouts (the build presets set the same).
export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1
mkdir -p build

times=()
report() {
  local code=$?
  echo "==== times"
  printf '%s\n' "${times[@]}"
  printf '%4d s  total%s\n' "$SECONDS" "$([ $code -eq 0 ] || echo " (failed with $code)")"
}
trap report EXIT

if [ $quick = 1 ]; then
  step() {  # step NAME COMMAND...: runs the command and notes how long it took
    local name=$1 start=$SECONDS
    shift
    echo "==== $name"
    "$@"
    times+=("$(printf '%4d s  %s' $((SECONDS - start)) "$name")")
  }
  step "linux build" bash -c 'cmake --preset linux >/dev/null && cmake --build --preset linux -j "$1"' _ "$jobs"
  # Most of these tests wait on sockets and the simulator, so they run four to a core.
  step "linux tests (no end to end)" ctest --preset linux -j $((jobs * 4)) -LE e2e --output-on-failure
  exit 0
fi

rm -rf build/steps
VARNOX_TEST_EPOCH=$(date +%s)
export VARNOX_TEST_EPOCH
code=0
make -f scripts/test-steps.mk -j 32 --keep-going --no-print-directory JOBS="$jobs" ${steps[@]+"${steps[@]}"} || code=$?
# Each step's start (seconds after the beginning), time and processor time, in the order
# they started.
times+=("start    time    cpu  step")
# A failed test step lets the steps after it run (scripts/test-step.sh --continue): the
# whole command fails here.
cpu_total=0
while read -r begun took rc cpu name; do
  times+=("$(printf '+%4d s %4d s %4d s  %s%s' "$begun" "$took" "$cpu" "$name" "$([ "$rc" = 0 ] || echo "  (FAILED with $rc)")")")
  cpu_total=$((cpu_total + cpu))
  [ "$rc" = 0 ] || code=1
done < <(for file in build/steps/*.time; do
  [ -e "$file" ] && echo "$(cat "$file") $(basename "$file" .time)"
done | sort -n)
times+=("$(printf '                %4d s  processor time, all steps' "$cpu_total")")
exit $code
