#!/usr/bin/env bash
# The Debian package, as a user gets it: builds it (scripts/package-linux.sh), checks it
# with lintian, installs it on this machine with apt-get, runs the installed programs
# against the installed simulator on 127.0.0.1 (the unattended wizard through a whole
# registration; the desktop wizard, when the package has it, up to its start page on a
# virtual display), then purges the package and checks that none of its files is left.
#
#   tests/packages/deb.sh [DEB]      # DEB: test this file instead of building one
#
# Installing needs root (CI) or sudo. The package must not be installed beforehand,
# unless an earlier run of this test left it (a marker in build/ says so): the test
# would otherwise remove someone's installation and its configuration.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
package=varnox-wizard
title='VARNOXベース基本設定ウィザード'

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "FAIL: installing the package needs root or sudo" >&2; exit 1; }
  sudo="sudo"
fi
apt_get() { $sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=120 -y -q "$@"; }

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

work=$(mktemp -d "$root/build/packages-deb.XXXXXX")
pids=()
installed=0
cleanup() {
  local code=$?
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  # A failure part way still removes what this run installed.
  if [ $installed -eq 1 ]; then
    apt_get remove --purge "$package" >>"$work/apt.log" 2>&1 && rm -f "$marker"
  fi
  [ $code -eq 0 ] && rm -rf "$work"
  [ $code -ne 0 ] && echo "work directory kept: $work"
  exit $code
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
pass() { echo "ok - $*"; }

# ---- the package file --------------------------------------------------------------------
# Every warning or error fails, except those README.md ("Installing") justifies; the
# informational tags are shown.
lintian_out=$work/lintian.txt
if ! lintian --info --display-info --fail-on error,warning --suppress-tags initial-upload-closes-no-bugs \
    "$deb" >"$lintian_out" 2>&1; then
  cat "$lintian_out"
  fail "lintian finds fault with the package"
fi
grep -v 'running with root privileges' "$lintian_out" | grep '^[EWIP]:' || true
pass "lintian: no error, no warning"

dpkg-deb -c "$deb" >"$work/listing"
awk '{print $6}' "$work/listing" | sed 's,^\./,/,; s,/$,,' | grep -v '^$' >"$work/contents"
desktop=0
grep -qx /usr/share/applications/vxsyswiz.desktop "$work/contents" && desktop=1
expected=(
  /usr/bin/vxsyswiz-cli /usr/bin/varnox-basesim /usr/bin/varnox-scramble
  /usr/libexec/vxsyswiz/vxsyswiz-cli /usr/libexec/vxsyswiz/libqlnsys.so /usr/libexec/vxsyswiz/libvxstat.so
  /usr/libexec/vxsyswiz/VARNOX.INI /usr/libexec/vxsyswiz/QLNSYS.INI
  /etc/varnox/VARNOX.INI /etc/varnox/QLNSYS.INI
  /usr/share/doc/$package/copyright /usr/share/doc/$package/changelog.Debian.gz
  /usr/share/man/man1/vxsyswiz-cli.1.gz /usr/share/man/man1/varnox-basesim.1.gz
  /usr/share/man/man1/varnox-scramble.1.gz
)
[ $desktop -eq 1 ] && expected+=(
  /usr/bin/vxsyswiz /usr/libexec/vxsyswiz/vxsyswiz
  /usr/share/icons/hicolor/48x48/apps/vxsyswiz.png /usr/share/icons/hicolor/256x256/apps/vxsyswiz.png
  /usr/share/man/man1/vxsyswiz.1.gz
)
for path in "${expected[@]}"; do grep -qx "$path" "$work/contents" || fail "the package lacks $path"; done
# The commands are links into the program directory, which the programs resolve.
programs=(vxsyswiz-cli)
[ $desktop -eq 1 ] && programs+=(vxsyswiz)
for name in "${programs[@]}"; do
  grep -q " \./usr/bin/$name -> \.\./libexec/vxsyswiz/$name\$" "$work/listing" ||
    fail "/usr/bin/$name is not a link to ../libexec/vxsyswiz/$name"
done
# Nothing outside the package's own places (no headers, no static libraries, no tests).
stray=$(grep -v -E '^/(etc|etc/varnox(/.*)?|usr|usr/bin(/[^/]+)?|usr/libexec|usr/libexec/vxsyswiz(/[^/]+)?|usr/share|usr/share/(doc|man|man/man1|applications|icons)|usr/share/doc/'"$package"'(/.*)?|usr/share/man/man1/[^/]+\.1\.gz|usr/share/applications/vxsyswiz\.desktop|usr/share/icons/hicolor(/[0-9x]+(/apps(/vxsyswiz\.png)?)?)?)$' \
  "$work/contents" || true)
[ -z "$stray" ] || fail "unexpected files in the package: $stray"
depends=$(dpkg-deb -f "$deb" Depends)
case "$depends" in *libc6*) ;; *) fail "no dependencies worked out from the binaries: '$depends'" ;; esac
if [ $desktop -eq 1 ]; then
  case "$depends" in *libgtk-3-0*) ;; *) fail "the desktop wizard's GTK is not among the dependencies: '$depends'" ;; esac
fi
pass "contents ($(wc -l <"$work/contents") paths; desktop wizard: $([ $desktop -eq 1 ] && echo yes || echo no)); Depends: $depends"

