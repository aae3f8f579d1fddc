#!/usr/bin/env bash
# demo_test.sh SQLITE3 MODULE
#
# examples/demo.sql, run as make demo runs it (the sqlite3 shell with the
# module loaded by .load), must print exactly tests/examples/demo.expected:
# the orders, ranges and function results that its text describes. A change
# of the module's results, or of the demo, shows as a diff here; a changed
# demo needs its expected output read and updated with it.
set -uo pipefail
shell=$1 module=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
expected=$root/tests/examples/demo.expected
got=$(cd "$root" && "$shell" -batch :memory: -cmd ".load $module" <examples/demo.sql 2>&1)
status=$?
if [ $status -ne 0 ]; then
  printf '%s\n' "$got"
  echo "FAIL  examples/demo.sql: sqlite3 exited with $status"
  echo "0 passed, 1 failed"
  exit 1
fi
if ! diff -u --label expected --label printed "$expected" <(printf '%s\n' "$got"); then
  echo "FAIL  examples/demo.sql prints other than tests/examples/demo.expected (diff above)"
  echo "0 passed, 1 failed"
  exit 1
fi
echo "ok    examples/demo.sql prints tests/examples/demo.expected ($(wc -l <"$expected") lines)"
echo "1 passed, 0 failed"
