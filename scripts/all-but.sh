# shellcheck shell=bash
# Sourced by the scripts that take "--except NAME...": the test suites and fuzz.sh.
#
# all_but OUT ALL WHAT NAMED...: the names of the array ALL that are not NAMED, in the
# order of ALL, into the array OUT; none left ends the script with "no WHAT left" (2).
all_but() {
  local -n all_but_out=$1 all_but_all=$2
  local what=$3 name
  shift 3
  all_but_out=()
  for name in "${all_but_all[@]}"; do [[ " $* " == *" $name "* ]] || all_but_out+=("$name"); done
  [ ${#all_but_out[@]} -gt 0 ] || { echo "no $what left" >&2; exit 2; }
}
