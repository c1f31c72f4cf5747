#!/usr/bin/env bash
# The Windows installer under wine, as an administrator deploys it: builds it once
# (scripts/package-windows.sh) and checks the package (the ZIP's files, file versions,
# the summary's language); installs it silently with the service account given as
# SERVICEID and SERVICEPASSWORD (never in the log); checks the files under Program Files,
# VARNOX.INI made with the account, the Start menu entry and the uninstall entry; starts
# the installed VxSysWiz.exe from its Start menu entry and goes through the pages to a
# registration on the simulator (127.0.0.1), which the installed account logs into; then
# edits VARNOX.INI and repairs, installs a rebuilt installer of the same version and a
# newer one over it (each replaces the product, the edited file stays); and uninstalls
# silently: nothing may be left. Last, an installation into a folder named in Japanese
# (INSTALLDIR), where the installed wizard logs in, and its uninstall.
#
#   tests/packages/msi.sh [MSI]      # MSI: test this file instead of building one
#
# The rebuilt and the newer installer are made from the one tested (a new
# ProductCode and package code, a higher version), not packed again. Uses the wine
# prefix the other wine tests share (scripts/wine-env.sh) and the Linux build's simulator
# and scramble tool ($VARNOX_LINUX_BIN, default build/linux/bin).
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
if [ -z "${VARNOX_WINE_ENV:-}" ]; then
  # No menu entries of the installed program on this machine's desktop.
  export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=};winemenubuilder.exe=d"
  exec scripts/wine-env.sh tests/packages/msi.sh "$@"
fi
# shellcheck source=../e2e/lib.sh
. tests/e2e/lib.sh

linux_bin=${VARNOX_LINUX_BIN:-$root/build/linux/bin}
title='VARNOXベース基本設定ウィザード'
[ -x "$linux_bin/varnox-basesim" ] || { echo "FAIL: no varnox-basesim in $linux_bin (build the linux preset)" >&2; exit 1; }
E2E_BASESIM=$linux_bin/varnox-basesim
E2E_FRAMED=1

