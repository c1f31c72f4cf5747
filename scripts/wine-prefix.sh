#!/usr/bin/env bash
# Makes the wine prefix $WINEPREFIX, once (wineboot, about half a minute), and keeps it;
# a caller that comes while it is being made waits for it. Wine boots it in the locale of
# the environment this is given (scripts/wine-env.sh: Japanese; the Windows suite's C
# locale prefix: tests/win32e2e/clocale-prefix.sh).
set -euo pipefail
: "${WINEPREFIX:?the prefix to make}"
mkdir -p "$WINEPREFIX"
(
  flock 9
  if [ ! -f "$WINEPREFIX/.ready" ]; then
    wineboot --init >/dev/null 2>&1 || true
    wineserver -w || true
    # The title bar's buttons are drawn with Marlett (Debian's fonts-wine), which wine
    # does not look for where that package puts it.
    cp /usr/share/wine/fonts/marlett.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
    touch "$WINEPREFIX/.ready"
  fi
) 9>"$WINEPREFIX.lock"
