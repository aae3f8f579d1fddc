#!/usr/bin/env bash
# dll_checks_test.sh CC TARGET OBJDUMP: tests/check_dll_exports.sh, the
# check of every Windows DLL's exports, imports and entry point, shown small
# DLLs it must reject and one it must accept, each built here by CC for
# TARGET (x86_64-w64-mingw32, i686-w64-mingw32) with lld, as the real one
# is (no C runtime start-up, its own entry point, the two exports of a
# .def): one that exports a third function, one that imports calloc, one
# that imports a string function from another DLL than the system's, one
# that reads the environment, one whose entry point is another function,
# one with the C runtime's start-up as its entry point, and the clean one.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cc=${1:?usage: $0 CC TARGET OBJDUMP} target=${2:?} objdump=${3:?}
llvm=$(grep -x '[0-9]*' "$root/cmake/llvm.version")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$root/tests/scripts/check.sh"

cat >"$work/module.c" <<'C'
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>
#ifdef CALLOC
#define EXTRA(db) ((int)(uintptr_t)calloc((size_t)(uintptr_t)(db), 1))
#elif defined(GETENV)
#define EXTRA(db) (getenv("QUORVEL") != 0)
#elif defined(OTHER_DLL)
int memscan(void*);
#define EXTRA(db) memscan(db)
#else
#define EXTRA(db) 0
#endif
#include <emmintrin.h>
/* As the module's SSE2 build: the one function with SSE instructions. */
__attribute__((target("sse2"))) int dirtraverse_collation_sse2(const void* a, const void* b) {
    return _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(a), _mm_loadu_si128(b)));
}
int quorvel_helper(void) { return 2; }
int sqlite3_quorvelsqliteext_init(void* db, char** e, const void* api) {
    (void)e;
    return (memchr(db, '/', (size_t)(uintptr_t)api) != 0) + EXTRA(db) + dirtraverse_collation_sse2(db, api);
}
int sqlite3_extension_init(void* db, char** e, const void* api) { return sqlite3_quorvelsqliteext_init(db, e, api); }
BOOL WINAPI quorvel_dll_entry(HINSTANCE dll, DWORD reason, LPVOID reserved) {
    (void)dll; (void)reason; (void)reserved;
    return TRUE;
}
C
printf 'EXPORTS\n    sqlite3_extension_init\n    sqlite3_quorvelsqliteext_init\n' >"$work/two.def"
printf 'EXPORTS\n    sqlite3_extension_init\n    sqlite3_quorvelsqliteext_init\n    quorvel_helper\n' >"$work/three.def"
gcc_dir=$(ls -d /usr/lib/gcc/"$target"/*-posix | tail -1)
entry=quorvel_dll_entry seh=()
case "$target" in i686-*) entry=_quorvel_dll_entry@12 seh=(-Wl,--no-seh) ;; esac
# build NAME DEF [FLAG...]: NAME.dll from module.c, linked as the real one.
build() {
  local name=$1 def=$2
  shift 2
  "$cc" --target="$target" --ld-path=ld.lld-$llvm -O2 -shared -o "$work/$name.dll" "$work/module.c" "$work/$def" \
    -L"$gcc_dir" "${seh[@]}" "$@" >"$work/$name.log" 2>&1 || { echo "cannot build $name.dll:"; cat "$work/$name.log"; exit 2; }
}
own_start=(-nostdlib -Wl,--entry,$entry -lmsvcrt)
expect() { verdict "$1" "$3" "$root/tests/check_dll_exports.sh" "$objdump" "$work/$2.dll"; }

build clean two.def "${own_start[@]}" && expect accepted clean "two exports, memchr from msvcrt.dll, its own entry point"
build three three.def "${own_start[@]}" && expect rejected three "a third export"
build calloc two.def -DCALLOC "${own_start[@]}" && expect rejected calloc "calloc imported"
build getenv two.def -DGETENV "${own_start[@]}" && expect rejected getenv "getenv imported"
# A string function of another DLL than the system's (an import library made
# here for other.dll).
printf 'LIBRARY other.dll\nEXPORTS\n    memscan\n' >"$work/other.def"
case "$target" in i686-*) machine=i386 ;; *) machine=i386:x86-64 ;; esac
llvm-dlltool-$llvm -m "$machine" -d "$work/other.def" -l "$work/libother.a"
build other_dll two.def -DOTHER_DLL "${own_start[@]}" -L"$work" -lother &&
  expect rejected other_dll "a string function imported from another DLL than the system's"
build other_entry two.def -nostdlib -Wl,--entry,$( [ "${target%%-*}" = i686 ] && echo _quorvel_helper || echo quorvel_helper) -lmsvcrt &&
  expect rejected other_entry "another function of its own as the entry point"
build crt two.def && expect rejected crt "the C runtime's start-up as the entry point"
finish
