#!/usr/bin/env bash
# wasm-releases.sh DIR
#
# The releases of @sqlite.org/sqlite-wasm that the WebAssembly loader is
# tested with (scripts/wasm-tests.sha256, oldest first), as DIR/releases.mjs
# beside the loader, which takes the oldest as the oldest it accepts; and,
# on standard output, the npm peer range that names exactly those releases.
# Used by build-npm.sh for the package, and by the benchmarks for their copy
# of the loader.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
mapfile -t releases < <("$root/scripts/pinned.sh" "$root/scripts/wasm-tests.sha256" @sqlite.org/sqlite-wasm)
mkdir -p "$1"
{
  echo "// The releases of @sqlite.org/sqlite-wasm this package is tested with, oldest"
  echo "// first, written from the project's list when the package was built."
  printf 'export const TESTED_RELEASES = [%s];\n' "$(printf '"%s", ' "${releases[@]}" | sed 's/, $//')"
} >"$1/releases.mjs"
printf '%s || ' "${releases[@]}" | sed 's/ || $//'
