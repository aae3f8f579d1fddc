# check.sh: what the scripts' tests share, sourced by each.
#
# check WHAT CONDITION: CONDITION (evaluated, over the test's $status and
# $output) counts as a passed or a failed check; a failure is shown with
# its status and output, and with what the test's on_failure prints, if it
# defines one. verdict accepted|rejected WHAT COMMAND...: COMMAND, a gate
# shown a case, must pass (accepted) or fail (rejected). finish: prints the
# count, and fails if any check did.
passed=0 failed=0
check() {
  if eval "$2"; then
    echo "ok    $1"; passed=$((passed + 1))
  else
    echo "FAIL  $1"; echo "  status $status; output:"; sed 's/^/    /' <<<"$output"
    if declare -F on_failure >/dev/null; then on_failure; fi
    failed=$((failed + 1))
  fi
}
verdict() {
  local expected=$1 what=$2
  shift 2
  output=$("$@" 2>&1)
  status=$?
  if [ "$expected" = accepted ]; then check "accepted: $what" '[ $status -eq 0 ]'; else check "rejected: $what" '[ $status -ne 0 ]'; fi
}
finish() {
  echo "$passed passed, $failed failed"
  [ "$failed" -eq 0 ]
}
