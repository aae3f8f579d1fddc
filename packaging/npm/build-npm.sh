#!/usr/bin/env bash
# build-npm.sh OUT_DIR
#
# The npm package quorvel-sqlite-ext, one tarball holding the prebuilt module
# of every platform (from build/release, build/linux-arm64, build/windows-x64
# and build/windows-x86, each stripped) under prebuilds/PLATFORM-ARCH/, with
# the CommonJS and ESM loaders and their types. Written as OUT_DIR/
# quorvel-sqlite-ext-VERSION.tgz by `npm pack`.
set -euo pipefail
out=$(mkdir -p "$1" && cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$root/build/release/CMakeCache.txt")
stage=$root/build/npm-package
rm -rf "$stage"
mkdir -p "$stage"

# add PLATFORM FILE STRIP
add() {
  install -D -m 644 "$root/$2" "$stage/prebuilds/$1/$(basename "$2")"
  "$3" --strip-unneeded "$stage/prebuilds/$1/$(basename "$2")"
}
add linux-x64 build/release/quorvel_sqlite_ext.so strip
add linux-arm64 build/linux-arm64/quorvel_sqlite_ext.so aarch64-linux-gnu-strip
add win32-x64 build/windows-x64/quorvel_sqlite_ext.dll x86_64-w64-mingw32-strip
add win32-ia32 build/windows-x86/quorvel_sqlite_ext.dll i686-w64-mingw32-strip

sed "s/@PROJECT_VERSION@/$version/" "$here/package.json.in" >"$stage/package.json"
cp "$here"/index.js "$here"/index.mjs "$here"/index.d.ts "$here"/index.d.mts "$here"/README.md "$root/LICENSE" "$stage/"
rm -f "$out"/quorvel-sqlite-ext-*.tgz
(cd "$stage" && npm pack --silent --pack-destination "$out" >/dev/null)
ls "$out"/quorvel-sqlite-ext-"$version".tgz
