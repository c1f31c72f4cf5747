#!/usr/bin/env bash
# The wine prefix of the C locale (code page 1252, English) for the cases of clocale.sh,
# made once (half a minute) and kept, as scripts/wine-env.sh keeps the tests' prefix; a
# run that comes while it is being made waits for it. Made by clocale.sh and, ahead of the
# suites, by the test command.
set -euo pipefail
cd "$(dirname "$0")/../.."
# Wine as scripts/wine-env.sh sets it up.
export WINEARCH="${WINEARCH:-win64}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
prefix=$PWD/build/wineprefix-clocale
export LC_ALL=C LANG=C LANGUAGE='' WINEPREFIX=$prefix
mkdir -p "$prefix"
(
  flock 9
  if [ ! -f "$prefix/.ready" ]; then
    # Whatever a run that stopped half way left.
    find "$prefix" -mindepth 1 -delete
    wineboot --init >/dev/null 2>&1 || true
    wineserver -w || true
    # The title bar's buttons (Marlett, Debian's fonts-wine; see scripts/wine-env.sh).
    cp /usr/share/wine/fonts/marlett.ttf "$prefix/drive_c/windows/Fonts/"
    touch "$prefix/.ready"
  fi
) 9>"$prefix.lock"
