#!/usr/bin/env bash
# The Debian package, as an administrator gets it: builds it (scripts/package-linux.sh),
# checks it with lintian, appstreamcli and desktop-file-validate, installs it on this
# machine with apt-get with the service account preseeded in debconf (a silent install),
# runs the installed programs against the installed simulator on 127.0.0.1 (the
# unattended wizard through a whole registration; the desktop wizard, when the package
# has it, up to its start page on a virtual display), edits /etc/varnox/VARNOX.INI,
# upgrades to a newer package (the edit stays), changes the account with
# dpkg-reconfigure (the installed wizard then logs in with the new one), and purges the
# package: none of its files, nor its debconf answers, may be left.
#
#   tests/packages/deb.sh [DEB]      # DEB: test this file instead of building one
#
# Installing needs root (CI) or sudo. The package must not be installed beforehand,
# unless an earlier run of this test left it (a marker in build/ says so): the test
# would otherwise remove someone's installation and its configuration.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
# shellcheck source=../e2e/lib.sh
. tests/e2e/lib.sh
package=varnox-wizard
title='VARNOXベース基本設定ウィザード'
ini=/etc/varnox/VARNOX.INI

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "FAIL: installing the package needs root or sudo" >&2; exit 1; }
  sudo="sudo"
fi
apt_get() { $sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=120 -y -q "$@"; }
# Answers to the package's questions, as a preseed file gives them.
preseed() {  # preseed ID PASSWORD
  printf '%s %s/service-id string %s\n%s %s/service-password password %s\n' \
    "$package" "$package" "$1" "$package" "$package" "$2" | $sudo debconf-set-selections
}

# One run at a time on a machine: they would install and remove the same package.
mkdir -p build
exec 8>build/packages-test.lock
flock 8
marker=$root/build/packages-test.installed

