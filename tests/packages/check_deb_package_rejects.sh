#!/usr/bin/env bash
# check_deb_package_rejects.sh [BUILD]: tests/packages/check_deb_package.sh
# shown packages it must reject, each made from BUILD's good ones (default
# release, after make package) with one fault, in a build folder of their
# own (build/deb-rejects-FAULT, with BUILD's manifest, named to
# platforms.sh by a table of its own): the module unstripped, a file more
# in the package, a Depends on libc6 without a version, a usage note that
# points to a file the package lacks, and a build whose triplet is not the
# multiarch directory; a -dev package whose CMake config names a wrong
# include folder, whose .pc has no Libs line, whose .pc names its
# absolute prefix, and one without its Depends on the runtime package; and
# BUILD's own packages, copied the same way, which it must accept.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-release}
. "$root/tests/scripts/check.sh"
work=$(mktemp -d)
made=()
trap 'rm -rf "$work" "${made[@]}"' EXIT
arch=$(dpkg --print-architecture)
runtime=$(ls "$root/build/$build/packages"/libsqlite3-mod-quorvel_*_"$arch".deb)
dev=$(ls "$root/build/$build/packages"/libsqlite3-mod-quorvel-dev_*_"$arch".deb)
triplet=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
module=$(sed -n 's/^module=//p' "$root/build/$build/build-manifest.txt")

# variant NAME EDIT [dev]: build/deb-rejects-NAME holding the packages with
# EDIT (a command run in the unpacked runtime package, or with dev the -dev
# package, DEBIAN/ included) made.
variant() {
  local name=$1 edit=$2 fake=$root/build/deb-rejects-$1 tree=$work/$1 edited=$runtime kept=$dev
  [ "${3:-}" != dev ] || { edited=$dev kept=$runtime; }
  made+=("$fake")
  rm -rf "$fake" "$tree"
  mkdir -p "$fake/packages" "$fake/tests"
  cp "$root/build/$build/build-manifest.txt" "$fake/"
  cp "$kept" "$fake/packages/"
  dpkg-deb -R "$edited" "$tree"
  # (The md5sums made again, so that lintian sees a well-formed package.)
  (cd "$tree" && eval "$edit" && find usr -type f -print0 | sort -z | xargs -0 md5sum >DEBIAN/md5sums)
  dpkg-deb --root-owner-group -Zxz --build "$tree" "$fake/packages/$(basename "$edited")" >/dev/null
  printf 'build\tnpm\twheels\tdeb\tzip\ndeb-rejects-%s\t-\t-\t%s\t-\n' "$name" "$arch" >"$work/$name.tsv"
}
# expect VERDICT NAME WHAT
expect() { verdict "$1" "$3" env QUORVEL_PLATFORMS_TABLE="$work/$2.tsv" "$here/check_deb_package.sh" "deb-rejects-$2"; }

variant good true
expect accepted good "$build's own packages"
variant unstripped "cp '$root/build/$build/$module' usr/lib/$triplet/$module"
expect rejected unstripped "the module unstripped"
variant extra_file "echo more >usr/share/doc/libsqlite3-mod-quorvel/NOTES"
expect rejected extra_file "a file more in the package"
variant unversioned_libc "sed -i 's/^Depends: libc6 (>= [0-9.]*)\$/Depends: libc6/' DEBIAN/control"
expect rejected unversioned_libc "Depends on libc6 without a version"
variant usage_points_away "sed -i 's/see copyright/see LICENSE/' usr/share/doc/libsqlite3-mod-quorvel/USAGE.txt"
expect rejected usage_points_away "a usage note pointing to a file the package lacks"
variant wrong_triplet true
sed -i "s/^triple=.*/triple=${triplet%%-*}-pc-linux-gnu/" "$root/build/deb-rejects-wrong_triplet/build-manifest.txt"
expect rejected wrong_triplet "a triplet that is not the multiarch directory"
config=usr/lib/$triplet/cmake/quorvel_sqlite_ext/quorvel_sqlite_ext-config.cmake
pc=usr/lib/$triplet/pkgconfig/quorvel_sqlite_ext.pc
variant dev_wrong_include "sed -i 's|INTERFACE_INCLUDE_DIRECTORIES \"\\\${_quorvel_includedir}\"|INTERFACE_INCLUDE_DIRECTORIES \"\\\${_quorvel_libdir}\"|' $config &&
  grep -q 'INTERFACE_INCLUDE_DIRECTORIES \"\\\${_quorvel_libdir}' $config" dev
expect rejected dev_wrong_include "a -dev package whose CMake config names a wrong include folder"
variant dev_no_libs "sed -i '/^Libs:/d' $pc" dev
expect rejected dev_no_libs "a -dev package whose .pc has no Libs line"
variant dev_absolute_prefix "sed -i 's|^prefix=.*|prefix=/usr|' $pc" dev
expect rejected dev_absolute_prefix "a -dev package whose .pc names its absolute prefix"
variant dev_no_runtime_depends "sed -i 's/^Depends: .*/Depends: libsqlite3-dev/' DEBIAN/control" dev
expect rejected dev_no_runtime_depends "a -dev package without its Depends on the runtime package"
finish
