#!/usr/bin/env bash
# module_checks_test.sh CC: tests/check_module_exports.sh, the check of
# every Linux module's exports and imports, shown small modules it must
# reject and one it must accept, each built here by CC (the build's C
# compiler, with lld) as the real one is (no start files, the version
# script): one that exports a third symbol, one that needs libstdc++, one
# with a constructor, one that reads the environment, one that calls SQLite
# by name, one that imports sysconf, one that imports getauxval (allowed on
# 32-bit ARM alone), one holding two compilers' idents (an object of gcc's
# beside CC's), and the clean one; and, for 32-bit ARM, a clean one
# (getauxval, NEON in the NEON build), one without a NEON build, one with
# NEON elsewhere and one importing sysconf.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cc=${1:?usage: $0 CC}
llvm=$(grep -x '[0-9]*' "$root/cmake/llvm.version")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$root/tests/scripts/check.sh"

cat >"$work/module.c" <<'C'
#include <string.h>
#ifdef EXTRA_EXPORT
__attribute__((visibility("default"))) int quorvel_helper(void) { return 1; }
#endif
#ifdef CONSTRUCTOR
/* (A volatile read, so that the compiler cannot run it when compiling.) */
static volatile int source = 1;
int ready;
__attribute__((constructor)) static void start(void) { ready = source; }
#endif
#ifdef GETENV
#include <stdlib.h>
#endif
#ifdef SQLITE_BY_NAME
int sqlite3_libversion_number(void);
#endif
#ifdef IMPORT
/* A C library function the module may not import (getauxval off 32-bit ARM, sysconf). */
unsigned long IMPORT(unsigned long);
#endif
#ifdef NEON_IN
/* A 32-bit ARM function with a NEON instruction, named NEON_IN. */
__attribute__((noinline)) static unsigned NEON_IN(unsigned x) {
    unsigned r;
    __asm__ volatile("vdup.8 q0, %1\n\tvmov.32 %0, d0[0]" : "=r"(r) : "r"(x) : "q0");
    return r;
}
#endif
__attribute__((visibility("default"))) int sqlite3_quorvelsqliteext_init(void* db, char** e, const void* api) {
    (void)e; (void)api;
#ifdef GETENV
    if (getenv("QUORVEL")) return 1;
#endif
#ifdef SQLITE_BY_NAME
    if (sqlite3_libversion_number() < 0) return 1;
#endif
#ifdef IMPORT
    if (IMPORT(16) == 0) return 1;
#endif
#ifdef NEON_IN
    if (NEON_IN(1) == 0) return 1;
#endif
    return memchr(db, '/', 1) != 0;
}
__attribute__((visibility("default"))) int sqlite3_extension_init(void* db, char** e, const void* api) {
    return sqlite3_quorvelsqliteext_init(db, e, api);
}
C
# build NAME [FLAG...]: module NAME.so from module.c, as the real one is linked.
build() {
  local name=$1
  shift
  "$cc" -O2 -fPIC -fvisibility=hidden -shared -nostartfiles --ld-path=ld.lld-$llvm \
    -Wl,--version-script="$root/lib/sqlite/exports.map" -o "$work/$name.so" "$work/module.c" "$@"
}
# expect VERDICT NAME WHAT
expect() {
  verdict "$1" "$3" "$root/tests/check_module_exports.sh" "$work/$2.so" llvm-nm-$llvm llvm-readelf-$llvm llvm-objdump-$llvm
}

build clean && expect accepted clean "the two entry points, memchr from the C library"
# The version script makes everything local but the two entry points: the
# third export is one a script that lets it through would show.
printf '{ global: sqlite3_extension_init; sqlite3_quorvelsqliteext_init; quorvel_helper; local: *; };\n' >"$work/three.map"
build extra -DEXTRA_EXPORT -Wl,--version-script="$work/three.map" && expect rejected extra "a third export"
build stdcxx -Wl,--no-as-needed -lstdc++ && expect rejected stdcxx "a module that needs libstdc++"
build constructor -DCONSTRUCTOR && expect rejected constructor "a constructor, run at load"
build getenv -DGETENV && expect rejected getenv "a module that reads the environment"
build by_name -DSQLITE_BY_NAME && expect rejected by_name "a call into SQLite by name, not through the API table"
build sysconf -DIMPORT=sysconf && expect rejected sysconf "a C library function besides memchr and strchr (sysconf)"
build getauxval -DIMPORT=getauxval && expect rejected getauxval "getauxval, on a processor other than 32-bit ARM"
# 32-bit ARM (armhf), built by the same compiler for that target, with no
# library (nothing of the target's needs to be installed): getauxval
# allowed; NEON only in the NEON build's functions.
arm=(--target=arm-linux-gnueabihf -march=armv7-a -mfpu=neon -mfloat-abi=hard -mthumb -nostdlib)
build arm_clean "${arm[@]}" -DIMPORT=getauxval -DNEON_IN=compare_neon &&
  expect accepted arm_clean "32-bit ARM: getauxval imported, NEON in the NEON build"
build arm_no_neon "${arm[@]}" -DIMPORT=getauxval && expect rejected arm_no_neon "32-bit ARM: no NEON build"
build arm_neon_elsewhere "${arm[@]}" -DNEON_IN=compare_words &&
  expect rejected arm_neon_elsewhere "32-bit ARM: NEON outside the NEON build"
build arm_sysconf "${arm[@]}" -DIMPORT=sysconf -DNEON_IN=compare_neon &&
  expect rejected arm_sysconf "32-bit ARM: sysconf imported"
if command -v gcc >/dev/null; then
  echo 'int quorvel_other(int x) { return x + 1; }' >"$work/other.c"
  gcc -O2 -fPIC -fvisibility=hidden -c "$work/other.c" -o "$work/other.o"
  build two_compilers "$work/other.o" && expect rejected two_compilers "objects of two compilers"
fi

finish
