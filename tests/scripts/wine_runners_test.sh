#!/usr/bin/env bash
# wine_runners_test.sh: the Wine runners of the Windows suites with a
# stand-in wine and wineserver (nothing of Wine runs): scripts/wine-run.sh,
# the x86 and x64 suites' emulator, end to end, and wine_start
# (scripts/wine-start.sh), which it and the arm64 runner
# (scripts/wine-arm64-run.sh) start each program with. A start that Wine
# itself fails once is tried again and the test then counts as run, once;
# a start that fails every time fails; a test's own failure keeps its
# status, its standard error, and runs once.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$root/tests/scripts/check.sh"

# The stand-ins: wineserver does nothing; wine logs each run of a program
# (not wineboot) and, by STUB_MODE, fails Wine's start (its start.exe's
# message, nothing of the program run) the first time or every time, or
# runs a test that fails with status 3, or one that passes.
mkdir -p "$work/bin"
cat >"$work/bin/wineserver" <<'STUB'
#!/bin/sh
exit 0
STUB
cat >"$work/bin/wine" <<'STUB'
#!/bin/sh
[ "$1" = wineboot ] && exit 0
echo "$*" >>"$STUB_LOG"
n=$(wc -l <"$STUB_LOG")
start_failure() {
  echo "Application could not be started, or no application associated with the specified file." >&2
  echo "ShellExecuteEx failed: Internal error." >&2
  exit 1
}
case "$STUB_MODE" in
  start-fails-once) [ "$n" -gt 1 ] || start_failure ;;
  start-fails-always) start_failure ;;
  test-fails) echo "[  FAILED  ] OrderInSql.Sorted" >&2; exit 3 ;;
esac
echo "[  PASSED  ] 1 test."
STUB
chmod +x "$work/bin/wine" "$work/bin/wineserver"
export PATH="$work/bin:$PATH" WINEPREFIX=$work/prefix STUB_LOG=$work/log
runs() { wc -l <"$STUB_LOG" 2>/dev/null || echo 0; }
on_failure() { echo "  the program ran $(runs) times"; }

# run MODE COMMAND...: output, status
run() {
  rm -f "$STUB_LOG"
  output=$(STUB_MODE=$1 "${@:2}" 2>&1)
  status=$?
}

for runner in wine-run wine_start; do
  if [ $runner = wine-run ]; then
    command=("$root/scripts/wine-run.sh" tests/host_tests.exe --gtest_brief)
  else
    command=(bash -c 'source "$1"; wine_start wine tests/host_tests.exe --gtest_brief' _ "$root/scripts/wine-start.sh")
  fi
  run passes "${command[@]}"
  check "$runner: a test that passes, run once" '[ $status -eq 0 ] && [ "$(runs)" -eq 1 ]'
  run start-fails-once "${command[@]}"
  check "$runner: a start that Wine fails once is tried again and passes" \
    '[ $status -eq 0 ] && [ "$(runs)" -eq 2 ] && grep -q "starting it once more" <<<"$output"'
  run start-fails-always "${command[@]}"
  check "$runner: a start that Wine fails every time fails, after two tries" \
    '[ $status -ne 0 ] && [ "$(runs)" -eq 2 ] && grep -q "^ShellExecuteEx failed" <<<"$output"'
  run test-fails "${command[@]}"
  check "$runner: a test's failure keeps its status and its message, run once" \
    '[ $status -eq 3 ] && [ "$(runs)" -eq 1 ] && grep -q "FAILED  \] OrderInSql.Sorted" <<<"$output"'
done

finish
