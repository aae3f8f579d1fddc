#!/usr/bin/env bash
# demo_test.sh SQLITE3 MODULE
#
# examples/demo.sql, run as make demo runs it (the sqlite3 shell with the
# module loaded by .load), must print exactly tests/examples/demo.expected:
# the orders, ranges and function results that its text describes. A change
# of the module's results, or of the demo, shows as a diff here; a changed
# demo needs its expected output read and updated with it. README.md shows
# the same output, which must be exactly what it printed.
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
# README.md shows what make demo prints: the fenced block after its marker.
shown=$(awk '/^<!-- demo output: tests\/examples\/demo.expected -->$/ { marked = 1; next }
             marked && /^```/ { if (inside) exit; inside = 1; next }
             inside { print }' "$root/README.md")
if ! diff -u --label printed --label README.md <(printf '%s\n' "$got") <(printf '%s\n' "$shown"); then
  echo "FAIL  README.md shows other than make demo prints (diff above; its block after <!-- demo output: tests/examples/demo.expected -->)"
  echo "1 passed, 1 failed"
  exit 1
fi
echo "ok    README.md shows what make demo prints"
echo "2 passed, 0 failed"
