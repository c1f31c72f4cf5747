#!/usr/bin/env bash
# Builds and runs every test: the linux and asan presets, then the Windows cross-build
# with its unit tests under wine.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh

jobs=$(nproc)
for preset in linux asan; do
  echo "==== $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
done

echo "==== windows"
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs"
./scripts/wine-env.sh ctest --preset windows

echo "==== windows end to end (VxSysWiz.exe under wine and Xvfb)"
# Skipping (77) here would hide a missing piece: everything it needs was built above.
./tests/win32e2e/run.sh
