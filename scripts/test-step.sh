#!/usr/bin/env bash
# One step of the test command (scripts/test-steps.mk): runs COMMAND with its output into
# build/steps/NAME.log, says when it starts, and once it ends prints its whole output and
# how it ended, one step at a time, so that steps running side by side do not mix their
# lines. Its start (seconds since the test command began, $VARNOX_TEST_EPOCH), its time,
# its exit code and the processor time its processes used (user and system, of those
# waited for: a daemon such as the wine server is not counted) go to build/steps/NAME.time
# for the table at the end.
#
#   scripts/test-step.sh [--continue] NAME COMMAND...
#
# --continue: a failure is written down and shown, but the step itself ends with 0, so
# that the steps queued after it still run (scripts/test.sh fails the whole command on it).
set -uo pipefail
continue=0
if [ "$1" = --continue ]; then continue=1; shift; fi
name=$1
shift
dir=build/steps
mkdir -p "$dir"
epoch=${VARNOX_TEST_EPOCH:-$(date +%s)}
start=$(date +%s)
echo "---- $name: started at +$((start - epoch)) s"
code=0
"$@" >"$dir/$name.log" 2>&1 </dev/null || code=$?
end=$(date +%s)
# `times`' second line: the user and system time of the children, as "1m2.345s 0m0.678s".
# (`times` run here, not in a command substitution's subshell, which has no children.)
times >"$dir/$name.times"
cpu=$(awk 'NR == 2 { t = 0; for (i = 1; i <= 2; i++) { split($i, p, /[ms]/); t += p[1] * 60 + p[2] } printf "%d", t }' "$dir/$name.times")
rm -f "$dir/$name.times"
echo "$((start - epoch)) $((end - start)) $code ${cpu:-0}" >"$dir/$name.time"
{
  flock 9
  echo "==== $name"
  cat "$dir/$name.log"
  if [ $code -eq 0 ]; then
    echo "==== $name: passed in $((end - start)) s"
  else
    echo "==== $name: FAILED with $code after $((end - start)) s (log: $dir/$name.log)"
  fi
} 9>"$dir/.print.lock"
[ $continue = 1 ] && exit 0
exit $code
