#!/usr/bin/env bash
# build-debs.sh BUILD
#
# Builds the Debian packages of one Linux build, a platform of
# packaging/platforms.tsv with a deb architecture, into build/BUILD/packages,
# following Debian's own SQLite extension packages (libsqlite3-mod-*):
#
#   libsqlite3-mod-quorvel      the loadable module, in the multiarch library
#                               directory, so that `.load quorvel_sqlite_ext`
#                               finds it by its bare name
#   libsqlite3-mod-quorvel-dev  the header and the static library, with the
#                               CMake package and the pkg-config file
#                               (cmake/PackageFiles.cmake) in the multiarch
#                               directory; it depends on the module's package,
#                               whose path the CMake package gives
#
# The module is the staged one (packaging/stage.sh), stripped as dh_strip
# does; libc6's version in Depends is the highest glibc symbol version it
# needs. Each package carries a DEP-5 copyright and the changelog in
# /usr/share/doc/PACKAGE.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
. "$root/packaging/common.sh"
row=$(platforms build="$1" deb triple module strip)
[ -n "$row" ] || { echo "no platform $1 with a deb architecture in packaging/platforms.tsv" >&2; exit 2; }
IFS=$'\t' read -r arch triplet module strip <<<"$row"
build=$root/build/$1
version=$(project_version "$1")
staged=$(staged_module "$1")
head -1 "$here/changelog" | grep -q "($version)" ||
  { echo "packaging/debian/changelog has no entry for $version" >&2; exit 1; }
maintainer=$(sed -n 's/^ -- \(.*>\)  .*/\1/p' "$here/changelog" | head -1)
out=$build/packages
mkdir -p "$out"
rm -f "$out"/libsqlite3-mod-quorvel*_"$arch".deb
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The highest GLIBC_x.y among the module's versioned symbol references.
glibc_needed() {
  readelf -W --dyn-syms "$1" | grep -o '@GLIBC_[0-9.]*' | sed 's/@GLIBC_//' | sort -uV | tail -1
}

# stage_doc ROOT PACKAGE: copyright and changelog.gz, as Debian requires.
stage_doc() {
  local doc=$1/usr/share/doc/$2
  install -d "$doc"
  install -m 644 "$here/copyright" "$doc/copyright"
  gzip -9n <"$here/changelog" >"$doc/changelog.gz"
  chmod 644 "$doc/changelog.gz"
}

# build_deb TREE PACKAGE: the package of the files in TREE, with its control
# file (control.sh).
build_deb() {
  local tree=$1 package=$2
  install -d "$tree/DEBIAN"
  (cd "$tree" && find usr -type f -print0 | sort -z | xargs -0 md5sum) >"$tree/DEBIAN/md5sums"
  # Installed-Size as dpkg-gencontrol counts it, from the files' sizes (each
  # rounded up to a KiB, and a KiB per directory), not from the blocks of
  # the build's file system, so that it is the same on every machine.
  local size
  size=$(find "$tree" -path "$tree/DEBIAN" -prune -o -mindepth 1 \( -type f -printf '%s\n' -o -type d -printf '1024\n' \) |
    awk '{ kib += int(($1 + 1023) / 1024) } END { print kib }')
  "$here/control.sh" "$package" "$version" "$arch" "$maintainer" "$size" >"$tree/DEBIAN/control"
  chmod 644 "$tree/DEBIAN/control" "$tree/DEBIAN/md5sums"
  dpkg-deb --root-owner-group -Zxz --build "$tree" "$out/${package}_${version}_${arch}.deb" >/dev/null
  echo "$out/${package}_${version}_${arch}.deb"
}

# The loadable module.
runtime=$work/runtime
libdir=$runtime/usr/lib/$triplet
install -d "$libdir"
install -m 644 "$staged" "$libdir/$module"
stage_doc "$runtime" libsqlite3-mod-quorvel
# The usage note, pointing to the license where Debian keeps it (the
# package has copyright, not LICENSE).
usage=$runtime/usr/share/doc/libsqlite3-mod-quorvel/USAGE.txt
sed 's/MIT license: see LICENSE\./MIT license: see copyright, beside this file./' "$build/USAGE.txt" >"$usage"
chmod 644 "$usage"
grep -q 'see copyright' "$usage" || { echo "USAGE.txt has no license line to point to copyright" >&2; exit 1; }
install -d "$runtime/usr/share/lintian/overrides"
install -m 644 "$here/libsqlite3-mod-quorvel.lintian-overrides" \
  "$runtime/usr/share/lintian/overrides/libsqlite3-mod-quorvel"
QUORVEL_GLIBC_NEEDED=$(glibc_needed "$libdir/$module") build_deb "$runtime" libsqlite3-mod-quorvel

# The header and the static library, for programs that link SQLite and
# register the extension with sqlite3_auto_extension().
dev=$work/dev
install -d "$dev/usr/lib/$triplet" "$dev/usr/include"
install -m 644 "$build/libquorvel_sqlite_ext.a" "$dev/usr/lib/$triplet/libquorvel_sqlite_ext.a"
# (The build's own strip: the first word of its strip command.)
"${strip%% *}" --strip-debug --remove-section=.comment --remove-section=.note \
  --enable-deterministic-archives "$dev/usr/lib/$triplet/libquorvel_sqlite_ext.a"
install -m 644 "$root/include/quorvel_sqlite_ext.h" "$dev/usr/include/quorvel_sqlite_ext.h"
# find_package(quorvel_sqlite_ext) and pkg-config quorvel_sqlite_ext, for
# the multiarch directory; the version file checks the pointer size of the
# package's architecture.
bits=$(dpkg-architecture -a "$arch" -qDEB_HOST_ARCH_BITS 2>/dev/null)
cmake -DDIR="$dev/usr/lib/$triplet" -DLIBDIR="lib/$triplet" -DINCLUDEDIR=include -DVERSION="$version" \
  -DPOINTER_SIZE=$((bits / 8)) -DMODULE="$module" -DSUMMARY="$(/usr/bin/python3 "$root/packaging/product.py" summary)" \
  -P "$root/cmake/PackageFiles.cmake"
find "$dev/usr/lib/$triplet/cmake" "$dev/usr/lib/$triplet/pkgconfig" -type d -exec chmod 755 {} + -o -type f -exec chmod 644 {} +
stage_doc "$dev" libsqlite3-mod-quorvel-dev
build_deb "$dev" libsqlite3-mod-quorvel-dev
