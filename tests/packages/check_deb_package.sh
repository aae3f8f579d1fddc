#!/usr/bin/env bash
# check_deb_package.sh BUILD
#
# Checks the two .debs of one platform of packaging/platforms.tsv (those in
# build/BUILD/packages) the way a user meets them: lintian finds no error and
# no warning; unpacked into a scratch root (dpkg -x, no installation) they
# hold exactly the expected files; the module is stripped, hardened (RELRO,
# BIND_NOW) and found by its bare name in the multiarch directory; the -dev
# package's header and static library build a program that works, and its
# CMake package and pkg-config file build the example program of
# examples/consumer, each way, against the unpacked root
# (tests/packages/check_consumers.sh), also with CMake finding the package
# through /lib, a link to usr/lib as on a merged /usr.
#
# The build of this machine's architecture loads the module into Debian's
# sqlite3 shell. Any other loads it into that build's quorvel_sql_runner,
# run under qemu-user (armhf's also as a CPU without NEON) (or, where there is none for the CPU, as i686 code on
# x86-64, by the target's own loader), and builds the static program with
# its cross compiler against that build's SQLite; the example program too,
# by CMake with that compiler (and the build's SQLite for FindSQLite3) and by
# make with pkg-config (a sqlite3.pc for the build's SQLite in place of the
# system's), run the same way.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$here/.." && pwd)/build/$1
row=$("$here/../packaging/platforms.sh" build="$1" deb triple module)
[ -n "$row" ] || { echo "no platform $1 with a deb architecture in packaging/platforms.tsv" >&2; exit 2; }
IFS=$'\t' read -r arch triplet name <<<"$row"
# The build's triplet is the directory the package puts the module in: it
# must be Debian's multiarch directory of the package's architecture.
multiarch=$(dpkg-architecture -a "$arch" -qDEB_HOST_MULTIARCH 2>/dev/null)
if [ "$triplet" != "$multiarch" ]; then
  echo "FAILED: build/$1's triplet is $triplet, not $arch's multiarch directory $multiarch"
  echo "0 passed, 1 failed"
  exit 1
fi
dir=$build/packages
native=0 runner=$build/tests/quorvel_sql_runner qemu=qemu-${triplet%%-*}
[ "$arch" != "$(dpkg --print-architecture)" ] || native=1
# run_with LIBDIR PROGRAM ARG...: a program of the platform, finding
# libraries in LIBDIR too.
run_with() {
  if [ $native -eq 1 ]; then
    LD_LIBRARY_PATH=$1 "${@:2}"
  elif command -v "$qemu" >/dev/null; then
    "$qemu" -L "/usr/$triplet" -E "LD_LIBRARY_PATH=$1" "${@:2}"
  else
    "$(ls /usr/"$triplet"/lib/ld-linux*.so.* | head -1)" --library-path "/usr/$triplet/lib:$1" "${@:2}"
  fi
}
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
dpkg-deb -f "$dev" Depends | grep -qxF "libsqlite3-dev, libsqlite3-mod-quorvel (= $(dpkg-deb -f "$runtime" Version))" ||
  failed "the -dev package does not depend on libsqlite3-dev and the runtime package of its version"

