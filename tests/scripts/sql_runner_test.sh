#!/usr/bin/env bash
# sql_runner_test.sh RUNNER MODULE: the SQL runner (tests/sql_runner), which
# decides every sql.runner.* test, shown SQL files it must fail and one it
# must pass: every row a label and the integer 1 passes; a 0, a NULL, the
# text '1', a third column, a file without checks, an error preparing or
# running a statement fail; and its
# --refused mode passes only a load that fails.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
runner=${1:?usage: $0 RUNNER MODULE} module=${2:?}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$root/tests/scripts/check.sh"

# sql VERDICT WHAT SQL: the runner on a file holding SQL.
sql() {
  printf '%s\n' "$3" >"$work/case.sql"
  verdict "$1" "$2" "$runner" "$module" "$work/case.sql"
}
sql accepted "every row a label and 1" "SELECT 'a', 1; SELECT 'b', '/a' < '/a/b' COLLATE DIRTRAVERSE;"
sql rejected "a 0 after a 1" "SELECT 'a', 1; SELECT 'b', 0;"
sql rejected "a NULL" "SELECT 'a', server_path_ns('x');"
sql rejected "the text '1'" "SELECT 'a', '1';"
sql rejected "a third column" "SELECT 'a', 1, 1;"
sql rejected "a file without checks" "CREATE TABLE t(x);"
sql rejected "an error preparing a statement after a check" "SELECT 'a', 1; SELECT no_such_function();"
sql rejected "an error running a statement after a check" "SELECT 'a', 1; SELECT 'b', abs(-9223372036854775807 - 1);"
printf "SELECT 'a', 1;\n" >"$work/one.sql"
verdict rejected "--refused, a module that loads" "$runner" --refused "$module" "$work/one.sql"
verdict accepted "--refused, a module that does not exist" "$runner" --refused "$work/no_such_module" "$work/one.sql"
finish
