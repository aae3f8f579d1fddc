#!/usr/bin/env bash
# build-npm.sh OUT_DIR [BUILD...]
#
# The npm package quorvel-sqlite-ext, one tarball holding the staged module
# of every platform of packaging/platforms.tsv that has an npm folder, under
# prebuilds/PLATFORM-ARCH/ (packaging/stage.sh stages them), with
# platforms.js, written from the table, which tells the loader the file of
# each; the CommonJS and ESM loaders and their types (bindings/npm); and the
# WebAssembly modules (build/wasm: SIMD128 and portable) with their loader
# (bindings/npm/wasm) under wasm/,
# the subpath quorvel-sqlite-ext/wasm, and wasm/releases.mjs
# (wasm-releases.sh): the releases of @sqlite.org/sqlite-wasm it is tested
# with, which are also its peer range. Written as
# OUT_DIR/quorvel-sqlite-ext-VERSION.tgz by `npm pack`. With BUILD arguments
# (builds of the table, or wasm), only those builds' modules, for tests
# that need no other (`make test-hosts` takes release alone).
set -euo pipefail
out=$(mkdir -p "$1" && cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
. "$root/packaging/common.sh"
stage=$root/build/npm-package
rm -rf "$stage"
mkdir -p "$stage"
builds=("${@:2}")
if [ ${#builds[@]} -eq 0 ]; then
  rows=$(platforms build npm)
  mapfile -t builds < <(cut -f1 <<<"$rows")
  builds+=(wasm)
fi
native=()
for build in "${builds[@]}"; do [ "$build" = wasm ] || native+=("$build"); done
version=$(project_version "${native[@]}")
mapping=""
for build in "${builds[@]}"; do
  if [ "$build" = wasm ]; then
    # Already stripped by the link (wasm-ld --strip-all keeps dylink.0).
    install -D -m 644 -t "$stage/wasm" "$root/build/wasm/quorvel_sqlite_ext.wasm" \
      "$root/build/wasm/quorvel_sqlite_ext_simd128.wasm"
    continue
  fi
  row=$(platforms build="$build" npm module)
  [ -n "$row" ] || { echo "no npm platform for the build $build in packaging/platforms.tsv" >&2; exit 2; }
  IFS=$'\t' read -r platform module <<<"$row"
  staged=$(staged_module "$build")
  install -D -m 644 "$staged" "$stage/prebuilds/$platform/$module"
  mapping+="  \"$platform\": \"$module\","$'\n'
done
{
  echo '"use strict";'
  echo "// The module of each platform under prebuilds/PLATFORM-ARCH/, written from"
  echo "// the project's platform table when the package was built."
  printf 'module.exports = {\n%s};\n' "$mapping"
} >"$stage/platforms.js"

# The tested releases of @sqlite.org/sqlite-wasm, beside the loader, and
# the peer range of exactly those.
peer_range=$("$here/wasm-releases.sh" "$stage/wasm")

/usr/bin/python3 "$root/packaging/product.py" render "$here/package.json.in" PROJECT_VERSION="$version" \
  WASM_PEER_RANGE="$peer_range" >"$stage/package.json"
bindings=$root/bindings/npm
cp "$bindings"/index.js "$bindings"/index.mjs "$bindings"/index.d.ts "$bindings"/index.d.mts "$here"/README.md "$root/LICENSE" "$stage/"
install -D -m 644 -t "$stage/wasm" "$bindings"/wasm/index.mjs "$bindings"/wasm/index.d.mts
rm -f "$out"/quorvel-sqlite-ext-*.tgz
(cd "$stage" && npm pack --loglevel=error --pack-destination "$out" >/dev/null)
ls "$out"/quorvel-sqlite-ext-"$version".tgz
