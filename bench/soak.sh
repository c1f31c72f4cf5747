#!/usr/bin/env bash
# Builds the soak with the simulator, the libraries and the unattended wizard, then runs
# it: 1,000 library cycles in one process and 50 unattended registrations in a row.
# usage: bench/soak.sh [BUILD_DIR] [soak options...]   (default build/linux)
#   soak options: --cycles N (1000), --sample-every K (100), --registrations M (50),
#   --fault COMMAND=KIND (a simulator fault for the library cycles, e.g. "show sys=drop")
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/linux
if [ $# -gt 0 ] && [ "${1#--}" = "$1" ]; then
  build=$1
  shift
fi
if [ ! -f "$build/build.ninja" ]; then
  cmake --preset linux -B "$build" >/dev/null
fi
cmake --build "$build" -j2 --target soak
"$build/bin/soak" "$@"
