#!/usr/bin/env bash
# Regenerates docs/screenshots/: every page, the busy window, the password prompt and a
# message box of VxSysWiz.exe as wine shows it, taken during the end-to-end run; and
# docs/screenshots/gtk/: the same windows of vxsyswiz, the Linux desktop wizard.
# Builds what it needs (the windows and linux presets) first.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$(nproc)"
cmake --preset linux >/dev/null
cmake --build --preset linux -j "$(nproc)" --target vxsyswiz varnox-basesim varnox-scramble varnox_qlnsys varnox_vxstat
# The simulator answers slowly enough for the busy window to be seen.
REPLY_DELAY_MS=300 ./tests/win32e2e/run.sh --screenshots docs/screenshots
# The windows at 150 % too (200 % and the larger text are among the default cases).
REPLY_DELAY_MS=300 ./tests/win32e2e/run.sh --screenshots docs/screenshots dpi_144
REPLY_DELAY_MS=300 ./tests/gtk/run.sh --screenshots docs/screenshots/gtk
echo "screenshots in docs/screenshots and docs/screenshots/gtk"
