#!/usr/bin/env bash
# snippet_runner_test.sh: tests/docs/run_snippets.py on a page of
# shell snippets that pass, print the wrong thing, exit with a status, are
# killed by a signal, or run a command that is: each failure must say how
# the snippet ended ("killed by signal 11 (segmentation fault)", not a bare
# negative status), the summary must count them, and the runner must fail.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$root/tests/scripts/check.sh"

fence='```'
cat >"$work/page.md" <<EOF2
<!-- snippet: shell -->
${fence}sh
echo right
${fence}
Output:
${fence}text
right
${fence}

<!-- snippet: shell -->
${fence}sh
echo wrong
${fence}
Output:
${fence}text
right
${fence}

<!-- snippet: shell -->
${fence}sh
exit 3
${fence}

<!-- snippet: shell -->
${fence}sh
kill -SEGV \$\$
${fence}

<!-- snippet: shell -->
${fence}sh
bash -c 'kill -ABRT \$\$'
echo not reached
${fence}
EOF2
# at LINE: the runner's report of the snippet whose mark is line LINE.
at() { sed -n "\|page.md:$1 (shell)\$|,/^\(ok\|FAIL\) /p" <<<"$output" | sed '$d' | tr '\n' ' ' | tr -s ' ' | sed 's/ $//'; }
lines=($(grep -n '^<!-- snippet' "$work/page.md" | cut -d: -f1))
output=$(/usr/bin/python3 "$root/tests/docs/run_snippets.py" shell "$work/page.md" 2>&1)
status=$?
check "the runner fails when a snippet fails" '[ $status -eq 1 ]'
check "a passing snippet: ok" 'grep -q "^ok    .*page.md:${lines[0]} (shell)$" <<<"$output"'
check "wrong output: the output and the expected one" \
  '[[ "$(at ${lines[1]})" == *"exit status 0; printed: wrong expected: right"* ]]'
check "an exit status, and nothing printed" '[[ "$(at ${lines[2]})" == *"exit status 3; printed: nothing" ]]'
check "a snippet killed by a signal: its number and name" \
  '[[ "$(at ${lines[3]})" == *"killed by signal 11 (segmentation fault); printed: nothing" ]]'
check "a command in a snippet killed by a signal: the shell's status and the signal" \
  '[[ "$(at ${lines[4]})" == *"exit status 134: a command in it was killed by signal 6 (aborted); printed:"* ]]'
check "the summary counts them" 'grep -q "^1 passed, 4 failed$" <<<"$output"'

finish
