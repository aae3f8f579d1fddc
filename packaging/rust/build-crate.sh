#!/usr/bin/env bash
# build-crate.sh OUT_DIR
#
# The Rust crate, OUT_DIR/quorvel-sqlite-ext-VERSION.crate, in the format
# cargo publishes and vendors: build.rs compiles the extension's C++ sources
# with the cc crate, lib.rs exports the entry point for
# sqlite3_auto_extension and register() (bindings/rust), Cargo.toml is
# rendered from packaging/product.json (packaging/rust/lay_crate.py; the
# tree is left in build/rust-crate). Every time in it is SOURCE_DATE_EPOCH
# (packaging/common.sh).
set -euo pipefail
out=$(mkdir -p "$1" && cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
. "$root/packaging/common.sh"
version=$(project_version)
rm -f "$out"/quorvel-sqlite-ext-*.crate
/usr/bin/python3 "$here/lay_crate.py" "$root/build/rust-crate" "$version" "$out/quorvel-sqlite-ext-$version.crate" >/dev/null
echo "$out/quorvel-sqlite-ext-$version.crate"
