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
exec wine "$@"