if [ $# -gt 0 ]; then
  deb=$(realpath "$1")
else
  ./scripts/package-linux.sh >build/package-linux.log 2>&1 || { cat build/package-linux.log; exit 1; }
  deb=$(sed -n 's/^package: //p' build/package-linux.log)
fi
[ -f "$deb" ] || { echo "FAIL: no package built" >&2; exit 1; }
echo "package: $deb"

e2e_begin packages-deb
installed=0
purge_if_installed() {
  # A failure part way still removes what this run installed.
  if [ $installed -eq 1 ]; then
    apt_get remove --purge "$package" >>"$work/apt.log" 2>&1 && rm -f "$marker"
  fi
}
e2e_at_exit purge_if_installed

# ---- the package file --------------------------------------------------------------------
# Every warning or error fails, except those README.md ("Installing") justifies; the
# informational and pedantic tags are shown.
lintian_out=$work/lintian.txt
if ! lintian --info --display-info --pedantic --fail-on error,warning \
    --suppress-tags initial-upload-closes-no-bugs "$deb" >"$lintian_out" 2>&1; then
  cat "$lintian_out"
  fail "lintian finds fault with the package"
fi
grep -v 'running with root privileges' "$lintian_out" | grep '^[EWIPX]:' || true
pass "lintian: no error, no warning"

dpkg-deb -c "$deb" >"$work/listing"
awk '{print $6}' "$work/listing" | sed 's,^\./,/,; s,/$,,' | grep -v '^$' >"$work/contents"
desktop=0
grep -qx /usr/share/applications/vxsyswiz.desktop "$work/contents" && desktop=1
# The Ansible collection, where Debian's ansible-core finds it.
collection=/usr/share/ansible/collections/ansible_collections/varnox/base
expected=(
  /usr/bin/vxsyswiz-cli /usr/bin/varnox-basesim /usr/bin/varnox-scramble
  /usr/libexec/vxsyswiz/vxsyswiz-cli /usr/libexec/vxsyswiz/libqlnsys.so /usr/libexec/vxsyswiz/libvxstat.so
  /usr/libexec/vxsyswiz/VARNOX.INI /usr/libexec/vxsyswiz/QLNSYS.INI
  /etc/varnox/QLNSYS.INI /usr/share/$package/VARNOX.INI
  /usr/share/doc/$package/copyright /usr/share/doc/$package/changelog.Debian.gz /usr/share/doc/$package/runner-events.md.gz
  /usr/share/man/man1/vxsyswiz-cli.1.gz /usr/share/man/man1/varnox-basesim.1.gz
  /usr/share/man/man1/varnox-scramble.1.gz
  $collection/galaxy.yml $collection/plugins/modules/base.py $collection/plugins/modules/base_info.py
  $collection/plugins/module_utils/runner.py
)
[ $desktop -eq 1 ] && expected+=(
  /usr/bin/vxsyswiz /usr/libexec/vxsyswiz/vxsyswiz
  /usr/share/icons/hicolor/48x48/apps/vxsyswiz.png /usr/share/icons/hicolor/256x256/apps/vxsyswiz.png
  /usr/share/man/man1/vxsyswiz.1.gz
  /usr/share/metainfo/example.varnox.vxsyswiz.metainfo.xml
)
for path in "${expected[@]}"; do grep -qx "$path" "$work/contents" || fail "the package lacks $path"; done
# VARNOX.INI is the maintainer scripts' file, never the package's own.
grep -qx "$ini" "$work/contents" && fail "the package ships $ini (the maintainer scripts make it)"
# The commands are links into the program directory, which the programs resolve.
programs=(vxsyswiz-cli)
[ $desktop -eq 1 ] && programs+=(vxsyswiz)
for name in "${programs[@]}"; do
  grep -q " \./usr/bin/$name -> \.\./libexec/vxsyswiz/$name\$" "$work/listing" ||
    fail "/usr/bin/$name is not a link to ../libexec/vxsyswiz/$name"
done
# Nothing outside the package's own places (no headers, no static libraries, no tests).
stray=$(grep -v -E '^/(etc|etc/varnox(/QLNSYS\.INI)?|usr|usr/bin(/[^/]+)?|usr/libexec|usr/libexec/vxsyswiz(/[^/]+)?|usr/share|usr/share/(doc|man|man/man1|applications|icons|metainfo)|usr/share/'"$package"'(/VARNOX\.INI)?|usr/share/doc/'"$package"'(/.*)?|usr/share/man/man1/[^/]+\.1\.gz|usr/share/applications/vxsyswiz\.desktop|usr/share/metainfo/example\.varnox\.vxsyswiz\.metainfo\.xml|usr/share/icons/hicolor(/[0-9x]+(/apps(/vxsyswiz\.png)?)?)?|usr/share/ansible(/collections(/ansible_collections(/varnox(/base(/.*)?)?)?)?)?)$' \
  "$work/contents" || true)
[ -z "$stray" ] || fail "unexpected files in the package: $stray"
dpkg-deb -e "$deb" "$work/control"
for file in config postinst postrm templates; do [ -f "$work/control/$file" ] || fail "no $file in the package's control area"; done
grep -q '^Description-ja\.UTF-8: ' "$work/control/templates" || fail "the questions have no Japanese translation"
depends=$(dpkg-deb -f "$deb" Depends)
case "$depends" in *libc6*) ;; *) fail "no dependencies worked out from the binaries: '$depends'" ;; esac
case "$depends" in *debconf*) ;; *) fail "the maintainer scripts' debconf is not among the dependencies: '$depends'" ;; esac
if [ $desktop -eq 1 ]; then
  case "$depends" in *libgtk-3-0*) ;; *) fail "the desktop wizard's GTK is not among the dependencies: '$depends'" ;; esac
fi
pass "contents ($(wc -l <"$work/contents") paths; desktop wizard: $([ $desktop -eq 1 ] && echo yes || echo no)); Depends: $depends"

if [ $desktop -eq 1 ]; then
  dpkg-deb -x "$deb" "$work/tree"
  desktop-file-validate "$work/tree/usr/share/applications/vxsyswiz.desktop" >"$work/desktop-file-validate.txt" 2>&1 ||
    { cat "$work/desktop-file-validate.txt"; fail "desktop-file-validate finds fault with the desktop entry"; }
  [ ! -s "$work/desktop-file-validate.txt" ] || { cat "$work/desktop-file-validate.txt"; fail "desktop-file-validate has remarks"; }
  # With the network checks (a URL that cannot be fetched is a warning): software centres
  # and Debian's own checks run them.
  appstreamcli validate "$work/tree/usr/share/metainfo/example.varnox.vxsyswiz.metainfo.xml" \
    >"$work/appstream.txt" 2>&1 || { cat "$work/appstream.txt"; fail "appstreamcli validate finds fault with the metainfo"; }
  pass "desktop-file-validate and appstreamcli validate (network checks included) pass the desktop entry and the metainfo"