# ---- install -------------------------------------------------------------------------------
if dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed\|config-files"; then
  [ -f "$marker" ] || fail "$package is installed on this machine; remove it first (apt-get remove --purge $package): this test installs and purges it"
  echo "removing the package an earlier run left"
  apt_get remove --purge "$package" >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "cannot remove the earlier run's package"; }
fi
touch "$marker"
installed=1
apt_get install "$deb" >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "apt-get install $deb"; }
dpkg -L "$package" | grep -v '^/\.$' >"$work/files"
pass "installed with apt-get ($(wc -l <"$work/files") paths)"

# ---- the installed programs against the installed simulator --------------------------------
# The installer's step: the service account into /etc/varnox/VARNOX.INI, in the form the
# installed varnox-scramble prints.
service_id=svc
service_pw=svcpw1
scrambled=$(printf '%s\n' "$service_pw" | /usr/bin/varnox-scramble "$service_id")
$sudo sed -i -e "s/^ServiceId=.*/ServiceId=$(sed -n 's/^ID=//p' <<<"$scrambled")/" \
  -e "s/^ServicePassword=.*/ServicePassword=$(sed -n 's/^Password=//p' <<<"$scrambled")/" /etc/varnox/VARNOX.INI

start_sim() {  # start_sim NAME: the installed simulator as a new base on 127.0.0.1
  local name=$1
  /usr/bin/varnox-basesim --listen 127.0.0.1:0 --port-file "$work/$name.port" --state "$work/$name.state" \
    --transcript "$work/$name.transcript" --service-account "$service_id:$service_pw" --modem internal \
    --restart-seconds 1 >"$work/$name.sim.log" 2>&1 &
  sim_pid=$!
  pids+=("$sim_pid")
  for _ in $(seq 100); do [ -s "$work/$name.port" ] && break; sleep 0.05; done
  [ -s "$work/$name.port" ] || fail "the installed simulator did not start: $(cat "$work/$name.sim.log")"
  export VARNOX_BASE_ADDRESS=127.0.0.1 VARNOX_BASE_PORT=$(cat "$work/$name.port")
}
stop_sim() { kill "$sim_pid" 2>/dev/null || true; wait "$sim_pid" 2>/dev/null || true; }
# Per-user values stay in the work directory, not in this user's home.
export VARNOX_CONFIG_DIR=$work/config

start_sim cli
# The base's port as an administrator sets it, in /etc/varnox/QLNSYS.INI (the address stays
# in the environment, so nothing but loopback is ever dialled).
$sudo sed -i "s/^;Port=.*/Port=$VARNOX_BASE_PORT/" /etc/varnox/QLNSYS.INI
# From another directory, by its installed path: the program finds its libraries and
# /etc/varnox/VARNOX.INI through its own program directory, whatever the caller's.
code=0
(cd / && unset VARNOX_BASE_PORT && /usr/bin/vxsyswiz-cli --answers "$root/docs/answers-example.ini") \
  >"$work/cli.out" 2>&1 || code=$?
stop_sim
[ $code -eq 0 ] || { cat "$work/cli.out"; fail "vxsyswiz-cli exited with $code"; }
grep -q '^name=Office-1$' "$work/cli.state" && grep -q '^adslmode=pppoe$' "$work/cli.state" &&
  grep -q '^atm1_name=eAccess PPPoE$' "$work/cli.state" ||
  { cat "$work/cli.out" "$work/cli.state"; fail "the base did not save the answers' configuration"; }
# The service account of /etc/varnox/VARNOX.INI is what logged in.
grep -q "\"login\": \"$service_id\", \"ok\": true" "$work/cli.transcript" ||
  fail "no login with the service account of /etc/varnox/VARNOX.INI in the transcript"
pass "installed vxsyswiz-cli registered the installed simulator, with the service account and port of /etc/varnox ($(grep -c '^ \* ' "$work/cli.out") progress lines)"

if [ $desktop -eq 1 ]; then
  for tool in Xvfb xdotool; do command -v $tool >/dev/null || fail "$tool is not installed (scripts/install-deps.sh)"; done
  exec 5>"$work/display"
  Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || fail "Xvfb did not start"
  start_sim desktop
  (cd / && DISPLAY=":$(head -n1 "$work/display")" exec /usr/bin/vxsyswiz) >"$work/desktop.out" 2>&1 &
  wizard=$!
  pids+=("$wizard")
  # The start page: a window with the program's title as large as a page (the busy
  # window and message boxes are smaller).
  page=""
  for _ in $(seq 200); do
    kill -0 "$wizard" 2>/dev/null || { cat "$work/desktop.out"; fail "the installed desktop wizard ended before its start page"; }
    for id in $(DISPLAY=":$(head -n1 "$work/display")" xdotool search --onlyvisible --name "^$title\$" 2>/dev/null); do
      WIDTH=0
      eval "$(DISPLAY=":$(head -n1 "$work/display")" xdotool getwindowgeometry --shell "$id" 2>/dev/null)"
      [ "$WIDTH" -ge 600 ] && page=$id
    done
    [ -n "$page" ] && break
    sleep 0.1
  done
  [ -n "$page" ] || { cat "$work/desktop.out"; fail "no start page of the installed desktop wizard within 20 s"; }
  kill "$wizard" 2>/dev/null || true
  wait "$wizard" 2>/dev/null || true
  stop_sim
  pass "installed desktop wizard showed its start page (${WIDTH} px wide)"
fi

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
done <"$work/files"
[ ${#left[@]} -eq 0 ] || fail "left after the purge: ${left[*]}"
pass "purged: none of the $(wc -l <"$work/files") paths left"
