#!/usr/bin/env bash
# The Ansible collection varnox.base (ansible/ansible_collections/varnox/base) as an
# administrator uses it: Debian's ansible-playbook sets eight simulated bases on 127.0.0.1
# at once (eight hosts, ansible_connection=local, forks 8, each host its own simulator),
# then checks
#   - the modules' own logic (tests/ansible/test_runner.py);
#   - ansible-doc shows both modules;
#   - base_info reads every base, changing nothing;
#   - the first run changes all eight, the second none, and the second run's simulator
#     transcripts hold reads only (no setting command, no save, no restart);
#   - --check --diff with another wanted VCI shows the difference and sends no setting
#     command;
#   - one base given a wrong administrator password fails alone, with the runner's
#     reason and code; the others succeed;
#   - no password in Ansible's output or log.
# Uses the linux build ($VARNOX_LINUX_BIN, default build/linux/bin). Exit 77: ansible-core
# is not installed (scripts/install-deps.sh installs it).
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
# shellcheck source=../e2e/lib.sh
. tests/e2e/lib.sh

e2e_need_tools ansible-playbook ansible-doc
bin=$(realpath "${VARNOX_LINUX_BIN:-build/linux/bin}")
for program in vxsyswiz-cli varnox-basesim varnox-scramble; do
  [ -x "$bin/$program" ] || fail "no $bin/$program: build the linux preset first (cmake --build --preset linux)"
done
E2E_BASESIM=$bin/varnox-basesim
e2e_begin ansible
export PYTHONDONTWRITEBYTECODE=1

# ---- the modules' own logic -------------------------------------------------------------------
/usr/bin/python3 -m unittest discover -s tests/ansible -p 'test_*.py' >"$work/unittest.log" 2>&1 ||
  { cat "$work/unittest.log"; fail "the modules' unit tests"; }
pass "unit tests: $(tail -n 3 "$work/unittest.log" | grep '^Ran' || true)"

# Ansible reads the repository's collection and keeps its own files in the work directory.
export ANSIBLE_COLLECTIONS_PATH=$root/ansible ANSIBLE_HOME=$work/ansible-home
export ANSIBLE_LOCAL_TEMP=$work/ansible-tmp ANSIBLE_REMOTE_TMP=$work/ansible-tmp
export ANSIBLE_LOG_PATH=$work/ansible.log ANSIBLE_NOCOLOR=1 ANSIBLE_RETRY_FILES_ENABLED=0
# Each host's task result as JSON (the tree callback), beside the usual screen output.
export ANSIBLE_CALLBACKS_ENABLED=tree ANSIBLE_FORKS=8
export ANSIBLE_PYTHON_INTERPRETER=/usr/bin/python3 ANSIBLE_HOST_KEY_CHECKING=0

for module in base base_info; do
  ansible-doc "varnox.base.$module" >"$work/doc-$module.txt" 2>&1 || { cat "$work/doc-$module.txt"; fail "ansible-doc varnox.base.$module"; }
  grep -q "^> VARNOX.BASE.${module^^} " "$work/doc-$module.txt" || fail "ansible-doc varnox.base.$module shows no module"
  grep -q '^EXAMPLES:' "$work/doc-$module.txt" && grep -q '^RETURN VALUES:' "$work/doc-$module.txt" ||
    fail "ansible-doc varnox.base.$module: no examples or return values"
done
pass "ansible-doc shows varnox.base.base and varnox.base.base_info"

# ---- eight bases --------------------------------------------------------------------------------
# The wizard's program directory: the installation's service account (scrambled as the
# profile file keeps it) and the provider the playbook names.
program=$work/program
mkdir -p "$program"
scrambled=$(printf 'svcpw\n' | "$bin/varnox-scramble" svc)
{
  echo "[VARNOX]"
  echo "ServiceId=$(sed -n 's/^ID=//p' <<<"$scrambled")"
  echo "ServicePassword=$(sed -n 's/^Password=//p' <<<"$scrambled")"
  echo "[eAccess PPPoE]"; echo "SysMode=pppoe"; echo "Capsule=LLC"; echo "UpVCI=32"; echo "UpVPI=0"
} >"$program/VARNOX.INI"
export VARNOX_CONFIG_DIR=$work/config

