#!/usr/bin/env bash
# Builds the benchmark with its simulator and libraries, then runs it.
# usage: bench/run.sh [BUILD_DIR] [link_bench options...]   (default build/linux)
#   link_bench options: --commands N (10), --delay-ms MS (1000), --silent-timeout-ms MS
#   (3000), --drip-ms MS (1000), --bases slow,silent,dropping,dripping,yes-login (all), --no-plain
#   (leave out the wizard with a library that lacks the waiting receive), --intervals MS,MS
#   (the wizard's message intervals to compare; default its own)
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
cmake --build "$build" -j2 --target link_bench
"$build/bin/link_bench" --expect-script bench/telnet-client.exp "$@"
