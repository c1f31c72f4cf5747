#!/usr/bin/env bash
# Runs a command with the private, quiet wine prefix that every wine test shares
# (created on first use, about half a minute; callers that come while it is being made
# wait for it). Wine runs with Japanese settings, as the wizard's users have them: code
# page 932 and the message boxes' buttons in Japanese. The locale is built here, because
# build machines seldom have it installed.
set -euo pipefail
cd "$(dirname "$0")/.."
export WINEPREFIX="${WINEPREFIX:-$PWD/build/wineprefix}"
export WINEARCH="${WINEARCH:-win64}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
mkdir -p "$WINEPREFIX"
locale_dir="$PWD/build/locale"
(
  flock 9
  if [ ! -d "$locale_dir/ja_JP.UTF-8" ]; then
    mkdir -p "$locale_dir"
    localedef -i ja_JP -f UTF-8 "$locale_dir/ja_JP.UTF-8"
  fi
) 9>"$PWD/build/locale.lock"
# Handed to the programs only: this shell could not load the locale (it reads LOCPATH
# from the environment it started with).
japanese=(LOCPATH="$locale_dir" LC_ALL=ja_JP.UTF-8 LANG=ja_JP.UTF-8 VARNOX_WINE_ENV=1)
env "${japanese[@]}" scripts/wine-prefix.sh
# The prefix's server started here, on its own, when none runs: started by the first wine
# program, it would keep that program's standard output and error open until the server
# ends, so whoever waits for that program's output to close (ctest does) would wait for
# every other wine program of the prefix too. It stays five seconds for its first program
# (when a server already runs, this one ends at once).
wineserver -p5 </dev/null >/dev/null 2>&1 || true
exec env "${japanese[@]}" "$@"