fi

# ---- silent install with a preseeded account -----------------------------------------------
if dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed\|config-files"; then
  [ -f "$marker" ] || fail "$package is installed on this machine; remove it first (apt-get remove --purge $package): this test installs and purges it"
  echo "removing the package an earlier run left"
  apt_get remove --purge "$package" >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "cannot remove the earlier run's package"; }
fi
touch "$marker"
installed=1

# ---- a preseeded account the file cannot hold fails the installation -------------------------
# Unattended, no one can be asked again: the configuration fails, naming the fault, writes
# no account and leaves none of it in debconf. The first case is a fresh installation, the
# others configure the failed one again with the next answers.
unusable=(  # ID|PASSWORD|what the message says
  "svc|bad pw!|the service account's password must have 1 to 8 characters"   # a blank, a '!'
  "svc|pw3456789|the service account's password must have 1 to 8 characters" # nine characters
  "sv.c|svcpw1|the service account's ID must have 1 to 8 characters"
  "svc||no password was given for the service ID"
)
for case in "${unusable[@]}"; do
  IFS='|' read -r bad_id bad_pw reason <<<"$case"
  preseed "$bad_id" "$bad_pw"
  if [ "$case" = "${unusable[0]}" ]; then
    apt_get install "$deb" >"$work/unusable.log" 2>&1 && { cat "$work/unusable.log"; fail "apt-get install accepted the account '$bad_id' / '$bad_pw'"; }
  else
    $sudo env DEBIAN_FRONTEND=noninteractive dpkg --configure "$package" >"$work/unusable.log" 2>&1 &&
      { cat "$work/unusable.log"; fail "dpkg --configure accepted the account '$bad_id' / '$bad_pw'"; }
  fi
  grep -qF "cannot be used: $reason" "$work/unusable.log" ||
    { cat "$work/unusable.log"; fail "the failure with '$bad_id' / '$bad_pw' does not say: $reason"; }
  if [ -e "$ini" ] && grep -Eq '^Service(Id|Password)=.' "$ini"; then
    cat "$ini"; fail "an account is written into $ini after '$bad_id' / '$bad_pw' was refused"
  fi
  $sudo debconf-show "$package" | grep -q 'service-id: .' && fail "debconf keeps the refused ID '$bad_id'"
  if [ -n "$bad_pw" ] && $sudo grep -qsF -- "$bad_pw" /var/cache/debconf/config.dat /var/cache/debconf/passwords.dat; then
    fail "the refused password is left in debconf's database"
  fi
done
apt_get remove --purge "$package" >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "apt-get remove --purge after the refused accounts"; }
pass "unattended, an account $ini cannot hold fails the configuration, naming its fault (${#unusable[@]} cases): no account written, none left in debconf"

service_id=svc
service_pw=svcpw1
preseed "$service_id" "$service_pw"
apt_get install "$deb" >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "apt-get install $deb"; }
dpkg -L "$package" | grep -v '^/\.$' >"$work/files"
[ -f "$ini" ] || fail "the installation made no $ini"
# The account is in the file, scrambled, and the password nowhere in debconf's database.
account_of() {  # account_of ID PASSWORD: the two lines the file should hold
  printf '%s\n' "$2" | /usr/bin/varnox-scramble "$1" | sed 's/^ID=/ServiceId=/; s/^Password=/ServicePassword=/'
}
has_account() { diff <(grep -E '^Service(Id|Password)=' "$ini") <(account_of "$1" "$2") >/dev/null; }
has_account "$service_id" "$service_pw" || { cat "$ini"; fail "$ini does not hold the preseeded account"; }
$sudo grep -qs -- "$service_pw" /var/cache/debconf/config.dat /var/cache/debconf/passwords.dat && fail "the clear password is left in debconf's database"
pass "silent install with the account preseeded: $ini holds it scrambled, debconf keeps no password ($(wc -l <"$work/files") paths)"

