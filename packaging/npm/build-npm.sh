#!/usr/bin/env bash
# build-npm.sh OUT_DIR [BUILD...]
#
# The npm package quorvel-sqlite-ext, one tarball holding the prebuilt module
# of every platform (from build/release, build/linux-arm64, build/windows-x64
# and build/windows-x86, each stripped) under prebuilds/PLATFORM-ARCH/, with
# the CommonJS and ESM loaders and their types, and the WebAssembly modules
# (build/wasm: SIMD128 and portable) with their loader under wasm/, the subpath
# quorvel-sqlite-ext/wasm. Written as OUT_DIR/quorvel-sqlite-ext-VERSION.tgz
# by `npm pack`. With BUILD arguments (release, linux-arm64, windows-x64,
# windows-x86, wasm), only those builds' modules, for tests that need no
# other (`make test-hosts` takes release alone).
set -euo pipefail
out=$(mkdir -p "$1" && cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
. "$root/packaging/prebuilt.sh"
version=$(project_version "$root/build/release")
stage=$root/build/npm-package
rm -rf "$stage"
mkdir -p "$stage"
builds=("${@:2}")
[ ${#builds[@]} -gt 0 ] || builds=(release linux-arm64 windows-x64 windows-x86 wasm)
for build in "${builds[@]}"; do
  case "$build" in
    wasm)
      # Already stripped by the link (wasm-ld --strip-all keeps dylink.0).
      install -D -m 644 -t "$stage/wasm" "$root/build/wasm/quorvel_sqlite_ext.wasm" \
        "$root/build/wasm/quorvel_sqlite_ext_simd128.wasm"
      continue ;;
    release) platform=linux-x64 ;;
    linux-arm64) platform=linux-arm64 ;;
    windows-x64) platform=win32-x64 ;;
    windows-x86) platform=win32-ia32 ;;
    *) echo "unknown build: $build" >&2; exit 2 ;;
  esac
  stage_module "$build" "$stage/prebuilds/$platform"
done

sed "s/@PROJECT_VERSION@/$version/" "$here/package.json.in" >"$stage/package.json"
cp "$here"/index.js "$here"/index.mjs "$here"/index.d.ts "$here"/index.d.mts "$here"/README.md "$root/LICENSE" "$stage/"
install -D -m 644 -t "$stage/wasm" "$here"/wasm/index.mjs "$here"/wasm/index.d.mts
rm -f "$out"/quorvel-sqlite-ext-*.tgz
(cd "$stage" && npm pack --silent --pack-destination "$out" >/dev/null)
ls "$out"/quorvel-sqlite-ext-"$version".tgz
