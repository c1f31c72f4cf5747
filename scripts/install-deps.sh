#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the run need. Idempotent: quiet
# and quick when everything is already there. Needs root (or sudo) only to install.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache mold
  nlohmann-json3-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  g++-mingw-w64-x86-64-posix
  wine wine64 fonts-wine
  xvfb xdotool imagemagick fonts-ipafont
  python3-fonttools  # the wine test in the C locale: a face without Latin letters (tests/win32e2e/clocale.sh)
  expect inetutils-telnet locales zip
  time  # /usr/bin/time for bench/many-bases.sh
  libgtk-3-dev
  python3-pyatspi at-spi2-core dbus-x11  # the GTK accessibility walk (tests/gtk)
  libglib2.0-bin  # gdbus: the walks wait for the accessibility bus to come up
  orca  # the screen-reader walk (tests/gtk/run.sh orca): Orca's own speech, read from its log
  lintian wixl msitools
  ansible-core  # the Ansible collection's test (tests/ansible/run.sh)
  debconf po-debconf appstream desktop-file-utils  # the Debian package: its questions and validators
  clang libclang-rt-dev  # the asan preset: clang, its libFuzzer and sanitizer runtimes
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
