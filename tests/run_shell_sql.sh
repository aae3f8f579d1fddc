#!/usr/bin/env bash
# run_shell_sql.sh SQLITE3 MODULE FILE.sql [DATABASE]
#
# Runs a SQL test file in the real sqlite3 shell with the module loaded by
# .load (no entry point named, as users do it), on an in-memory database or
# on a scratch copy of DATABASE (which is never written). Every output line
# must be "label|1": a NULL result prints as an empty value and fails like
# any other wrong one. Fails on any error, and on a file that checks nothing.
set -u
shell=$1 module=$2 file=$3 database=:memory:
if [ $# -ge 4 ]; then
  scratch=$(mktemp -d)
  trap 'rm -rf "$scratch"' EXIT
  cp "$4" "$scratch/db"
  database=$scratch/db
fi
out=$("$shell" -bail -batch "$database" -cmd ".load $module" < "$file" 2>&1)
status=$?
printf '%s\n' "$out"
if [ $status -ne 0 ]; then
  echo "FAILED: sqlite3 exited with $status" >&2
  exit 1
fi
total=$(printf '%s\n' "$out" | grep -c .)
bad=$(printf '%s\n' "$out" | grep -vc '^[^|]*|1$')
if [ "$total" -eq 0 ]; then
  echo "FAILED: $file printed no checks" >&2
  exit 1
fi
echo "$((total - bad)) passed, $bad failed"
[ "$bad" -eq 0 ]
