#!/usr/bin/env bash
# build-go-module.sh OUT_DIR
#
# The Go module for mattn/go-sqlite3 (its path is packaging/product.json's
# go_module), OUT_DIR/quorvel_sqlite_ext-go-VERSION.zip, in the format the
# Go module proxy serves (MODULE@vVERSION/...): bindings/go's package, the
# static library's C++ sources and each processor's builds of the compare,
# written from cmake/CompareBuilds.cmake's table (packaging/go/lay_module.py;
# the tree is left in build/go-module). Every time in it is
# SOURCE_DATE_EPOCH (packaging/common.sh).
set -euo pipefail
out=$(mkdir -p "$1" && cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
. "$root/packaging/common.sh"
version=$(project_version)
rm -f "$out"/quorvel_sqlite_ext-go-*.zip
/usr/bin/python3 "$here/lay_module.py" "$root/build/go-module" "$version" "$out/quorvel_sqlite_ext-go-$version.zip" >/dev/null
echo "$out/quorvel_sqlite_ext-go-$version.zip"