# ---- the installed programs against the installed simulator --------------------------------
E2E_BASESIM=/usr/bin/varnox-basesim
# Per-user values stay in the work directory, not in this user's home.
export VARNOX_CONFIG_DIR=$work/config

# register NAME ID PASSWORD: the installed vxsyswiz-cli through a whole registration with a
# base that knows the account ID:PASSWORD; it must log in with it.
register() {
  local name=$1 id=$2 password=$3
  start_sim "$name" --service-account "$id:$password" --modem internal --restart-seconds 1
  # The base's port as an administrator sets it, in /etc/varnox/QLNSYS.INI (the address
  # stays in the environment, so nothing but loopback is ever dialled).
  $sudo sed -i "s/^;\{0,1\}Port=.*/Port=$VARNOX_BASE_PORT/" /etc/varnox/QLNSYS.INI
  # From another directory, by its installed path: the program finds its libraries and
  # /etc/varnox/VARNOX.INI through its own program directory, whatever the caller's.
  local code=0
  (cd / && unset VARNOX_BASE_PORT && /usr/bin/vxsyswiz-cli --answers "$root/docs/answers-example.ini") \
    >"$work/$name.out" 2>&1 || code=$?
  stop_sim
  [ $code -eq 0 ] || { cat "$work/$name.out"; fail "vxsyswiz-cli exited with $code"; }
  grep -q '^name=Office-1$' "$work/$name.state" && grep -q '^adslmode=pppoe$' "$work/$name.state" &&
    grep -q '^atm1_name=eAccess PPPoE$' "$work/$name.state" ||
    { cat "$work/$name.out" "$work/$name.state"; fail "the base did not save the answers' configuration"; }
  grep -q "\"login\": \"$id\", \"ok\": true" "$work/$name.transcript" ||
    fail "no login with the service account $id of $ini in the transcript"
}
register cli "$service_id" "$service_pw"
pass "installed vxsyswiz-cli registered the installed simulator with the installed account, no hand edit ($(grep -c '^ \* ' "$work/cli.out") progress lines)"

# Debian's ansible-core finds the installed collection by itself, and its base_info runs
# the installed vxsyswiz-cli with the installed account.
if command -v ansible >/dev/null; then
  start_sim ansible --service-account "$service_id:$service_pw" --modem internal
  port=$VARNOX_BASE_PORT
  (
    unset ANSIBLE_COLLECTIONS_PATH ANSIBLE_COLLECTIONS_PATHS VARNOX_BASE_ADDRESS VARNOX_BASE_PORT
    export ANSIBLE_HOME=$work/ansible-home ANSIBLE_LOCAL_TEMP=$work/ansible-tmp ANSIBLE_PYTHON_INTERPRETER=/usr/bin/python3
    cd /
    ansible-doc varnox.base.base >"$work/ansible-doc.txt" 2>&1 &&
      grep -q "$collection/plugins/modules/base.py" "$work/ansible-doc.txt" &&
      ansible localhost -c local -m varnox.base.base_info -a "address=127.0.0.1 port=$port" >"$work/ansible-info.out" 2>&1
  ) || { cat "$work/ansible-doc.txt" "$work/ansible-info.out" 2>/dev/null; fail "the installed collection: ansible-doc or base_info"; }
  stop_sim
  grep -q '"device_name": "VARNOX"' "$work/ansible-info.out" || { cat "$work/ansible-info.out"; fail "base_info did not read the base"; }
  pass "Debian's ansible-core finds the installed collection; base_info read a base with the installed runner"
else
  echo "(ansible-core is not installed: the installed collection is not tried)"
fi

if [ $desktop -eq 1 ]; then
  e2e_need_tools Xvfb xdotool
  start_xvfb
  start_sim desktop --service-account "$service_id:$service_pw" --modem internal
  (cd / && exec /usr/bin/vxsyswiz) >"$work/desktop.out" 2>&1 &
  wizard=$!
  e2e_track "$wizard"
  e2e_show_on_failure "$work/desktop.out"
  page=$(wait_window "$title" 20 page)
  geometry "$page" >"$work/page.geometry"
  # Ended here: one wizard at a time may run.
  kill "$wizard" 2>/dev/null || true
  wait "$wizard" 2>/dev/null || true
  stop_sim
  pass "installed desktop wizard showed its start page ($(sed -n 's/^WIDTH=//p' "$work/page.geometry") px wide)"
