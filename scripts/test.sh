#!/usr/bin/env bash
# Builds and runs every test: the linux preset (g++) and the asan preset (clang with
# AddressSanitizer and UndefinedBehaviorSanitizer, file by file, every header compiled on
# its own; the same build gives the unit tests and the fuzz harnesses), the desktop wizard
# (GTK) end to end under Xvfb, the link's and the pages' unit tests under ThreadSanitizer
# (the tsan preset, clang), a short run of every fuzz target, the Windows cross-build
# with its unit tests under wine, VxSysWiz.exe end to end under wine and Xvfb, then the two
# packages (Debian package and MSI). What only waits (the wine prefix, the tests that wait
# on sockets and the simulator) runs in the background while the builds use the CPU. The
# time of each step is printed at the end.
#
#   ./scripts/test.sh           # everything (what CI runs)
#   ./scripts/test.sh --quick   # the development loop: the linux build and its tests but
#                               # the end-to-end ones (about a minute when built)
set -euo pipefail
cd "$(dirname "$0")/.."
quick=0
case "${1:-}" in
  --quick) quick=1 ;;
  "") ;;
  *) echo "usage: $0 [--quick]" >&2; exit 2 ;;
esac
./scripts/install-deps.sh

jobs=$(nproc)
# Most of the linux run is waiting on sockets and the simulator's delays, not CPU.
wait_jobs=$((jobs * 2))
# Cached objects are shared between checkouts (the build presets set the same).
export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1
mkdir -p build

times=()
step() {  # step NAME COMMAND...: runs the command and notes how long it took
  local name=$1 start=$SECONDS
  shift
  echo "==== $name"
  "$@"
  times+=("$(printf '%4d s  %s' $((SECONDS - start)) "$name")")
}
report() {
  local code=$?
  echo "==== times"
  printf '%s\n' "${times[@]}"
  printf '%4d s  total%s\n' "$SECONDS" "$([ $code -eq 0 ] || echo " (failed with $code)")"
}
trap report EXIT

build() { cmake --preset "$1" >/dev/null && cmake --build --preset "$1" -j "$jobs"; }
finish() {  # finish PID LOG: waits for a background run and shows its output
  local code=0
  wait "$1" || code=$?
  cat "$2"
  return $code
}

if [ $quick = 1 ]; then
  # Most of these tests wait on sockets and the simulator, so they run four to a core.
  step "linux build" build linux
  step "linux tests (no end to end)" ctest --preset linux -j $((jobs * 4)) -LE e2e --output-on-failure
  exit 0
fi

# wineboot takes about half a minute, which nothing native needs to wait for.
./scripts/wine-env.sh true >build/wineprefix.log 2>&1 &
prefix=$!

step "linux build" build linux
# The linux tests mostly wait on sockets and the simulator, so they run while the asan
# build uses the CPU; their output follows once they are done. (The end-to-end test
# needs the Windows build: it runs last.)
ctest --preset linux -j "$wait_jobs" -LE e2e >build/linux-tests.log 2>&1 &
linux_tests=$!
step "asan build: clang, file by file, fuzz harnesses (linux tests alongside)" build asan
step "linux tests, rest" finish "$linux_tests" build/linux-tests.log
# The desktop wizard under Xvfb, while nothing else runs: it drives real windows in real
# time. Run directly: a skip (exit 77) here would hide a missing piece.
step "linux desktop end to end (vxsyswiz under Xvfb)" ./tests/gtk/run.sh
step "linux desktop off the path and dead ends" bash -c './tests/gtk/offpath.sh && ./tests/gtk/deadends.sh'
# Eight simulated bases set at once by Ansible's playbook (the collection varnox.base).
# Run directly: a skip (exit 77) here would hide a missing piece.
step "ansible collection (eight bases at once)" ./tests/ansible/run.sh
# The link's open thread under ThreadSanitizer: the link's and the pages' unit tests only.
step "tsan build and tests: link and pages" bash -c 'cmake --preset tsan >/dev/null && cmake --build --preset tsan -j "$1" && ctest --preset tsan' _ "$jobs"
# Likewise the asan tests beside the Windows build.
ctest --preset asan -j "$jobs" >build/asan-tests.log 2>&1 &
asan_tests=$!
step "windows build (asan tests alongside)" build windows
# Every fuzz target from its seeds for a fixed number of executions, from the asan build
# above (the long campaign is scripts/fuzz.sh without --runs). One core at a time, beside
# the rest of the asan tests and the wine unit tests, which wait more than they compute.
./scripts/fuzz.sh --built --runs 10000 >build/fuzz-runs.log 2>&1 &
fuzz_runs=$!
step "asan tests, rest (fuzz targets alongside)" finish "$asan_tests" build/asan-tests.log
step "wine prefix" wait "$prefix"
step "windows unit tests under wine (fuzz targets alongside)" ./scripts/wine-env.sh ctest --preset windows -j "$jobs"
step "fuzz targets, 10000 runs each, rest" finish "$fuzz_runs" build/fuzz-runs.log
# One after the other: the two would share one wine server, whose desktop must be the
# end-to-end run's X display. Run directly: a skip (exit 77) here would hide a missing
# piece, since everything it needs was built above.
step "windows end to end (VxSysWiz.exe under wine and Xvfb)" ./tests/win32e2e/run.sh
# The Debian package (lintian, installed with apt-get, run, purged) and the MSI (installed,
# started and uninstalled under wine), packed from the builds above.
step "packages (deb: lintian, apt-get install, run, purge; msi under wine)" ./tests/packages/run.sh