e2e_begin packages-msi
if [ $# -gt 0 ]; then
  msi=$(realpath "$1")
else
  ./scripts/package-windows.sh >"$work/package-windows.log" 2>&1 || { cat "$work/package-windows.log"; exit 1; }
  msi=$work/first.msi
  cp build/VARNOX-wizard-win64.msi "$msi"
fi
echo "package: $msi"
e2e_at_exit 'wineserver -k 2>/dev/null; wineserver -w 2>/dev/null'

# ---- the package files ---------------------------------------------------------------------
if [ $# -eq 0 ]; then
  unzip -Z1 build/VARNOX-wizard-win64.zip >"$work/zip.txt"
  for file in VxSysWiz.exe vxsyswiz-cli.exe QLNSYS.dll VxStat.dll varnox-scramble.exe VARNOX.INI; do
    grep -qx "VARNOX-wizard-win64/$file" "$work/zip.txt" || fail "the ZIP lacks $file"
  done
fi
version=$(sed -n 's/^project(varnox_wizard VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
# Every program and library carries the product's version, in the File table as well.
msiinfo export "$msi" File | tail -n +4 | tr -d '\r' | awk -F'\t' '{ n = split($3, name, "|"); print name[n] "\t" $5 "\t" $6 }' \
  >"$work/file-table.txt"
for file in VxSysWiz.exe vxsyswiz-cli.exe QLNSYS.dll VxStat.dll varnox-scramble.exe; do
  grep -qx "$file"$'\t'"$version.0"$'\t1041' "$work/file-table.txt" ||
    fail "$file: no version $version.0 (language 1041) in the File table: $(grep "^$file" "$work/file-table.txt")"
done
msiinfo suminfo "$msi" >"$work/suminfo.txt"
grep -q '^Template: x64;1041$' "$work/suminfo.txt" || fail "the summary's platform and language: $(grep '^Template' "$work/suminfo.txt")"
# Its texts are in its code page, 932, as Windows shows them (UTF-8 there reads as
# mojibake).
iconv -f CP932 -t UTF-8 "$work/suminfo.txt" >"$work/suminfo-932.txt" 2>/dev/null || fail "the summary does not read in code page 932"
for field in "Subject: $title $version" "Comments: $title $version をインストールします。"; do
  grep -qxF "$field" "$work/suminfo-932.txt" ||
    fail "the summary, read in code page 932, lacks \"$field\": $(grep "^${field%%:*}:" "$work/suminfo-932.txt")"
done
pass "ZIP and MSI ship vxsyswiz-cli.exe and varnox-scramble.exe; file versions $version.0 in the File table; summary x64;1041, its subject and comments in code page 932"

# derive_msi IN OUT VERSION: IN as a different build: a new ProductCode and package code,
# the given version.
derive_msi() {
  cp "$1" "$2"
  local product package
  product=$(python3 -c 'import uuid; print("{%s}" % str(uuid.uuid4()).upper())')
  package=$(python3 -c 'import uuid; print("{%s}" % str(uuid.uuid4()).upper())')
  msibuild "$2" -q "UPDATE \`Property\` SET \`Value\` = '$product' WHERE \`Property\` = 'ProductCode'"
  msibuild "$2" -q "UPDATE \`Property\` SET \`Value\` = '$3' WHERE \`Property\` = 'ProductVersion'"
  # The versions are keys of the Upgrade table: the table is written anew.
  msiinfo export "$2" Upgrade | awk -F'\t' -v OFS='\t' -v version="$3" '
    $7 ~ /^WIX_UPGRADE_DETECTED/ { $3 = version } $7 ~ /^WIX_DOWNGRADE_DETECTED/ { $2 = version } { print }' \
    >"$work/Upgrade.idt"
  msibuild "$2" -i "$work/Upgrade.idt"
  msibuild "$2" -s "$(sed -n 's/^Subject: //p' "$work/suminfo.txt")" VARNOX "x64;1041" "$package"
}

start_xvfb
wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true
# The Windows end to end's wine settings (tests/win32e2e/winesettings.py): the Japanese
# fonts, and windows drawn by wine, which gives them the keyboard focus itself on a display
# without a window manager. This test's prefix may be a copy made before that suite ever
# wrote them there: without them the wizard's page never gets the keys.
python3 tests/win32e2e/winesettings.py "$work/settings.reg"
settings_path=$(realpath -m "$work/settings.reg")
wine regedit /S "Z:${settings_path//\//\\}" >/dev/null 2>&1
wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true

drive_c=$WINEPREFIX/drive_c
install_dir="$drive_c/Program Files/VARNOX/VxSysWiz"
ini=$install_dir/VARNOX.INI
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
# The product's uninstall entries: one "KEY<TAB>DisplayName<TAB>Publisher<TAB>DisplayVersion
# <TAB>InstallLocation" line each (the registry's texts are in the Japanese code page).
products() {
  wine reg query "$uninstall_key" /s 2>/dev/null | iconv -f CP932 -t UTF-8 | tr -d '\r' | awk -v OFS='\t' '
    function value() { return substr($0, index($0, "REG_SZ") + 10) }
    /^HKEY_/ { if (name == "VARNOX") print key, display, name, version, location; key = $0; display = name = version = location = "" }
    $1 == "DisplayName" { display = value() }
    $1 == "Publisher" { name = value() }
    $1 == "DisplayVersion" { version = value() }
    $1 == "InstallLocation" { location = value() }
    END { if (name == "VARNOX") print key, display, name, version, location }'
}
shortcuts() {
  find "$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs" "$drive_c/users" \
    -name "$title.lnk" 2>/dev/null || true
}
msiexec() {  # msiexec OPTION MSI LOG [PROPERTY=VALUE...]: silently, with a log
  local option=$1 package=$2 log=$3 code=0
  shift 3
  wine msiexec "$option" "$(winepath -w "$package")" /qn /l*v "$(winepath -w "$log")" "$@" >/dev/null 2>&1 || code=$?
  # Its exit code is the low byte of the installer's error number (67: 1603, a failed
  # action; 82: 1618, another installation under way), logged before the caller's
  # verdict (some installations here are meant to fail).
  [ "$code" = 0 ] || echo "  (msiexec $option $(basename "$package"): exit code $code)" >&2
  return "$code"
}
# The account lines VARNOX.INI should hold (the Linux build's tool scrambles as the
# installer does).
account_of() {  # account_of ID PASSWORD
  printf '%s\n' "$2" | "$linux_bin/varnox-scramble" "$1" | sed 's/^ID=/ServiceId=/; s/^Password=/ServicePassword=/'
}
has_account() { diff <(tr -d '\r' <"$ini" | grep -E '^Service(Id|Password)=') <(account_of "$1" "$2") >/dev/null; }

# What an earlier, failed run left (this prefix is shared): its products are removed.
while IFS=$'\t' read -r key _; do
  [ -n "$key" ] && wine msiexec /x "${key##*\\}" /qn >/dev/null 2>&1 || true
done < <(products)
rm -rf "$drive_c/Program Files/VARNOX"

# ---- silent install with the service account -----------------------------------------------
service_id=svc
service_pw=svcpw1
msiexec /i "$msi" "$work/install.log" SERVICEID=$service_id SERVICEPASSWORD=$service_pw ||
  fail "msiexec /i /qn SERVICEID= SERVICEPASSWORD= failed (log: $work/install.log)"
for file in VxSysWiz.exe vxsyswiz-cli.exe QLNSYS.dll VxStat.dll varnox-scramble.exe VARNOX-sample.INI VARNOX.INI README-ja.txt README-en.txt; do
  [ -f "$install_dir/$file" ] || fail "not installed: $file"
done
cmp -s "$install_dir/VARNOX-sample.INI" build/package/VARNOX-wizard-win64/VARNOX.INI || fail "the installed sample differs from the ZIP's VARNOX.INI"
has_account "$service_id" "$service_pw" || { cat "$ini"; fail "VARNOX.INI does not hold the account given to msiexec"; }
# Apart from the account, VARNOX.INI is the sample.
diff <(grep -v '^Service' "$ini") <(grep -v '^Service' "$install_dir/VARNOX-sample.INI") >/dev/null ||
  fail "VARNOX.INI differs from the sample in more than the account"
# The account is marked for Windows Installer to keep out of its log (wine's msiexec
# logs every property all the same), and the installer's own actions never log it.
msiinfo export "$msi" Property | tr -d '\r' | grep -q $'^MsiHiddenProperties\tSERVICEID;SERVICEPASSWORD;SetUpProfile;KEPTPROFILE$' ||
  fail "the account's properties are not hidden from the log"
hidden_targets=$(msiinfo export "$msi" CustomAction | tr -d '\r' | awk -F'\t' '$1 ~ /^SetUpProfile(Data)?$/ && int($2 / 8192) % 2 == 1' | wc -l)
[ "$hidden_targets" -eq 2 ] || fail "the actions carrying the account do not hide their data from the log"
grep -a -- 'SetUpProfile: ' "$work/install.log" | grep -q -e "$service_pw" -e "$service_id" &&
  fail "the installer's actions log the account"
[ -n "$(shortcuts)" ] || fail "no Start menu entry \"$title\""
entries=$(products)
[ "$(grep -c . <<<"$entries")" -eq 1 ] || fail "expected one uninstall entry, found: $entries"
IFS=$'\t' read -r _ display publisher shown_version location <<<"$entries"
[ "$display" = "$title" ] && [ "$publisher" = VARNOX ] && [ "$shown_version" = "$version" ] ||
  fail "uninstall entry: name '$display', publisher '$publisher', version '$shown_version'"
[ "$location" = 'C:\Program Files\VARNOX\VxSysWiz\' ] || fail "uninstall entry: InstallLocation '$location'"
pass "silent install with SERVICEID, SERVICEPASSWORD: nine files, VARNOX.INI with the account (hidden from the log), the Start menu entry, the uninstall entry ($display, $publisher, $shown_version, $location)"

# ---- the installed program, started from the Start menu, registers a base ------------------
start_sim wizard --service-account "$service_id:$service_pw" --modem internal --restart-seconds 1
e2e_show_on_failure "$work/wizard.sim.log"
start_program wizard wine start /unix "$(shortcuts | head -n1)"
w=$(wait_active "$title" 60 page)             # the keys go to the start page
wait_still "$w" 20
key Return                                   # the start page opens on Next
wait_window 'VARNOXベースのセキュリティ設定' 60 >/dev/null
grep -q "\"login\": \"$service_id\", \"ok\": true" "$work/wizard.transcript" ||
  fail "the installed wizard did not log in with the account given to msiexec"
wait_still "$(wait_active 'VARNOXベースのセキュリティ設定' 20)" 20
type_text 'Secret12'
key Tab
type_text 'VxBase-1'
key Return
wait_still "$(wait_active '接続回線の選択' 20)" 20
key alt+a
key alt+n
wait_still "$(wait_active 'VARNOXベースの動作モードの選択' 20)" 20
key alt+s                                    # the internal modem
key alt+n
wait_still "$(wait_active '内蔵ADSLモデムのパラメータ設定' 20)" 20
key Return                                   # the first profile of the installed VARNOX.INI
wait_still "$(wait_active '設定内容の登録' 20)" 20
key alt+s
end=$(wait_active 'ベース基本設定ウィザード終了' 120)
wait_still "$end" 20
key alt+x
wait_gone "$end" 30
stop_sim
grep -qx 'name=VxBase-1' "$work/wizard.state" && grep -qx 'adsl=include' "$work/wizard.state" &&
  grep -qx 'atm1_name=eAccess PPPoA' "$work/wizard.state" ||
  { cat "$work/wizard.state"; fail "the base did not save the registration"; }
pass "the Start menu entry's VxSysWiz.exe logs in with the installed account and registers the simulator"
wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true

# ---- the installed runner, vxsyswiz-cli.exe, in a pipe ---------------------------------------
# As a deployment script runs it: the answers file and the program directory (a copy of
# VARNOX.INI with the installed account) in folders named in Japanese, given on the
# command line; its JSON lines read through a pipe. First a read-only --inspect, then a
# registration of the same base.
# run_cli NAME ARGS...: the installed runner's standard output into $work/NAME.json, its
# exit code into $work/NAME.code.
run_cli() {
  local name=$1
  shift
  local code
  if wine "$install_dir/vxsyswiz-cli.exe" "$@" 2>"$work/$name.err" </dev/null | cat >"$work/$name.json"; then
    code=0
  else
    code=$?
  fi
  echo "$code" >"$work/$name.code"
}
# json_stream NAME: every line of $work/NAME.json is a JSON object in UTF-8; prints
# "OUTCOME<TAB>EXIT-CODE<TAB>MODEM<TAB>HEADLINES" of its result, base and page events.
json_stream() {
  python3 - "$work/$1.json" <<'PY2'
import json, sys
data = open(sys.argv[1], "rb").read()
try:
    text = data.decode("utf-8")
except UnicodeDecodeError as e:
    sys.exit(f"not UTF-8: {e}")
events = [json.loads(line) for line in text.split("\n") if line]
result = events[-1]
if result.get("type") != "result":
    sys.exit("the last line is no result: " + json.dumps(result, ensure_ascii=False))
modem = next((e["modem"] for e in events if e["type"] == "base"), "")
headlines = "|".join(e["headline"] for e in events if e["type"] == "page")
print(f"{result['outcome']}\t{result['exit_code']}\t{modem}\t{headlines}")
PY2
}
cli_dir=$work/自動設定
mkdir -p "$cli_dir/プログラム"
cp "$ini" "$cli_dir/プログラム/VARNOX.INI"
printf '[Answers]\r\nPassword=Secret12\r\nDeviceName=VxCli-1\r\nLine=adsl\r\nInternalModem=yes\r\nDialup=no\r\nProvider=eAccess PPPoA\r\n' \
  >"$cli_dir/回答.ini"
program_dir_w=$(winepath -w "$cli_dir/プログラム")
answers_w=$(winepath -w "$cli_dir/回答.ini")
[ "$(python3 -c 'import sys; print(open(sys.argv[1], "rb").read(2).hex())' "$install_dir/vxsyswiz-cli.exe")" = 4d5a ] ||
  fail "vxsyswiz-cli.exe is not installed"
# A console program: its subsystem (the optional header's Subsystem field) is 3.
python3 - "$install_dir/vxsyswiz-cli.exe" <<'PY2' || fail "vxsyswiz-cli.exe is not a console program"
import struct, sys
data = open(sys.argv[1], "rb").read()
pe = struct.unpack_from("<I", data, 0x3C)[0]
sys.exit(0 if struct.unpack_from("<H", data, pe + 24 + 68)[0] == 3 else 1)
PY2
start_sim cli --service-account "$service_id:$service_pw" --modem internal --restart-seconds 1
e2e_show_on_failure "$work/cli.sim.log"
run_cli cli-inspect --inspect --json --program-dir "$program_dir_w"
IFS=$'\t' read -r outcome code modem headlines < <(json_stream cli-inspect) ||
  { cat "$work/cli-inspect.json" "$work/cli-inspect.err"; fail "vxsyswiz-cli.exe --inspect --json: no JSON stream"; }
[ "$outcome/$code/$(cat "$work/cli-inspect.code")/$modem" = "inspected/0/0/internal" ] ||
  { cat "$work/cli-inspect.json" "$work/cli-inspect.err"; fail "vxsyswiz-cli.exe --inspect --json: $outcome, exit $code, modem '$modem'"; }
[[ "$headlines" == *'VARNOXベース基本設定ウィザードを開始します'* ]] ||
  fail "vxsyswiz-cli.exe --inspect --json: the start page's headline does not read right: $headlines"
grep -q "\"login\": \"$service_id\", \"ok\": true" "$work/cli.transcript" ||
  fail "vxsyswiz-cli.exe --inspect did not log in with the account of the program directory"
e2e_transcript_has "$work/cli.transcript" 'save sys|sys name .*' && fail "vxsyswiz-cli.exe --inspect changed the base"
run_cli cli-register --answers "$answers_w" --json --program-dir "$program_dir_w"
IFS=$'\t' read -r outcome code _ headlines < <(json_stream cli-register) ||
  { cat "$work/cli-register.json" "$work/cli-register.err"; fail "vxsyswiz-cli.exe --answers --json: no JSON stream"; }
[ "$outcome/$code/$(cat "$work/cli-register.code")" = "registered/0/0" ] ||
  { cat "$work/cli-register.json" "$work/cli-register.err"; fail "vxsyswiz-cli.exe --answers --json: $outcome, exit $code"; }
for command in 'sys name VxCli-1' 'sys adsl include' 'entry atm 1 name eAccess PPPoA' 'save sys' 'reboot'; do
  e2e_transcript_has "$work/cli.transcript" "$command" || fail "vxsyswiz-cli.exe: the base received no \"$command\""
done
stop_sim
grep -qx 'name=VxCli-1' "$work/cli.state" || { cat "$work/cli.state"; fail "vxsyswiz-cli.exe: the base did not save the registration"; }
pass "the installed vxsyswiz-cli.exe (console): --inspect --json and a registration from $answers_w with --program-dir $program_dir_w, JSON lines in UTF-8 through a pipe"
wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true

# ---- an edited VARNOX.INI stays through repair, re-installation and upgrade -----------------
printf '\r\n[Office line]\r\nSysMode=PPPoE\r\nCapsule=LLC\r\nUpVCI=35\r\nUpVPI=8\r\n' >>"$ini"
cp "$ini" "$work/edited.ini"
kept() {  # kept WHAT: VARNOX.INI is still the edited file, and one product is installed
  cmp -s "$ini" "$work/edited.ini" || { diff "$work/edited.ini" "$ini"; fail "$1 changed the edited VARNOX.INI"; }
  [ "$(products | grep -c .)" -eq 1 ] || fail "after $1: $(products)"
}
# A repair that rewrites every file ("/fa"; wine's msiexec takes it only in this form).
msiexec /i "$msi" "$work/repair.log" REINSTALL=ALL REINSTALLMODE=amus || fail "the repair failed (log: $work/repair.log)"
kept "the repair"
derive_msi "$msi" "$work/rebuilt.msi" "$version"
msiexec /i "$work/rebuilt.msi" "$work/reinstall.log" || fail "msiexec /i of the rebuilt installer failed"
kept "the rebuilt installer of the same version"
next_version=${version%.*}.$((${version##*.} + 1))
derive_msi "$msi" "$work/newer.msi" "$next_version"
msiexec /i "$work/newer.msi" "$work/upgrade.log" || fail "msiexec /i of the newer installer failed"
kept "the upgrade to $next_version"
IFS=$'\t' read -r _ _ _ shown_version _ <<<"$(products)"
[ "$shown_version" = "$next_version" ] || fail "after the upgrade the installed version is $shown_version"
# The kept file (with the scrambled account) went from the old installation to the new
# one through a file: neither its bytes, as text or in hexadecimal, nor the account are in
# a log (wine's msiexec logs every property).
profile_hex=$(od -An -v -tx1 "$ini" | tr -d ' \n')
scrambled_pw=$(tr -d '\r' <"$ini" | sed -n 's/^ServicePassword=//p')
[ ${#profile_hex} -gt 64 ] && [ -n "$scrambled_pw" ] || fail "VARNOX.INI holds no account to look for"
for log in repair reinstall upgrade; do
  grep -aqiF -e "${profile_hex:0:64}" -e "${profile_hex: -64}" "$work/$log.log" &&
    fail "the $log log holds VARNOX.INI in hexadecimal ($work/$log.log)"
  grep -aqF -e "$scrambled_pw" "$work/$log.log" && fail "the $log log holds the scrambled service password"
done
# A new account on a re-installation replaces the old one in the edited file.
msiexec /i "$work/newer.msi" "$work/account.log" REINSTALL=ALL SERVICEID=inst2 SERVICEPASSWORD=N3w_pw ||
  fail "msiexec /i REINSTALL=ALL with a new account failed"
has_account inst2 N3w_pw || { cat "$ini"; fail "a re-installation with SERVICEID, SERVICEPASSWORD did not write the new account"; }
grep -q '^\[Office line\]' "$ini" || fail "the new account cost the edited profile"
msi=$work/newer.msi
pass "repair, a rebuilt installer of $version and an upgrade to $next_version keep the edited VARNOX.INI (neither it nor its account in their logs); a new account given replaces the old"

# ---- a wrong account fails the installation, which leaves nothing ------------------------------
msiexec /x "$msi" "$work/uninstall.log" || fail "msiexec /x /qn failed (log: $work/uninstall.log)"
left_nothing() {  # left_nothing WHAT
  [ ! -e "$drive_c/Program Files/VARNOX" ] || fail "left after $1: $(find "$drive_c/Program Files/VARNOX")"
  [ -z "$(shortcuts)" ] || fail "the Start menu entry is left after $1"
  [ -z "$(products)" ] || fail "the uninstall entry is left after $1"
  wine reg query 'HKLM\Software\VARNOX' >/dev/null 2>&1 && fail "HKLM\\Software\\VARNOX is left after $1"
  return 0
}
left_nothing "the silent uninstall"
pass "silent uninstall: no file (VARNOX.INI included), Start menu entry or registry key left"
msiexec /i "$msi" "$work/wrong.log" SERVICEID=svc SERVICEPASSWORD='far too long' &&
  fail "msiexec /i accepted an account VARNOX.INI cannot hold"
left_nothing "an installation with a wrong account"
pass "an account VARNOX.INI cannot hold fails the installation, which leaves nothing"

# ---- a rolled-back installation, re-installation or uninstallation leaves VARNOX.INI as it was ----
# Each deferred action on VARNOX.INI has a rollback action just before it, on the same
# condition, and a commit action (wixl drops both flags; the packaging script sets them).
msiinfo export "$msi" CustomAction | tr -d '\r' >"$work/CustomAction.txt"
msiinfo export "$msi" InstallExecuteSequence | tr -d '\r' >"$work/InstallExecuteSequence.txt"
field() { awk -F'\t' -v a="$2" -v c="$3" '$1 == a { print $c }' "$work/$1.txt"; }
for action in SetUpProfile RemoveProfile; do
  for kind in Rollback:1280 Commit:1536; do  # in the script (0x400) and rollback (0x100) or commit (0x200)
    type=$(field CustomAction "$action${kind%:*}" 2)
    [ -n "$type" ] && [ $((type & 0x700)) -eq "${kind#*:}" ] ||
      fail "$action has no ${kind%:*} action (type '${type}') in the installer"
  done
  [ "$(field InstallExecuteSequence "${action}Rollback" 3)" = $(($(field InstallExecuteSequence "$action" 3) - 1)) ] &&
    [ "$(field InstallExecuteSequence "${action}Rollback" 2)" = "$(field InstallExecuteSequence "$action" 2)" ] ||
    fail "${action}Rollback is not scheduled just before $action on its condition"
done
# A real failure: a copy of the installer with one more deferred action at the end of the
# script that fails when VXFORCEFAIL is set (SetUpProfile's entry once more, in the script
# with the installer's rights, given no data, which it refuses without touching anything;
# wine's msiexec lets a missing entry or a failing program pass).
cp "$msi" "$work/failing.msi"
msibuild "$work/failing.msi" -q "INSERT INTO \`CustomAction\` (\`Action\`, \`Type\`, \`Source\`, \`Target\`) VALUES ('ForcedFailure', 3073, 'VxSetupActions', 'SetUpProfile')"
msibuild "$work/failing.msi" -q "INSERT INTO \`InstallExecuteSequence\` (\`Action\`, \`Condition\`, \`Sequence\`) VALUES ('ForcedFailure', 'VXFORCEFAIL', 6599)"
msiexec /i "$work/failing.msi" "$work/failed-install.log" SERVICEID=svc SERVICEPASSWORD=svcpw1 VXFORCEFAIL=1 &&
  fail "the forced failure did not fail the installation"
[ ! -e "$ini" ] || { cat "$ini"; fail "a failed installation left VARNOX.INI (log: $work/failed-install.log)"; }
left_nothing "a failed installation"
# Wine's msiexec runs the rollback actions after a failed first installation (above) but
# not after a failed re-installation, so they are also run here as Windows Installer runs
# them after a failure: a copy of the installer with the two rollback actions made ordinary
# deferred ones at the end of the script, when VXROLLBACK is set.
cp "$msi" "$work/rolledback.msi"
at=6597
for action in SetUpProfileRollback RemoveProfileRollback; do
  msibuild "$work/rolledback.msi" -q "UPDATE \`CustomAction\` SET \`Type\` = $(($(field CustomAction "$action" 2) & ~0x100)) WHERE \`Action\` = '$action'"
  msibuild "$work/rolledback.msi" -q "UPDATE \`InstallExecuteSequence\` SET \`Sequence\` = $at, \`Condition\` = 'VXROLLBACK AND ($(field InstallExecuteSequence "$action" 2))' WHERE \`Action\` = '$action'"
  at=$((at + 1))
done
msiexec /i "$work/rolledback.msi" "$work/rolledback-install.log" SERVICEID=svc SERVICEPASSWORD=svcpw1 VXROLLBACK=1 ||
  fail "msiexec /i of the rolled-back copy failed (log: $work/rolledback-install.log)"
[ ! -e "$ini" ] || { cat "$ini"; fail "a rolled-back installation left VARNOX.INI (log: $work/rolledback-install.log)"; }
msiexec /i "$work/rolledback.msi" "$work/install-2.log" REINSTALL=ALL REINSTALLMODE=amus SERVICEID=svc SERVICEPASSWORD=svcpw1 ||
  fail "msiexec /i REINSTALL=ALL failed (log: $work/install-2.log)"
has_account svc svcpw1 || fail "the re-installation made no VARNOX.INI with the account"
printf '\r\n[Office line]\r\nSysMode=PPPoE\r\nCapsule=LLC\r\nUpVCI=35\r\nUpVPI=8\r\n' >>"$ini"
cp "$ini" "$work/before-rollback.ini"
as_before() {  # as_before WHAT LOG
  [ -f "$ini" ] || fail "$1 lost VARNOX.INI (log: $2)"
  cmp -s "$ini" "$work/before-rollback.ini" || { diff "$work/before-rollback.ini" "$ini"; fail "$1 changed VARNOX.INI (log: $2)"; }
}
msiexec /i "$work/rolledback.msi" "$work/rolledback-reinstall.log" REINSTALL=ALL REINSTALLMODE=amus \
  SERVICEID=inst3 SERVICEPASSWORD=Other_1 VXROLLBACK=1 || fail "the rolled-back re-installation failed"
as_before "a rolled-back re-installation with a new account" "$work/rolledback-reinstall.log"
msiexec /x "$work/rolledback.msi" "$work/rolledback-uninstall.log" VXROLLBACK=1 || fail "the rolled-back uninstallation failed"
as_before "a rolled-back uninstallation" "$work/rolledback-uninstall.log"
rm -rf "$drive_c/Program Files/VARNOX"   # the product itself is gone: wine rolled nothing else back
left_nothing "the rolled-back uninstallation"
pass "rollback: the actions are scheduled for it; a failed installation leaves no VARNOX.INI; rolled back, an installation leaves none, a re-installation with a new account and an uninstallation leave it byte for byte"

# ---- no folder given: the actions never fall back on the current folder -------------------------
# The installer with the folder of its actions taken from VXFOLDER instead of INSTALLDIR,
# so that a run without it hands them an empty one. VARNOX.INI files in the folders a
# relative name could reach must stay as they are.
cp "$msi" "$work/nofolder.msi"
msiinfo export "$work/nofolder.msi" CustomAction | awk -F'\t' -v OFS='\t' \
  'NR > 3 && $1 ~ /^(SetUp|Remove)Profile.*Data$/ { gsub(/\[INSTALLDIR\]/, "[VXFOLDER]", $4) } { print }' >"$work/CustomAction.idt"
msibuild "$work/nofolder.msi" -i "$work/CustomAction.idt"
mkdir -p "$work/cwd"
planted=("$work/cwd/VARNOX.INI" "$drive_c/windows/system32/VARNOX.INI" "$drive_c/windows/VARNOX.INI" "$drive_c/VARNOX.INI")
for file in "${planted[@]}"; do printf '[VARNOX]\r\nServiceId=\r\nServicePassword=\r\n' >"$file"; done
untouched() {  # untouched WHAT
  local file
  for file in "${planted[@]}"; do
    [ -f "$file" ] || fail "$1 deleted $file"
    [ "$(cat "$file")" = "$(printf '[VARNOX]\r\nServiceId=\r\nServicePassword=\r\n')" ] || fail "$1 wrote into $file"
  done
}
(cd "$work/cwd" && msiexec /i "$work/nofolder.msi" "$work/nofolder-install.log" SERVICEID=svc SERVICEPASSWORD=svcpw1) &&
  fail "an installation whose actions were given no folder succeeded"
untouched "an installation with no folder for its actions"
grep -aq 'SetUpProfile: the installation folder (INSTALLDIR) is empty' "$work/nofolder-install.log" ||
  fail "the failed installation does not say that the folder is empty"
(cd "$work/cwd" && msiexec /i "$work/nofolder.msi" "$work/nofolder-install-2.log" SERVICEID=svc SERVICEPASSWORD=svcpw1 \
  VXFOLDER='C:\Program Files\VARNOX\VxSysWiz\') || fail "msiexec /i with VXFOLDER failed"
has_account svc svcpw1 || fail "VARNOX.INI has no account after the installation with VXFOLDER"
(cd "$work/cwd" && msiexec /x "$work/nofolder.msi" "$work/nofolder-uninstall.log") || fail "msiexec /x failed"
untouched "an uninstallation with no folder for its actions"
grep -aq 'RemoveProfile: the installation folder (INSTALLDIR) is empty' "$work/nofolder-uninstall.log" ||
  fail "the uninstallation does not say that it was given no folder"
rm -f "${planted[@]}"
rm -rf "$drive_c/Program Files/VARNOX"   # VARNOX.INI, left where the folder was not known
pass "given no folder, the installation fails naming it, and the uninstallation deletes nothing: no VARNOX.INI elsewhere touched"

# ---- an installation into a folder named in Japanese ----------------------------------------
# INSTALLDIR as an administrator may give it: the installed wizard finds VARNOX.INI there
# and logs in with the account. Wine's msiexec takes the folders of an uninstall from the
# Directory table, not from where the components went (its log names the default folder)
# and leaves the files of any other INSTALLDIR: only the uninstall entry is checked here,
# the folder goes with the test.
japanese_dir='C:\ツール\設定ウィザード\'
japanese_unix=$drive_c/ツール/設定ウィザード
rm -rf "$drive_c/ツール"
e2e_at_exit "rm -rf '$drive_c/ツール'"
msiexec /i "$msi" "$work/japanese.log" INSTALLDIR="$japanese_dir" SERVICEID=$service_id SERVICEPASSWORD=$service_pw ||
  fail "msiexec /i INSTALLDIR=$japanese_dir failed (log: $work/japanese.log)"
ini=$japanese_unix/VARNOX.INI
has_account "$service_id" "$service_pw" || fail "no VARNOX.INI with the account in $japanese_dir"
start_sim japanese --service-account "$service_id:$service_pw"
start_program -C "$japanese_unix" japanese wine VxSysWiz.exe
w=$(wait_active "$title" 60 page)             # the keys go to the start page
wait_still "$w" 20
key Return                                   # the start page's Next: the probe
wait_window 'VARNOXベースのセキュリティ設定' 60 >/dev/null
grep -q "\"login\": \"$service_id\", \"ok\": true" "$work/japanese.transcript" ||
  fail "the wizard installed in $japanese_dir did not log in with its account"
wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true
stop_sim
msiexec /x "$msi" "$work/japanese-uninstall.log" || fail "msiexec /x of the installation in $japanese_dir failed"
[ -z "$(products)" ] || fail "the uninstall entry is left after the uninstall from $japanese_dir"
pass "INSTALLDIR=$japanese_dir: VARNOX.INI with the account, the installed wizard logs in, the uninstall entry goes"