hosts=(b1 b2 b3 b4 b5 b6 b7 b8)
declare -A port
for host in "${hosts[@]}"; do
  start_sim "$host" --service-account svc:svcpw --modem internal --restart-seconds 0.2
  port[$host]=$VARNOX_BASE_PORT
done
# Every host names its own base in its answers; the environment names none.
unset VARNOX_BASE_ADDRESS VARNOX_BASE_PORT
e2e_show_on_failure "$work/*.sim.log"

# inventory FILE [HOST WRONG-PASSWORD]: the eight hosts, one of them given a wrong
# administrator password (as both the base's password and the one wanted).
inventory() {
  {
    echo "[bases]"
    for host in "${hosts[@]}"; do
      line="$host ansible_connection=local base_port=${port[$host]}"
      [ "$host" != "${2:-}" ] || line+=" base_password=$3 base_admin_password=$3"
      echo "$line"
    done
    echo "[bases:vars]"
    echo "runner=$bin/vxsyswiz-cli"
    echo "program_dir=$program"
    echo "base_password=Secret77"
  } >"$1"
}
inventory "$work/hosts"

# playbook NAME PLAYBOOK [ARGS...]: its screen output in $work/NAME.out, every host's task
# result in $work/NAME.tree/HOST, its exit code in $rc.
rc=0
playbook() {
  local name=$1 book=$2
  shift 2
  rc=0
  ANSIBLE_CALLBACK_TREE_DIR=$work/$name.tree ansible-playbook -i "$work/hosts" "tests/ansible/$book" "$@" \
    >"$work/$name.out" 2>&1 || rc=$?
}
# report NAME EXPR: EXPR (Python) over the run's `results` (host: its task's result).
report() {
  python3 - "$work/$1.tree" "$2" <<'PY'
import json, os, sys
results = {h: json.load(open(os.path.join(sys.argv[1], h))) for h in os.listdir(sys.argv[1])}
print(eval(sys.argv[2]))
PY
}
# reads_only WHAT: every base received since mark_transcripts reads only: no setting
# command, no save, no restart (logins, show and modem queries, the empty line, exit).
declare -A mark
mark_transcripts() { for host in "${hosts[@]}"; do mark[$host]=$(wc -l <"$work/$host.transcript"); done; }
reads_only() {
  local host
  for host in "${hosts[@]}"; do
    tail -n +"$((mark[$host] + 1))" "$work/$host.transcript" >"$work/$host.since"
    [ -s "$work/$host.since" ] || fail "$1: $host's base received nothing (it was not read)"
    python3 - "$work/$host.since" <<'PY' || fail "$1: $host's base received more than reads"
import json, re, sys
for line in open(sys.argv[1], encoding="utf-8"):
    event = json.loads(line)
    if "event" in event or ("line" in event and not re.fullmatch(r"show .*|AT.*|exit|logout|", event["line"])):
        print("sent:", event)
        sys.exit(1)
PY
  done
}
state_sums() { for host in "${hosts[@]}"; do sha256sum "$work/$host.state" 2>/dev/null || echo "$host: none"; done; }

# base_info on all eight: the factory state, changed never, nothing sent but reads.
mark_transcripts
playbook info info.yml
[ $rc -eq 0 ] || { cat "$work/info.out"; fail "base_info failed (exit $rc)"; }
[ "$(report info 'sorted(h for h, r in results.items() if r["base"]["device_name"] == "VARNOX" and not r["changed"])')" = \
  "$(report info 'sorted(results)')" ] || { cat "$work/info.out"; fail "base_info did not read all eight bases unchanged"; }
[ "$(report info 'len(results)')" = 8 ] || fail "base_info ran on $(report info 'len(results)') hosts"
reads_only "base_info"
pass "base_info read all eight bases (device name VARNOX, changed: false), reads only"

# First run: every base is registered.
playbook first site.yml
[ $rc -eq 0 ] || { cat "$work/first.out"; fail "the first run failed (exit $rc)"; }
[ "$(report first 'sorted(h for h, r in results.items() if r["changed"])')" = \
  "$(report first 'sorted(results)')" ] && [ "$(report first 'len(results)')" = 8 ] ||
  { cat "$work/first.out"; fail "the first run did not change all eight bases"; }
