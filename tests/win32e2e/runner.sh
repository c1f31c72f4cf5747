# The unattended runner, vxsyswiz-cli.exe, as an administrator keeps a base with it on
# Windows: a plan, an apply that registers only what differs, a plan again. Sourced by
# run.sh (which provides the program directory, the simulator and the helpers).
# shellcheck shell=bash disable=SC2154  # work, prog, win_bin: run.sh's

# Every command line the base took, one a line (the transcript's "line" records; the
# empty command is an empty line).
runner_commands() {  # runner_commands TRANSCRIPT
  python3 - "$1" <<'PY'
import json, sys
for line in open(sys.argv[1], encoding="utf-8"):
    try:
        record = json.loads(line)
    except ValueError:  # the last line while it is being written
        continue
    if "line" in record:
        print(record["line"])
PY
}

# The runner with the site's answers and the passwords on standard input, as JSON lines
# into $work/NAME.json; its exit code into $work/NAME.rc.
runner() {  # runner NAME MODE
  local code=0
  (cd "$prog" && printf '[Answers]\r\nPassword=Pipe9Secret\r\n' |
    wine vxsyswiz-cli.exe "$2" --json --answers "$(windows_path "$work/site.ini")" --answers - \
      >"$work/$1.json" 2>"$work/$1.err") || code=$?
  echo "$code" >"$work/$1.rc"
}

# The result and the changes of a run, checked against what is expected of them.
runner_expect() {  # runner_expect NAME EXIT OUTCOME [SETTING...]: SETTINGs that must change
  python3 - "$work/$1.json" "$(cat "$work/$1.rc")" "${@:2}" <<'PY' ||
import json, sys
path, code, exit_code, outcome, *settings = sys.argv[1:]
events = [json.loads(line) for line in open(path, encoding="utf-8") if line.strip()]
assert events[0]["type"] == "version", events[0]
result = events[-1]
assert result["type"] == "result" and result["outcome"] == outcome, result
assert int(code) == int(exit_code) == result["exit_code"], (code, result)
changes = {e["setting"]: e for e in events if e["type"] == "change"}
assert sorted(changes) == sorted(settings), sorted(changes)
if "device_name" in changes:
    assert changes["device_name"]["from"] == "VARNOX" and changes["device_name"]["to"] == "Office-1", changes
assert "Pipe9Secret" not in open(path, encoding="utf-8").read(), "a password in the stream"
PY
    { cat "$work/$1.json" "$work/$1.err"; fail "runner, $1: not $3 with exit $2"; }
}

test_runner_plan() {
  cp "$win_bin/vxsyswiz-cli.exe" "$prog/"
  printf '[Answers]\r\nDeviceName=Office-1\r\nLine=adsl\r\nInternalModem=yes\r\nProvider=eAccess PPPoE\r\nVCI=33\r\n' \
    >"$work/site.ini"
  start_sim runner
  local everything=(admin_password device_name mode wan_mode modem_use pppoe_hub pppoe_change atm_name vci
    modem_mode)

  runner plan-1 --plan
  runner_expect plan-1 0 changes "${everything[@]}"
  ! runner_commands "$work/runner.transcript" | grep -Ev '^(show |AT|exit$|logout$|$)' ||
    fail "runner: the plan sent more than reads"

  runner apply-1 --if-changed
  runner_expect apply-1 0 registered "${everything[@]}"
  # grep reads all of it: -q would leave at the first match, and the writer's broken pipe
  # would fail the pipeline.
  runner_commands "$work/runner.transcript" | grep -x 'save sys' >/dev/null || fail "runner: the apply saved nothing"

  : >"$work/runner.transcript"
  runner plan-2 --plan
  runner_expect plan-2 0 unchanged
  runner apply-2 --if-changed
  runner_expect apply-2 0 unchanged
  ! runner_commands "$work/runner.transcript" | grep -Ev '^(show |AT|exit$|logout$|$)' ||
    fail "runner: the second apply sent more than reads"
  stop_sim
  pass "runner: vxsyswiz-cli.exe plans, applies only what differs, then finds the base unchanged (JSON)"
}
