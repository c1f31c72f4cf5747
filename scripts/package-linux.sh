#!/usr/bin/env bash
# Builds the Debian package of the wizard with CPack:
#   build/linux/packages/varnox-wizard_<version>-<release>_amd64.deb
# (build directory: $VARNOX_LINUX_BUILD, default build/linux; what goes where:
# cmake/Packaging.cmake). It holds the desktop wizard (once the build has it),
# vxsyswiz-cli, the simulator, varnox-scramble, the two run-time libraries, VARNOX.INI and
# QLNSYS.INI under /etc/varnox, the desktop entry, icons and manual pages. Install it with
#   sudo apt-get install ./build/linux/packages/varnox-wizard_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."

need=()
command -v cmake >/dev/null || need+=(cmake)
command -v ninja >/dev/null || need+=(ninja-build)
command -v g++ >/dev/null || need+=(build-essential)
command -v dpkg-shlibdeps >/dev/null || need+=(dpkg-dev)
command -v convert-im6.q16 >/dev/null || need+=(imagemagick)
if [ ${#need[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
fi

# Cached objects are shared between checkouts (as the build presets do).
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD} CCACHE_NOHASHDIR=1
build_dir=${VARNOX_LINUX_BUILD:-build/linux}
cmake --preset linux -B "$build_dir" >/dev/null
rm -f "$build_dir"/packages/*.deb
# Builds what is not built yet (all targets, tests included, as the package target
# wants), then packs.
cmake --build "$build_dir" -j "$(nproc)" --target package >"$build_dir/package.log" 2>&1 ||
  { cat "$build_dir/package.log"; exit 1; }
deb=$(ls "$build_dir"/packages/*.deb)
echo "package: $(realpath "$deb")"
dpkg-deb -f "$deb" Package Version Depends
