#!/usr/bin/env bash
# Builds the Windows program (preset windows) and packs it for users, in two forms:
#   build/VARNOX-wizard-win64.zip  the files in one folder
#   build/VARNOX-wizard-win64.msi  an installer (wixl): C:\Program Files\VARNOX\VxSysWiz,
#                                  a Start menu entry, an uninstall entry
# (build directory: $VARNOX_WINDOWS_BUILD, default build/windows). Both hold VxSysWiz.exe,
# vxsyswiz-cli.exe (the unattended wizard, a console program), QLNSYS.dll, VxStat.dll, varnox-scramble.exe, a sample VARNOX.INI (service account left
# for the installer; the MSI installs it as VARNOX-sample.INI and makes VARNOX.INI from
# it, with the account given as SERVICEID and SERVICEPASSWORD) and the read-me files.
# Texts are put into the form Windows users expect: Shift-JIS with CR LF line ends.
set -euo pipefail
cd "$(dirname "$0")/.."

need=()
command -v x86_64-w64-mingw32-g++-posix >/dev/null || need+=(g++-mingw-w64-x86-64-posix)
command -v cmake >/dev/null || need+=(cmake)
command -v ninja >/dev/null || need+=(ninja-build)
command -v iconv >/dev/null || need+=(libc-bin)
command -v wixl >/dev/null || need+=(wixl)
command -v msibuild >/dev/null || need+=(msitools)
if [ ${#need[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
fi

build_dir=${VARNOX_WINDOWS_BUILD:-build/windows}
cmake --preset windows -B "$build_dir" >/dev/null
cmake --build "$build_dir" -j "$(nproc)" --target VxSysWiz vxsyswiz-cli varnox_qlnsys varnox_vxstat \
  varnox-scramble varnox_installer_actions

bin=$build_dir/bin
stage=build/package/VARNOX-wizard-win64
zip_path=$PWD/build/VARNOX-wizard-win64.zip
rm -rf "$stage" "$zip_path"
mkdir -p "$stage"
# The build's install rules put the program and the libraries in one folder; users get
# no debugging information.
cmake --install "$build_dir" --component wizard --prefix "$stage" --strip >/dev/null
for file in VxSysWiz.exe vxsyswiz-cli.exe QLNSYS.dll VxStat.dll varnox-scramble.exe; do
  [ -f "$stage/$file" ] || { echo "package-windows: $file was not installed" >&2; exit 1; }
done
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

# The installer. wixl takes the files by paths relative to here. Its strings go into
# the database in the Japanese code page (WINDOWS_LANGUAGE=ja), and the database is then
# marked as being in that code page, so that Windows shows the names right whatever the
# system's own code page.
msi_path=$PWD/build/VARNOX-wizard-win64.msi
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build_dir/CMakeCache.txt")
actions=$(find "$build_dir" -name VxSetupActions.dll -print -quit)
[ -n "$actions" ] || { echo "package-windows: no VxSetupActions.dll in $build_dir" >&2; exit 1; }
# The actions go into the installer only, without debugging information.
stripped_actions=build/package/VxSetupActions.dll
x86_64-w64-mingw32-strip -o "$stripped_actions" "$actions"
rm -f "$msi_path"
WINDOWS_LANGUAGE=ja wixl -a x64 -D Version="$version" -D StageDir="$(realpath --relative-to=. "$stage")" \
  -D IconFile=resources/art/MAINICON.ico -D ActionsDll="$stripped_actions" \
  -o "$msi_path" packaging/windows/VxSysWiz.wxs
tables=$(mktemp -d)
printf '\r\n\r\n932\t_ForceCodepage\r\n' >"$tables/_ForceCodepage.idt"
# Every build has its own ProductCode: a rebuilt installer of the same version replaces
# the installed one instead of going beside it. The upgrade search includes the version
# itself (attribute 0x200 beside "migrate features"; wixl has no setting for it).
msiinfo export "$msi_path" Upgrade >"$tables/Upgrade.idt"
sed -i 's/^\({[0-9A-F-]*}\)\t\t\([0-9.]*\)\t\t1\t\tWIX_UPGRADE_DETECTED/\1\t\t\2\t\t513\t\tWIX_UPGRADE_DETECTED/' \
  "$tables/Upgrade.idt"
grep -q $'\t513\t\tWIX_UPGRADE_DETECTED' "$tables/Upgrade.idt" ||
  { echo "package-windows: unexpected Upgrade table from wixl" >&2; exit 1; }
WINDOWS_LANGUAGE=ja msibuild "$msi_path" -i "$tables/_ForceCodepage.idt" -i "$tables/Upgrade.idt"
rm -rf "$tables"
# The summary names the product's language (wixl writes 1033 whatever it is told) and
# keeps wixl's package code; its subject is in the database's code page.
package_code=$(msiinfo suminfo "$msi_path" 2>/dev/null | sed -n 's/^Revision number (UUID): //p')
subject=$(printf 'VARNOXベース基本設定ウィザード %s' "$version" | iconv -f UTF-8 -t CP932)
msibuild "$msi_path" -s "$subject" VARNOX "x64;1041" "$package_code"
# Its comments too (wixl writes them in UTF-8, which a code-page-932 summary shows as
# mojibake); msibuild cannot set them, libmsi itself can.
comments=$(printf 'VARNOXベース基本設定ウィザード %s をインストールします。' "$version" | iconv -f UTF-8 -t CP932)
python3 - "$msi_path" "$comments" <<'PY'
import ctypes, os, sys
path, comments = sys.argv[1], os.fsencode(sys.argv[2])
msi = ctypes.CDLL("libmsi.so.0")
gobject = ctypes.CDLL("libgobject-2.0.so.0")
error = ctypes.c_void_p()
msi.libmsi_database_new.restype = ctypes.c_void_p
msi.libmsi_database_new.argtypes = [ctypes.c_char_p, ctypes.c_uint, ctypes.c_char_p, ctypes.c_void_p]
msi.libmsi_summary_info_new.restype = ctypes.c_void_p
msi.libmsi_summary_info_new.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_void_p]
msi.libmsi_summary_info_set_string.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_char_p, ctypes.c_void_p]
msi.libmsi_summary_info_persist.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
msi.libmsi_database_commit.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
gobject.g_object_unref.argtypes = [ctypes.c_void_p]
TRANSACT, COMMENTS = 1 << 2, 6  # LIBMSI_DB_FLAGS_TRANSACT, LIBMSI_PROPERTY_COMMENTS
database = msi.libmsi_database_new(os.fsencode(path), TRANSACT, None, ctypes.byref(error))
summary = database and msi.libmsi_summary_info_new(database, 20, ctypes.byref(error))
if not (summary and msi.libmsi_summary_info_set_string(summary, COMMENTS, comments, ctypes.byref(error))
        and msi.libmsi_summary_info_persist(summary, ctypes.byref(error))
        and msi.libmsi_database_commit(database, ctypes.byref(error))):
    sys.exit("package-windows: cannot set the summary's comments")
