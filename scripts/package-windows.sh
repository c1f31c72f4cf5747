#!/usr/bin/env bash
# Builds the Windows program (preset windows) and packs it for users:
# build/VARNOX-wizard-win64.zip (build directory: $VARNOX_WINDOWS_BUILD, default
# build/windows) with VxSysWiz.exe, QLNSYS.dll, VxStat.dll, a sample
# VARNOX.INI (service account left for the installer) and the read-me files. Texts are
# put into the form Windows users expect: Shift-JIS with CR LF line ends.
set -euo pipefail
cd "$(dirname "$0")/.."

need=()
command -v x86_64-w64-mingw32-g++-posix >/dev/null || need+=(g++-mingw-w64-x86-64-posix)
command -v cmake >/dev/null || need+=(cmake)
command -v ninja >/dev/null || need+=(ninja-build)
command -v iconv >/dev/null || need+=(libc-bin)
if [ ${#need[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
fi

build_dir=${VARNOX_WINDOWS_BUILD:-build/windows}
cmake --preset windows -B "$build_dir" >/dev/null
cmake --build "$build_dir" -j "$(nproc)" --target VxSysWiz varnox_qlnsys varnox_vxstat

bin=$build_dir/bin
stage=build/package/VARNOX-wizard-win64
zip_path=$PWD/build/VARNOX-wizard-win64.zip
rm -rf "$stage" "$zip_path"
mkdir -p "$stage"
cp "$bin/VxSysWiz.exe" "$bin/QLNSYS.dll" "$bin/VxStat.dll" "$stage/"
# Users get no debugging information.
x86_64-w64-mingw32-strip "$stage/VxSysWiz.exe" "$stage/QLNSYS.dll" "$stage/VxStat.dll"
windows_text() { iconv -f UTF-8 -t CP932 "$1" | sed 's/$/\r/' >"$2"; }
windows_text packaging/VARNOX.INI "$stage/VARNOX.INI"
windows_text packaging/README-ja.txt "$stage/README-ja.txt"
windows_text packaging/README-en.txt "$stage/README-en.txt"

# Python's zipfile when zip itself is missing.
if command -v zip >/dev/null; then
  (cd "$(dirname "$stage")" && zip -q -r -X "$zip_path" "$(basename "$stage")")
else
  python3 - "$stage" "$zip_path" <<'PY'
import os, sys, zipfile
stage, out = sys.argv[1], sys.argv[2]
base = os.path.dirname(stage)
with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
    for folder, _, files in os.walk(stage):
        for name in sorted(files):
            path = os.path.join(folder, name)
            z.write(path, os.path.relpath(path, base))
PY
fi
echo "package: $zip_path"
unzip -l "$zip_path" 2>/dev/null || true
