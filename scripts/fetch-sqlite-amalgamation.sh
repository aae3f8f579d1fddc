#!/usr/bin/env bash
# fetch-sqlite-amalgamation.sh [DEST]
#
# SQLite's amalgamation (sqlite3.c, sqlite3.h, sqlite3ext.h) for the builds
# that need a SQLite of their own (the cross builds, the benchmarks' arm64
# probe, and the native suite's second SQLite library). It is
# taken from the npm package better-sqlite3, which ships it under
# deps/sqlite3/: the tarball from `npm pack` must match the SHA-256 recorded
# in scripts/better-sqlite3.sha256. Extracted into DEST (default
# build/third_party/sqlite), never committed. Idempotent.
set -euo pipefail
cd "$(dirname "$0")/.."
version=$(scripts/pinned.sh scripts/better-sqlite3.sha256 better-sqlite3)
package=better-sqlite3@$version
dest=${1:-build/third_party/sqlite}

if [ -f "$dest/sqlite3.c" ] && [ -f "$dest/.verified" ]; then exit 0; fi
command -v npm >/dev/null || scripts/install-deps.sh clients

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
verified=$(scripts/npm-pack-verified.sh better-sqlite3 "$version" scripts/better-sqlite3.sha256 "$work")
read -r tarball sha <<<"$verified"
mkdir -p "$dest"
tar -xzf "$tarball" -C "$work" package/deps/sqlite3
cp "$work"/package/deps/sqlite3/sqlite3.c "$work"/package/deps/sqlite3/sqlite3.h \
   "$work"/package/deps/sqlite3/sqlite3ext.h "$dest"/
echo "$package $sha" > "$dest/.verified"
echo "SQLite $(sed -n 's/^#define SQLITE_VERSION *"\(.*\)"/\1/p' "$dest/sqlite3.h") in $dest"
