#!/usr/bin/env bash
# The wine prefix of the C locale (code page 1252, English) for the cases of clocale.sh,
# made once and kept (scripts/wine-prefix.sh). Made by clocale.sh and, ahead of the
# suites, by the test command.
set -euo pipefail
cd "$(dirname "$0")/../.."
# Wine as scripts/wine-env.sh sets it up.
export WINEARCH="${WINEARCH:-win64}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
LC_ALL=C LANG=C LANGUAGE='' WINEPREFIX=$PWD/build/wineprefix-clocale exec scripts/wine-prefix.sh
