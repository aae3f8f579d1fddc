#!/usr/bin/env bash
# wine-run.sh PROGRAM.exe ARGS...
#
# Runs a Windows test program under Wine for CTest, quietly, in a Wine
# prefix of the build's own (created on first use) rather than the user's.
set -euo pipefail
export WINEDEBUG=${WINEDEBUG:--all}
export WINEPREFIX=${WINEPREFIX:-${QUORVEL_WINEPREFIX:-$HOME/.cache/quorvel-wine}}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
mkdir -p "$WINEPREFIX"
# A wineserver that outlives each test program (until 30 s after the last
# one ends) saves the start-up of Wine and its prefix, about 2 s a test. The
# prefix's own background processes live as long as the server, so when it
# is new they are started here, detached from the test's output (CTest would
# otherwise wait for them to close it).
if wineserver -p30 </dev/null >/dev/null 2>&1; then
  wine wineboot </dev/null >/dev/null 2>&1 || true
fi
# Now and then, on a loaded machine, Wine fails to start the program at all
# (its start.exe: "Application could not be started, ..." then
# "ShellExecuteEx failed: Internal error."): that start, in which nothing
# of the program ran, is tried once more. Any other failure is the test's.
errors=$(mktemp)
trap 'rm -f "$errors"' EXIT
for attempt in 1 2; do
  status=0
  wine "$@" 2>"$errors" || status=$?
  cat "$errors" >&2
  if [ $status -eq 0 ] || [ $attempt -eq 2 ] || ! grep -q '^ShellExecuteEx failed' "$errors"; then
    exit $status
  fi
  echo "wine-run.sh: Wine did not start $1; starting it once more" >&2
done
