#!/usr/bin/env bash
# The Windows installer under wine, as an administrator would use it: builds it
# (scripts/package-windows.sh), installs it silently, checks the files under Program
# Files, the Start menu entry and the uninstall entry, starts the installed VxSysWiz.exe
# from its Start menu entry on a virtual display until its start page shows (the device
# library pointed at the simulator on 127.0.0.1), installs a rebuilt installer of the same
# version over it (it must replace, not add), and uninstalls silently: nothing may be left.
#
#   tests/packages/msi.sh [MSI]      # MSI: test this file instead of building one
#
# Uses the wine prefix the other wine tests share (scripts/wine-env.sh) and the Linux
# build's simulator ($VARNOX_LINUX_BIN, default build/linux/bin).
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
if [ -z "${VARNOX_WINE_ENV:-}" ]; then
  # No menu entries of the installed program on this machine's desktop.
  export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=};winemenubuilder.exe=d"
  exec scripts/wine-env.sh tests/packages/msi.sh "$@"
fi

linux_bin=${VARNOX_LINUX_BIN:-$root/build/linux/bin}
title='VARNOXベース基本設定ウィザード'
[ -x "$linux_bin/varnox-basesim" ] || { echo "FAIL: no varnox-basesim in $linux_bin (build the linux preset)" >&2; exit 1; }

work=$(mktemp -d "$root/build/packages-msi.XXXXXX")
build_msi() {  # build_msi OUT: a freshly built installer (a new ProductCode each time)
  ./scripts/package-windows.sh >"$work/package-windows.log" 2>&1 || { cat "$work/package-windows.log"; exit 1; }
  cp build/VARNOX-wizard-win64.msi "$1"
}
if [ $# -gt 0 ]; then
  msi=$(realpath "$1")
  rebuilt=""
else
  build_msi "$work/first.msi"
  build_msi "$work/second.msi"
  msi=$work/first.msi
  rebuilt=$work/second.msi
fi
echo "package: $msi"

pids=()
cleanup() {
  local code=$?
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  [ $code -eq 0 ] && rm -rf "$work"
  [ $code -ne 0 ] && echo "work directory kept: $work"
  exit $code
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
pass() { echo "ok - $*"; }

exec 5>"$work/display"
Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")"
wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true

drive_c=$WINEPREFIX/drive_c
install_dir="$drive_c/Program Files/VARNOX/VxSysWiz"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
# The product's uninstall entries: one "KEY<TAB>DisplayName<TAB>Publisher<TAB>DisplayVersion"
# line each (the registry's texts are in the Japanese code page).
products() {
  wine reg query "$uninstall_key" /s 2>/dev/null | iconv -f CP932 -t UTF-8 | tr -d '\r' | awk -v OFS='\t' '
    /^HKEY_/ { if (name == "VARNOX") print key, display, name, version; key = $0; display = name = version = "" }
    $1 == "DisplayName" { display = substr($0, index($0, "REG_SZ") + 10) }
    $1 == "Publisher" { name = substr($0, index($0, "REG_SZ") + 10) }
    $1 == "DisplayVersion" { version = substr($0, index($0, "REG_SZ") + 10) }
    END { if (name == "VARNOX") print key, display, name, version }'
}
shortcuts() {
  find "$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs" "$drive_c/users" \
    -name "$title.lnk" 2>/dev/null || true
}
msiexec() {  # msiexec /i|/x MSI LOG: silently, with a log
  wine msiexec "$1" "$(winepath -w "$2")" /qn /l*v "$(winepath -w "$3")" >/dev/null 2>&1
}

# What an earlier, failed run left (this prefix is shared): its products are removed.
while IFS=$'\t' read -r key _; do
  [ -n "$key" ] && wine msiexec /x "${key##*\\}" /qn >/dev/null 2>&1 || true
done < <(products)

# ---- silent install ------------------------------------------------------------------------
msiexec /i "$msi" "$work/install.log" || fail "msiexec /i /qn failed (log: $work/install.log)"
for file in VxSysWiz.exe QLNSYS.dll VxStat.dll VARNOX.INI README-ja.txt README-en.txt; do
  [ -f "$install_dir/$file" ] || fail "not installed: $file"
done
cmp -s "$install_dir/VARNOX.INI" build/package/VARNOX-wizard-win64/VARNOX.INI || fail "the installed VARNOX.INI differs from the ZIP's"
[ -n "$(shortcuts)" ] || fail "no Start menu entry \"$title\""
entries=$(products)
[ "$(grep -c . <<<"$entries")" -eq 1 ] || fail "expected one uninstall entry, found: $entries"
version=$(sed -n 's/^project(varnox_wizard VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
IFS=$'\t' read -r _ display publisher shown_version <<<"$entries"
[ "$display" = "$title" ] && [ "$publisher" = VARNOX ] && [ "$shown_version" = "$version" ] ||
  fail "uninstall entry: name '$display', publisher '$publisher', version '$shown_version'"
pass "silent install: six files in Program Files\\VARNOX\\VxSysWiz, the Start menu entry, the uninstall entry ($display, $publisher, $shown_version)"

# ---- the installed program, started from the Start menu ------------------------------------
"$linux_bin/varnox-basesim" --listen 127.0.0.1:0 --port-file "$work/port" --state "$work/state" \
  --transcript "$work/transcript" --service-account svc:svcpw --modem internal >"$work/sim.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.05; done
[ -s "$work/port" ] || fail "the simulator did not start"
export VARNOX_BASE_ADDRESS=127.0.0.1 VARNOX_BASE_PORT=$(cat "$work/port")
link=$(shortcuts | head -n1)
wine start /unix "$link" >"$work/wizard.out" 2>&1 &
pids+=($!)
page=""
for _ in $(seq 300); do
  for id in $(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null); do
    WIDTH=0
    eval "$(xdotool getwindowgeometry --shell "$id" 2>/dev/null)"
    [ "$WIDTH" -ge 632 ] && page=$id
  done
  [ -n "$page" ] && break
  sleep 0.1
done
[ -n "$page" ] || { import -window root "$work/failure.png" 2>/dev/null || true; fail "no start page within 30 s"; }
pass "the Start menu entry starts the installed VxSysWiz.exe: its start page shows"
wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true

# ---- a rebuilt installer of the same version replaces the installed one ----------------------
if [ -n "$rebuilt" ]; then
  msiexec /i "$rebuilt" "$work/reinstall.log" || fail "msiexec /i of the rebuilt installer failed"
  entries=$(products)
  [ "$(grep -c . <<<"$entries")" -eq 1 ] || fail "after the rebuilt installer: $entries"
  [ -f "$install_dir/VxSysWiz.exe" ] || fail "the rebuilt installer left no program"
  msi=$rebuilt
  pass "a rebuilt installer of the same version replaces the installed product"
fi

# ---- silent uninstall ------------------------------------------------------------------------
msiexec /x "$msi" "$work/uninstall.log" || fail "msiexec /x /qn failed (log: $work/uninstall.log)"
[ ! -e "$drive_c/Program Files/VARNOX" ] || fail "left: $(find "$drive_c/Program Files/VARNOX")"
[ -z "$(shortcuts)" ] || fail "the Start menu entry is left"
[ -z "$(products)" ] || fail "the uninstall entry is left"
wine reg query 'HKLM\Software\VARNOX' >/dev/null 2>&1 && fail "HKLM\\Software\\VARNOX is left"
pass "silent uninstall: no file, Start menu entry or registry key left"
