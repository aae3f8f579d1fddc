#!/usr/bin/env bash
# check_deb_package.sh PACKAGES_DIR ARCH [SQL_RUNNER]
#
# Checks the two .debs of one architecture (amd64 or arm64) the way a user
# meets them: lintian finds no error and no warning; unpacked into a scratch
# root (dpkg -x, no installation) they hold exactly the expected files; the
# module is stripped, hardened (RELRO, BIND_NOW) and found by its bare name
# in the multiarch directory; the -dev package's header and static library
# build a program that works.
#
# amd64 loads the module into Debian's sqlite3 shell. arm64 loads it into
# SQL_RUNNER (the arm64 build's quorvel_sql_runner) under qemu-user, and
# builds the static program with the arm64 cross compiler against
# SQL_RUNNER's folder's SQLite.
set -euo pipefail
dir=$1 arch=$2 runner=${3:-}
here=$(cd "$(dirname "$0")/.." && pwd)
case "$arch" in
  amd64) triplet=x86_64-linux-gnu; run=() ;;
  arm64) triplet=aarch64-linux-gnu; run=(qemu-aarch64 -L /usr/aarch64-linux-gnu) ;;
  *) echo "unknown architecture: $arch" >&2; exit 2 ;;
esac
runtime=$(ls "$dir"/libsqlite3-mod-quorvel_*_"$arch".deb)
dev=$(ls "$dir"/libsqlite3-mod-quorvel-dev_*_"$arch".deb)
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
fail=0
failed() { echo "FAILED: $*" >&2; fail=1; }

for deb in "$runtime" "$dev"; do
  dpkg-deb -f "$deb" Package Version Architecture Section Depends
  status=0
  report=$(lintian --fail-on error,warning "$deb" 2>&1) || status=$?
  printf '%s\n' "$report" | grep -v 'running with root privileges' || true
  [ "$status" -eq 0 ] || failed "lintian on $(basename "$deb")"
done
dpkg-deb -f "$runtime" Depends | grep -qE '^libc6 \(>= [0-9.]+\)$' || failed "runtime Depends is not a versioned libc6"

# Exactly these files, nothing else.
dpkg -x "$runtime" "$root"
dpkg -x "$dev" "$root"
expected=$(sort <<EOF
usr/include/quorvel_sqlite_ext.h
usr/lib/$triplet/libquorvel_sqlite_ext.a
usr/lib/$triplet/quorvel_sqlite_ext.so
usr/share/doc/libsqlite3-mod-quorvel-dev/changelog.gz
usr/share/doc/libsqlite3-mod-quorvel-dev/copyright
usr/share/doc/libsqlite3-mod-quorvel/USAGE.txt
usr/share/doc/libsqlite3-mod-quorvel/changelog.gz
usr/share/doc/libsqlite3-mod-quorvel/copyright
usr/share/lintian/overrides/libsqlite3-mod-quorvel
EOF
)
got=$(cd "$root" && find . -type f | sed 's|^\./||' | sort)
[ "$got" = "$expected" ] || failed "the packages hold:"$'\n'"$got"

# Every file the usage note sends the reader to ("see FILE") is beside it.
doc=$root/usr/share/doc/libsqlite3-mod-quorvel
for named in $(grep -o 'see [A-Za-z][A-Za-z0-9_-]*\(\.[A-Za-z]\+\)\?' "$doc/USAGE.txt" | cut -d' ' -f2); do
  [ -f "$doc/$named" ] || failed "USAGE.txt points to $named, which the package does not hold"
done

module=$root/usr/lib/$triplet/quorvel_sqlite_ext.so
readelf -S "$module" | grep -q '\.symtab' && failed "the module is not stripped"
readelf -d "$module" | grep -q 'BIND_NOW' || failed "the module is not linked with -z now"
readelf -lW "$module" | grep -q 'GNU_RELRO' || failed "the module is not linked with -z relro"
tools=()
[ "$arch" = arm64 ] && tools=(aarch64-linux-gnu-nm aarch64-linux-gnu-readelf)
"$here/check_module_exports.sh" --stripped "$module" "${tools[@]}" >/dev/null || failed "the packaged module's exports"

# Loaded by its bare name from the multiarch directory (LD_LIBRARY_PATH
# stands for the system's library directory of an installed package).
libdir=$root/usr/lib/$triplet
if [ "$arch" = amd64 ]; then
  got=$(LD_LIBRARY_PATH=$libdir sqlite3 :memory: -cmd ".load quorvel_sqlite_ext" \
    "WITH t(p) AS (VALUES ('/a/x'), ('/b'), ('/a')) SELECT group_concat(p, ' ') FROM (SELECT p FROM t ORDER BY p COLLATE DIRTRAVERSE);
     SELECT server_path_ns('12:/a') || ' ' || server_path_rel('12:/a');")
  [ "$got" = $'/a /b /a/x\n12 /a' ] || failed "the module loaded by its bare name printed: $got"
else
  "${run[@]}" -E "LD_LIBRARY_PATH=$libdir" "$runner" quorvel_sqlite_ext "$here/sql/collation.sql" >/dev/null ||
    failed "the module loaded by its bare name under qemu"
fi

# The -dev package: a program linking the static library.
cat >"$root/app.c" <<'EOF'
#include <sqlite3.h>
#include <stdio.h>
#include "quorvel_sqlite_ext.h"

int main(void) {
    sqlite3_auto_extension((void (*)(void))sqlite3_quorvelsqliteext_init);
    sqlite3 *db;
    sqlite3_stmt *stmt;
    sqlite3_open(":memory:", &db);
    sqlite3_prepare_v2(db, "SELECT server_path_rel('9:/x') || ('/b' < '/a/b' COLLATE DIRTRAVERSE)", -1, &stmt, NULL);
    if (sqlite3_step(stmt) == SQLITE_ROW) printf("%s\n", sqlite3_column_text(stmt, 0));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return 0;
}
EOF
if [ "$arch" = amd64 ]; then
  cc -Wall -Werror -I"$root/usr/include" "$root/app.c" "$libdir/libquorvel_sqlite_ext.a" -lsqlite3 -o "$root/app"
else
  sqlite=$(dirname "$(dirname "$runner")")
  aarch64-linux-gnu-gcc -Wall -Werror -I"$root/usr/include" -I"$sqlite/../third_party/sqlite" "$root/app.c" \
    "$libdir/libquorvel_sqlite_ext.a" "$sqlite/libquorvel_sqlite.a" -lpthread -lm -ldl -o "$root/app"
fi
got=$("${run[@]}" "$root/app")
[ "$got" = "/x1" ] || failed "the static program printed: $got"

if [ $fail -eq 0 ]; then echo "1 passed, 0 failed"; else echo "0 passed, 1 failed"; fi
exit $fail
