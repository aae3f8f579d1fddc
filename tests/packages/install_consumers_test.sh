#!/usr/bin/env bash
# install_consumers_test.sh BUILD_DIR [rejects]
#
# cmake --install of BUILD_DIR into a scratch prefix, the tree then moved to
# another folder (so that nothing may depend on where it was installed), and
# its CMake package and pkg-config file checked by the example programs
# (tests/packages/check_consumers.sh). With "rejects": that check shown
# trees it must reject, each the moved one with one fault planted, and the
# moved one itself, which it must accept: the config's include directory
# wrong, the absolute prefix of the install written into the config and the
# .pc, a version file of another major version or pointer size, the .pc without its Libs
# line, without its Requires on sqlite3, with a wrong module path, and the
# module missing; and, for CMake, the tree found through a link into it
# (the prefix's lib a link to the tree's, as /lib is /usr/lib on a merged
# /usr), which it must accept, and so found with the config's fallback to
# the link's target removed, which it must reject.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:?usage: $0 BUILD_DIR [rejects]}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
libdir=$(sed -n 's/^QUORVEL_INSTALL_LIBDIR:[A-Z]*=//p' "$build/CMakeCache.txt")
cmake --install "$build" --prefix "$work/installed" >/dev/null || { echo "FAILED: cmake --install $build" >&2; exit 1; }
mv "$work/installed" "$work/moved"
if [ "${2:-}" != rejects ]; then
  exec "$here/check_consumers.sh" "$work/moved" "$libdir"
fi

. "$here/../scripts/check.sh"
config=$libdir/cmake/quorvel_sqlite_ext/quorvel_sqlite_ext-config.cmake
version=$libdir/cmake/quorvel_sqlite_ext/quorvel_sqlite_ext-config-version.cmake
pc=$libdir/pkgconfig/quorvel_sqlite_ext.pc
# fault NAME EDIT: the moved tree copied to $work/NAME, EDIT run in it.
fault() {
  rm -rf "${work:?}/$1"
  cp -a "$work/moved" "$work/$1"
  (cd "$work/$1" && eval "$2") || { echo "FAILED: planting $1" >&2; exit 1; }
}
expect() { verdict "$1" "$3" "$here/check_consumers.sh" "$work/$2" "$libdir"; }

expect accepted moved "the installed tree, moved"
fault wrong_include "sed -i 's|INTERFACE_INCLUDE_DIRECTORIES \"\${_quorvel_includedir}\"|INTERFACE_INCLUDE_DIRECTORIES \"\${_quorvel_libdir}\"|' $config &&
  grep -q 'INTERFACE_INCLUDE_DIRECTORIES \"\${_quorvel_libdir}' $config"
expect rejected wrong_include "the config's include directory wrong"
fault absolute_prefix "sed -i 's|^get_filename_component(_quorvel_prefix .*|set(_quorvel_prefix \"$work/installed\")|' $config &&
  sed -i 's|^prefix=.*|prefix=$work/installed|' $pc && grep -q '^set(_quorvel_prefix' $config"
expect rejected absolute_prefix "the install's absolute prefix in the config and the .pc"
fault other_major "sed -i -E 's/\"[0-9]+\\.[0-9]+\\.[0-9]+\"/\"99.0.0\"/g' $version && grep -q '\"99\\.0\\.0\"' $version"
expect rejected other_major "a version file of another major version"
fault other_pointer_size "sed -i -E 's/\"(4|8)\"/\"16\"/g' $version && grep -q '\"16\"' $version"
expect rejected other_pointer_size "a version file of another pointer size"
fault no_libs "sed -i '/^Libs:/d' $pc"
expect rejected no_libs "the .pc without its Libs line"
fault no_requires "sed -i '/^Requires:/d' $pc"
expect rejected no_requires "the .pc without its Requires on sqlite3"
fault wrong_module "sed -i 's|^module=.*|module=\${libdir}/quorvel_sqlite_ext_other.so|' $pc"
expect rejected wrong_module "the .pc's module path wrong"
fault no_module "rm $libdir/quorvel_sqlite_ext.so"
expect rejected no_module "the module missing"
# linked NAME TREE: a prefix $work/NAME whose lib is a link to TREE's.
linked() { mkdir -p "$work/$1" && ln -s "$work/$2/$libdir" "$work/$1/$libdir"; }
linked through_link moved
verdict accepted "found through a link into the tree" "$here/check_consumers.sh" "$work/through_link" "$libdir" cmake
fault no_fallback "sed -i '/^if(NOT EXISTS .*quorvel_sqlite_ext.h\")$/,/^endif()$/d' $config && ! grep -q REALPATH $config"
linked through_link_no_fallback no_fallback
verdict rejected "found through a link, the config without its fallback to the link's target" \
  "$here/check_consumers.sh" "$work/through_link_no_fallback" "$libdir" cmake
finish
