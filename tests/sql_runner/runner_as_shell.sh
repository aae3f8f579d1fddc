#!/usr/bin/env bash
# runner_as_shell.sh EMULATOR RUNNER -bail -batch DATABASE -cmd ".load MODULE" < FILE.sql
#
# The C SQL runner standing in for the sqlite3 shell, with the arguments
# tests/run_shell_sql.sh gives the shell (so that tests/docs/reference_checks.py
# runs its checks through it): the SQL from standard input, the module
# loaded as .load does, the rows printed as the shell prints them, without
# the runner's closing count.
set -uo pipefail
emulator=$1 runner=$2
shift 2
database=:memory: module=""
while [ $# -gt 0 ]; do
  case "$1" in
    -bail|-batch) ;;
    -cmd) shift; module=${1#.load } ;;
    *) database=$1 ;;
  esac
  shift
done
[ -n "$module" ] || { echo "runner_as_shell.sh: no .load MODULE" >&2; exit 2; }
out=$("$emulator" "$runner" --db "$database" "$module" -)
status=$?
printf '%s\n' "$out" | tr -d '\r' | grep -vE '^[0-9]+ passed, [0-9]+ failed$'
exit "$status"