# Exactly these files, nothing else.
dpkg -x "$runtime" "$root"
dpkg -x "$dev" "$root"
expected=$(sort <<EOF
usr/include/quorvel_sqlite_ext.h
usr/lib/$triplet/cmake/quorvel_sqlite_ext/quorvel_sqlite_ext-config-version.cmake
usr/lib/$triplet/cmake/quorvel_sqlite_ext/quorvel_sqlite_ext-config.cmake
usr/lib/$triplet/libquorvel_sqlite_ext.a
usr/lib/$triplet/pkgconfig/quorvel_sqlite_ext.pc
usr/lib/$triplet/$name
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

module=$root/usr/lib/$triplet/$name
readelf -S "$module" | grep -q '\.symtab' && failed "the module is not stripped"
readelf -d "$module" | grep -q 'BIND_NOW' || failed "the module is not linked with -z now"
readelf -lW "$module" | grep -q 'GNU_RELRO' || failed "the module is not linked with -z relro"
"$here/check_module_exports.sh" --stripped "$module" "$triplet-nm" "$triplet-readelf" "$triplet-objdump" >/dev/null ||
  failed "the packaged module's exports"

# Loaded by its bare name from the multiarch directory (LD_LIBRARY_PATH
# stands for the system's library directory of an installed package).
libdir=$root/usr/lib/$triplet
if [ $native -eq 1 ]; then
  got=$(LD_LIBRARY_PATH=$libdir sqlite3 :memory: -cmd ".load ${name%.*}" \
    "WITH t(p) AS (VALUES ('/a/x'), ('/b'), ('/a')) SELECT group_concat(p, ' ') FROM (SELECT p FROM t ORDER BY p COLLATE DIRTRAVERSE);
     SELECT server_path_ns('12:/a') || ' ' || server_path_rel('12:/a');")
  [ "$got" = $'/a /b /a/x\n12 /a' ] || failed "the module loaded by its bare name printed: $got"
else
  run_with "$libdir" "$runner" "${name%.*}" "$here/sql/collation.sql" >/dev/null ||
    failed "the module loaded by its bare name, in $(basename "$runner")"
  # 32-bit ARM: again as a CPU without NEON (Debian's armhf baseline),
  # where the module must choose its portable compare.
  if [ "$arch" = armhf ]; then
    "$qemu" -cpu cortex-a15,neon=off -L "/usr/$triplet" -E "LD_LIBRARY_PATH=$libdir" \
      "$runner" "${name%.*}" "$here/sql/collation.sql" >/dev/null ||
      failed "the module loaded by its bare name, in $(basename "$runner"), on a CPU without NEON"
  fi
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
if [ $native -eq 1 ]; then
  cc -Wall -Werror -I"$root/usr/include" "$root/app.c" "$libdir/libquorvel_sqlite_ext.a" -lsqlite3 -o "$root/app"
else
  sqlite=$(dirname "$(dirname "$runner")")
  "$triplet-gcc" -Wall -Werror -I"$root/usr/include" -I"$sqlite/../third_party/sqlite" "$root/app.c" \
    "$libdir/libquorvel_sqlite_ext.a" "$sqlite/libquorvel_sqlite.a" -lpthread -lm -ldl -o "$root/app"
fi
got=$(run_with "" "$root/app")
[ "$got" = "/x1" ] || failed "the static program printed: $got"

# The -dev package's CMake package and pkg-config file: the example program
# built against the root both ways (the module it loads is the runtime
# package's), and by CMake found through a link /lib -> usr/lib.
consumers() { "$here/packages/check_consumers.sh" "$@" >/dev/null; }
if [ $native -eq 1 ]; then
  consumers "$root/usr" "lib/$triplet" || failed "the example program built against the -dev package"
  ln -s usr/lib "$root/lib"
  consumers "$root" "lib/$triplet" cmake || failed "the example program built by CMake, the package found through /lib"
else
  # The build's SQLite stands for the target's libsqlite3-dev: for
  # FindSQLite3 (a toolchain file with the cross compiler) and as sqlite3.pc.
  pc=$root/target-pkgconfig
  mkdir -p "$pc"
  printf '%s\n' "Name: sqlite3" "Description: build/$1's SQLite" "Version: 3" \
    "Cflags: -I$sqlite/../third_party/sqlite" "Libs: $sqlite/libquorvel_sqlite.a -lpthread -lm -ldl" >"$pc/sqlite3.pc"
  printf '%s\n' "set(CMAKE_SYSTEM_NAME Linux)" "set(CMAKE_SYSTEM_PROCESSOR ${triplet%%-*})" \
    "set(CMAKE_C_COMPILER $triplet-gcc)" "set(SQLite3_INCLUDE_DIR $sqlite/../third_party/sqlite CACHE PATH \"\")" \
    "set(SQLite3_LIBRARY $sqlite/libquorvel_sqlite.a CACHE FILEPATH \"\")" \
    "set(CMAKE_C_STANDARD_LIBRARIES \"-lpthread -lm -ldl\")" >"$root/target.cmake"
  if command -v "$qemu" >/dev/null; then
    run="$qemu -L /usr/$triplet"
  else
    run="$(ls /usr/"$triplet"/lib/ld-linux*.so.* | head -1) --library-path /usr/$triplet/lib"
  fi
  QUORVEL_CONSUMER_RUN=$run QUORVEL_CONSUMER_CC=$triplet-gcc QUORVEL_CONSUMER_PKG_CONFIG_LIBDIR=$pc \
    QUORVEL_CONSUMER_CMAKE_ARGS="-DCMAKE_TOOLCHAIN_FILE=$root/target.cmake" \
    consumers "$root/usr" "lib/$triplet" || failed "the example program built against the -dev package, for $arch"
fi

if [ $fail -eq 0 ]; then echo "1 passed, 0 failed"; else echo "0 passed, 1 failed"; fi
exit $fail
