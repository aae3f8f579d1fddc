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
source "$(dirname "${BASH_SOURCE[0]}")/wine-start.sh"
wine_start wine "$@"