gobject.g_object_unref(summary)
gobject.g_object_unref(database)
PY
msiinfo suminfo "$msi_path" | sed -n 's/^Comments: //p' | iconv -f CP932 -t UTF-8 | grep -q 'をインストールします。$' ||
  { echo "package-windows: the summary's comments are not in code page 932" >&2; exit 1; }
# The service account's properties reach an elevated installation's server side.
msibuild "$msi_path" -q "UPDATE \`Property\` SET \`Value\` = 'SERVICEID;SERVICEPASSWORD;WIX_DOWNGRADE_DETECTED;WIX_UPGRADE_DETECTED' WHERE \`Property\` = 'SecureCustomProperties'"
msiinfo export "$msi_path" Property | grep -q $'^SecureCustomProperties\tSERVICEID;' ||
  { echo "package-windows: SecureCustomProperties not set" >&2; exit 1; }
# Custom action flags wixl drops: "hide target" (0x2000) for the actions that carry the
# account, which keeps their data out of the log; "rollback" (0x100) and "commit" (0x200)
# in the script (0x400) for the actions that undo and finish the work on VARNOX.INI
# (wixl takes Execute="rollback" and "commit" as immediate).
for action_flags in SetUpProfileData:0x2000 SetUpProfile:0x2000 SetUpProfileRollback:0x500 \
    RemoveProfileRollback:0x500 SetUpProfileCommit:0x600 RemoveProfileCommit:0x600; do
  action=${action_flags%%:*}
  type=$(msiinfo export "$msi_path" CustomAction | tr -d '\r' | awk -F'\t' -v a="$action" '$1 == a { print $2 }')
  [ -n "$type" ] || { echo "package-windows: no custom action $action" >&2; exit 1; }
  msibuild "$msi_path" -q "UPDATE \`CustomAction\` SET \`Type\` = $((type | ${action_flags#*:})) WHERE \`Action\` = '$action'"
done
# File versions (wixl leaves them out): each program's and library's own, read from its
# version information, so that Windows Installer compares versions, not dates, when it
# replaces a file; their language is the product's.
pe_version() {  # the FILEVERSION of a Windows program or DLL, "a.b.c.d"
  python3 - "$1" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
at = data.find(struct.pack("<I", 0xFEEF04BD))
if at < 0:
    sys.exit("no version information in " + sys.argv[1])
ms, ls = struct.unpack_from("<II", data, at + 8)
print(f"{ms >> 16}.{ms & 0xFFFF}.{ls >> 16}.{ls & 0xFFFF}")
PY
}
for file in VxSysWiz.exe vxsyswiz-cli.exe QLNSYS.dll VxStat.dll varnox-scramble.exe; do
  file_version=$(pe_version "$stage/$file")
  key=$(msiinfo export "$msi_path" File | awk -F'\t' -v name="$file" '$3 ~ ("(^|\\|)" name "$") { print $1 }')
  [ -n "$key" ] || { echo "package-windows: $file is not in the installer's File table" >&2; exit 1; }
  msibuild "$msi_path" -q "UPDATE \`File\` SET \`Version\` = '$file_version', \`Language\` = '1041' WHERE \`File\` = '$key'"
done
echo "package: $msi_path"
msiinfo export "$msi_path" File | tail -n +4 | cut -f3,4