fi

# ---- an administrator's edit stays through an upgrade ----------------------------------------
# A newer package: the same files under the next Debian revision.
dpkg-deb -R "$deb" "$work/next"
version=$(dpkg-deb -f "$deb" Version)
next_version=${version%-*}-$((${version##*-} + 1))
sed -i "s/^Version: .*/Version: $next_version/" "$work/next/DEBIAN/control"
dpkg-deb --root-owner-group -b "$work/next" "$work/next.deb" >/dev/null
printf '\n[Office line]\nSysMode=PPPoE\nCapsule=LLC\nUpVCI=35\nUpVPI=8\n' | $sudo tee -a "$ini" >/dev/null
cp "$ini" "$work/edited.ini"
apt_get install "$work/next.deb" >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "apt-get install of $next_version"; }
[ "$(dpkg-query -W -f='${Version}' "$package")" = "$next_version" ] || fail "the upgrade to $next_version did not happen"
cmp -s "$ini" "$work/edited.ini" || { diff "$work/edited.ini" "$ini"; fail "the upgrade changed the edited $ini"; }
pass "upgrade to $next_version: the edited $ini is kept byte for byte, no question asked"

# ---- dpkg-reconfigure changes the account ------------------------------------------------------
new_id=inst2
new_pw=N3w_pw
preseed "$new_id" "$new_pw"
$sudo env DEBIAN_FRONTEND=noninteractive dpkg-reconfigure "$package" >"$work/reconfigure.log" 2>&1 ||
  { cat "$work/reconfigure.log"; fail "dpkg-reconfigure $package"; }
has_account "$new_id" "$new_pw" || { cat "$ini"; fail "dpkg-reconfigure did not write the new account into $ini"; }
grep -q '^\[Office line\]$' "$ini" || fail "dpkg-reconfigure lost the administrator's own profile"
register reconfigured "$new_id" "$new_pw"
pass "dpkg-reconfigure: $ini holds the new account, the edit stays, the installed wizard logs in with it"

# An unusable account given to dpkg-reconfigure fails it and leaves the file as it was.
cp "$ini" "$work/before-refused.ini"
preseed "$new_id" 'bad pw!'
$sudo env DEBIAN_FRONTEND=noninteractive dpkg-reconfigure "$package" >"$work/reconfigure.log" 2>&1 &&
  { cat "$work/reconfigure.log"; fail "dpkg-reconfigure accepted the password 'bad pw!'"; }
grep -qF "cannot be used: the service account's password must have" "$work/reconfigure.log" ||
  { cat "$work/reconfigure.log"; fail "the failed dpkg-reconfigure does not name the password's fault"; }
cmp -s "$ini" "$work/before-refused.ini" || { diff "$work/before-refused.ini" "$ini"; fail "the refused account changed $ini"; }
pass "dpkg-reconfigure with 'bad pw!' fails naming the password's fault; $ini keeps its account"

# ---- purge -----------------------------------------------------------------------------------
apt_get remove --purge "$package" >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "apt-get remove --purge"; }
installed=0
rm -f "$marker"
dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "installed\|config-files" && fail "$package is still known to dpkg"
left=()
while IFS= read -r path; do
  [ -e "$path" ] || [ -L "$path" ] || continue
  # Folders other packages own too (/usr/bin, /usr/share/man/man1, ...) stay.
  [ -d "$path" ] && [ ! -L "$path" ] && dpkg -S "$path" >/dev/null 2>&1 && continue
  left+=("$path")
done < <(cat "$work/files"; echo "$ini"; echo /etc/varnox)
[ ${#left[@]} -eq 0 ] || fail "left after the purge: ${left[*]}"
[ -z "$($sudo debconf-show "$package" 2>/dev/null)" ] || fail "debconf still holds answers of $package"
pass "purged: none of the $(wc -l <"$work/files") paths, nor $ini, /etc/varnox or the debconf answers left"
