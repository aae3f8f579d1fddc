#!/usr/bin/env bash
# build-zip.sh BUILD_DIR
#
# The Windows package of one Windows build (build/windows-x86 or
# build/windows-x64): BUILD_DIR/packages/quorvel_sqlite_ext-VERSION-windows-ARCH.zip,
# holding under one folder of that name what `cmake --install` puts under a
# prefix: lib/quorvel_sqlite_ext.dll, lib/libquorvel_sqlite_ext.a,
# include/quorvel_sqlite_ext.h and share/doc/quorvel_sqlite_ext/ (usage
# note, license), with README.txt on top, written for the zip
# (packaging/windows/README.txt) in place of the repository's README.md,
# whose links and build paths lead nowhere there. Written by
# packaging/zip_tree.py, so the same build gives the same bytes.
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
. "$root/packaging/prebuilt.sh"
version=$(project_version "$build")
case "$(basename "$build")" in
  windows-x86 | windows-x64) system=$(basename "$build") ;;
  *) echo "not a Windows build: $build" >&2; exit 2 ;;
esac
name=quorvel_sqlite_ext-$version-$system
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/$name" >/dev/null
rm "$work/$name/share/doc/quorvel_sqlite_ext/README.md"
arch=${system#windows-}
bits=$([ "$arch" = x64 ] && echo 64 || echo 32)
sed -e "s/@VERSION@/$version/" -e "s/@ARCH@/$arch/" -e "s/@BITS@/$bits/g" "$here/README.txt" |
  sed 's/$/\r/' >"$work/$name/README.txt"  # Windows line ends, for Notepad
mkdir -p "$build/packages"
rm -f "$build"/packages/quorvel_sqlite_ext-*-"$system".zip
/usr/bin/python3 "$root/packaging/zip_tree.py" "$work" "$build/packages/$name.zip"
echo "$build/packages/$name.zip"
