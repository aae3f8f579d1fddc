#!/usr/bin/env bash
# check_consumers.sh PREFIX LIBDIR [cmake|make]
#
# The CMake package and the pkg-config file of an installed quorvel_sqlite_ext
# (PREFIX/LIBDIR/cmake/quorvel_sqlite_ext/, PREFIX/LIBDIR/pkgconfig/, beside
# the module, the static library and PREFIX/include's header), checked by
# building the example program of examples/consumer both ways, each in a
# scratch folder: with CMake (find_package(quorvel_sqlite_ext 1.0 CONFIG),
# CMAKE_PREFIX_PATH=PREFIX, which must find this package's folder) and with
# make (pkg-config, PKG_CONFIG_PATH=PREFIX/LIBDIR/pkgconfig). Each program
# must load the module by the path the package gives and register the
# static library with sqlite3_auto_extension, both working, and each must
# have been given this tree's header and library (not another install's).
# Neither file may hold PREFIX: the tree must work wherever it is put. With
# cmake or make, that way only.
#
# For another target: QUORVEL_CONSUMER_CMAKE_ARGS (words, e.g. a toolchain
# file), QUORVEL_CONSUMER_CC (make's CC), QUORVEL_CONSUMER_PKG_CONFIG_LIBDIR
# (pkg-config's folders in place of the system's, with the target's
# sqlite3.pc) and QUORVEL_CONSUMER_RUN (words before each program: the
# emulator).
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
[ $# -eq 2 ] || [ $# -eq 3 ] || { echo "usage: $0 PREFIX LIBDIR [cmake|make]" >&2; exit 2; }
prefix=$(cd "$1" && pwd) libdir=$2 ways=${3:-cmake make}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
failed() { echo "FAILED: $*" >&2; fail=1; }
read -ra cmake_args <<<"${QUORVEL_CONSUMER_CMAKE_ARGS:-}"
read -ra run <<<"${QUORVEL_CONSUMER_RUN:-}"
# The tree the libdir is in, where the header must come from (PREFIX, or,
# when PREFIX's libdir is a link, the tree it leads to).
tree=$(realpath -e "$prefix/$libdir") && tree=${tree%/"$libdir"}
make_args=()
[ -z "${QUORVEL_CONSUMER_CC:-}" ] || make_args=("CC=$QUORVEL_CONSUMER_CC")
[ -z "${QUORVEL_CONSUMER_PKG_CONFIG_LIBDIR:-}" ] || export PKG_CONFIG_LIBDIR=$QUORVEL_CONSUMER_PKG_CONFIG_LIBDIR
expected=$'module: /a /b /a/x 12\nstatic: /a /b /a/x 12'

held=$(grep -rlF -e "$prefix/$libdir" -e "$prefix/include" "$prefix/$libdir/cmake/quorvel_sqlite_ext" "$prefix/$libdir/pkgconfig/quorvel_sqlite_ext.pc" 2>&1)
[ -z "$held" ] || failed "the package names its prefix $prefix, in: $held"

# same WANT PATH...: one of the PATHs is the file WANT.
same() {
  local want got
  want=$(realpath -e "$1") || return 1
  for got in "${@:2}"; do [ "$(realpath -e "$got")" != "$want" ] || return 0; done
  return 1
}

# CMake.
if [[ " $ways " != *" cmake "* ]]; then
  :
elif cmake -S "$root/examples/consumer" -B "$work/cmake" -DCMAKE_PREFIX_PATH="$prefix" "${cmake_args[@]}" >"$work/cmake.log" 2>&1 &&
   cmake --build "$work/cmake" >>"$work/cmake.log" 2>&1; then
  found=$(sed -n 's/^quorvel_sqlite_ext_DIR:PATH=//p' "$work/cmake/CMakeCache.txt")
  [ "$found" = "$prefix/$libdir/cmake/quorvel_sqlite_ext" ] || failed "find_package found $found, not $prefix/$libdir's"
  target=$work/cmake/CMakeFiles/quorvel_consumer.dir
  # (-I DIR or -isystem DIR: the compiler's include folders.)
  includes=$(sed -n 's/^C_INCLUDES = //p' "$target/flags.make" | tr ' ' '\n' |
    awk 'after { print; after = 0; next } /^-isystem$/ { after = 1 } /^-I./ { print substr($0, 3) }')
  [ -n "$includes" ] && same "$tree/include" $includes ||
    failed "CMake compiled with the include folders $(echo $includes), none $tree/include"
  archive=$(tr ' ' '\n' <"$target/link.txt" | grep 'libquorvel_sqlite_ext\.a$')
  [ -n "$archive" ] && same "$prefix/$libdir/libquorvel_sqlite_ext.a" $archive || failed "CMake linked $archive, not $prefix/$libdir's"
  got=$("${run[@]}" "$work/cmake/quorvel_consumer" 2>&1) || failed "the program built by CMake failed"
  [ "$got" = "$expected" ] || failed "the program built by CMake printed:"$'\n'"$got"
else
  failed "the CMake project did not build:"$'\n'"$(cat "$work/cmake.log")"
fi

# pkg-config, from make.
export PKG_CONFIG_PATH=$prefix/$libdir/pkgconfig
if [[ " $ways " != *" make "* ]]; then
  :
elif ! found=$(pkg-config --variable=pcfiledir quorvel_sqlite_ext 2>&1) || [ "$found" != "$prefix/$libdir/pkgconfig" ]; then
  failed "pkg-config found $found, not $prefix/$libdir's"
elif ! same "$tree/include" "$(pkg-config --variable=includedir quorvel_sqlite_ext)" ||
     ! same "$prefix/$libdir" "$(pkg-config --variable=libdir quorvel_sqlite_ext)"; then
  failed "pkg-config gives another tree's folders: $(pkg-config --cflags --libs quorvel_sqlite_ext)"
elif cp -r "$root/examples/consumer" "$work/make" && make -C "$work/make" "${make_args[@]}" >"$work/make.log" 2>&1; then
  got=$("${run[@]}" "$work/make/quorvel_consumer" 2>&1) || failed "the program built by make failed"
  [ "$got" = "$expected" ] || failed "the program built by make printed:"$'\n'"$got"
else
  failed "make did not build the program:"$'\n'"$(cat "$work/make.log")"
fi

if [ $fail -eq 0 ]; then echo "1 passed, 0 failed"; else echo "0 passed, 1 failed"; fi
exit $fail
