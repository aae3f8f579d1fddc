#!/usr/bin/env bash
# install-wasm-tests.sh
#
# What `make test-wasm` runs against, from the npm registry, each tarball
# checked against the SHA-256 recorded in scripts/wasm-tests.sha256 (by
# scripts/npm-pack-verified.sh) before anything in it runs, at the versions
# pinned there (scripts/pinned.sh):
#   @sqlite.org/sqlite-wasm  SQLite's own WebAssembly build, three releases:
#                the newest and two older ones (the oldest being the first
#                whose package has an entry point for Node), each unpacked
#                into build/third_party/sqlite-wasm/VERSION/ beside its
#                tarball (which the tests install from, offline)
#   playwright-core  drives Debian's Chromium (never a browser of
#                its own; it has no dependencies and no install scripts),
#                unpacked into build/third_party/playwright-core/
# Not committed; idempotent.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v npm >/dev/null || scripts/install-deps.sh browser
checksums=scripts/wasm-tests.sha256
mapfile -t sqlite_wasm_versions < <(scripts/pinned.sh "$checksums" @sqlite.org/sqlite-wasm)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# unpack NAME VERSION DEST: the checked tarball unpacked into DEST (its
# files under DEST/package), the tarball kept beside them.
unpack() {
  local dest=$3 verified tarball
  [ "$(cut -d' ' -f1 "$dest/.verified" 2>/dev/null)" = "$1@$2" ] && return 0
  verified=$(scripts/npm-pack-verified.sh "$1" "$2" "$checksums" "$work")
  tarball=${verified% *}
  rm -rf "$dest"
  mkdir -p "$dest"
  tar -xzf "$tarball" -C "$dest" --no-same-owner
  mv "$tarball" "$dest/"
  echo "$1@$2 ${verified#* }" >"$dest/.verified"
}

for version in "${sqlite_wasm_versions[@]}"; do
  unpack @sqlite.org/sqlite-wasm "$version" "build/third_party/sqlite-wasm/$version"
done
printf '%s\n' "${sqlite_wasm_versions[@]}" >build/third_party/sqlite-wasm/versions.txt
unpack playwright-core "$(scripts/pinned.sh "$checksums" playwright-core)" build/third_party/playwright-core