[ "$(report first 'set(r["outcome"] for r in results.values())')" = "{'registered'}" ] ||
  fail "first run outcomes: $(report first 'set(r["outcome"] for r in results.values())')"
for host in "${hosts[@]}"; do
  grep -qx "name=Base-$host" "$work/$host.state" || fail "$host's base did not save its new name"
done
pass "first run: changed on all eight, each base saved its name"

# Second run: nothing to do, nothing but reads sent.
mark_transcripts
playbook second site.yml
[ $rc -eq 0 ] || { cat "$work/second.out"; fail "the second run failed (exit $rc)"; }
[ "$(report second 'sum(bool(r["changed"]) for r in results.values())')" = 0 ] ||
  { cat "$work/second.out"; fail "the second run changed bases"; }
[ "$(report second 'set(r["outcome"] for r in results.values())')" = "{'unchanged'}" ] ||
  fail "second run outcomes: $(report second 'set(r["outcome"] for r in results.values())')"
reads_only "the second run"
pass "second run: changed on none, the bases received reads only"

# Check mode with another wanted VCI: the difference shown, nothing written.
mark_transcripts
before=$(state_sums)
playbook check site.yml --check --diff -e base_vci=35
[ $rc -eq 0 ] || { cat "$work/check.out"; fail "the check run failed (exit $rc)"; }
[ "$(report check 'sum(bool(r["changed"]) for r in results.values())')" = 8 ] || { cat "$work/check.out"; fail "check mode did not report a change on all eight"; }
# The tree callback keeps the changes (the screen output below shows the diff).
vci_change='set(str([(c["setting"], c.get("from"), c["to"]) for c in r["changes"]]) for r in results.values())'
[ "$(report check "$vci_change")" = "{\"[('vci', 32, 35)]\"}" ] ||
  { cat "$work/check.out"; fail "the planned changes: $(report check "$vci_change")"; }
grep -q '^-    "vci": 32,\{0,1\}$' "$work/check.out" && grep -q '^+    "vci": 35,\{0,1\}$' "$work/check.out" ||
  { cat "$work/check.out"; fail "ansible-playbook --diff does not show the VCI's change"; }
reads_only "check mode"
[ "$(state_sums)" = "$before" ] || fail "check mode changed a saved configuration"
pass "--check --diff: the VCI's change (32 -> 35) shown on all eight, nothing written"

# One wrong administrator password: that base fails alone with the runner's reason and code.
inventory "$work/hosts" b5 Wrong99
mark_transcripts
playbook wrong site.yml
[ $rc -eq 2 ] || { cat "$work/wrong.out"; fail "the run with a wrong password ended with exit $rc (want 2: a host failed)"; }
# (The tree callback leaves out "failed": the recap counts it.)
[ "$(sed -n 's/^\(b[0-9]\) *:.* failed=[1-9].*/\1/p' "$work/wrong.out" | tr '\n' ' ')" = "b5 " ] ||
  { cat "$work/wrong.out"; fail "not b5 alone failed"; }
# The base refuses the password, which the pages could not change: refused before
# anything is sent.
[ "$(report wrong '(results["b5"]["outcome"], results["b5"]["code"], results["b5"]["key"])')" = "('refused', 'cannot-change', 'Password')" ] ||
  { cat "$work/wrong.out"; fail "b5's failure does not name the outcome, code and key"; }
report wrong 'results["b5"]["msg"]' | grep -q 'administrator password' || fail "b5's message: $(report wrong 'results["b5"]["msg"]')"
[ "$(report wrong 'sorted(h for h, r in results.items() if r.get("outcome") == "unchanged")')" = \
  "['b1', 'b2', 'b3', 'b4', 'b6', 'b7', 'b8']" ] || { cat "$work/wrong.out"; fail "the other bases did not succeed"; }
reads_only "the run with a wrong password"
pass "a wrong administrator password fails b5 alone: $(report wrong 'results["b5"]["msg"]')"

# No password anywhere Ansible wrote.
if grep -rl -e Secret77 -e Wrong99 "$work"/*.out "$work"/*.tree "$work/ansible.log"; then
  fail "a password in Ansible's output or log (files above)"
fi
pass "no password in Ansible's output or log"
