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
. "$root/packaging/prebuilt.sh"
version=$(project_version "$root/build/release")
stage=$root/build/npm-package
rm -rf "$stage"
mkdir -p "$stage"
stage_module release "$stage/prebuilds/linux-x64"
stage_module linux-arm64 "$stage/prebuilds/linux-arm64"
stage_module windows-x64 "$stage/prebuilds/win32-x64"
stage_module windows-x86 "$stage/prebuilds/win32-ia32"

sed "s/@PROJECT_VERSION@/$version/" "$here/package.json.in" >"$stage/package.json"
cp "$here"/index.js "$here"/index.mjs "$here"/index.d.ts "$here"/index.d.mts "$here"/README.md "$root/LICENSE" "$stage/"
rm -f "$out"/quorvel-sqlite-ext-*.tgz
(cd "$stage" && npm pack --silent --pack-destination "$out" >/dev/null)
ls "$out"/quorvel-sqlite-ext-"$version".tgz
