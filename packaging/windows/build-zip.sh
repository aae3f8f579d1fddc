#!/usr/bin/env bash
# build-zip.sh BUILD
#
# The Windows package of one Windows build, a platform of
# packaging/platforms.tsv with a zip name:
# build/BUILD/packages/quorvel_sqlite_ext-VERSION-ZIP.zip, holding under one
# folder of that name what `cmake --install` puts under a prefix, with the
# staged DLL (packaging/stage.sh) in place of the build's:
# lib/quorvel_sqlite_ext.dll, lib/libquorvel_sqlite_ext.a,
# include/quorvel_sqlite_ext.h and share/doc/quorvel_sqlite_ext/ (usage
# note, license), with README.txt on top, written for the zip
# (packaging/windows/README.txt) in place of the repository's README.md,
# whose links and build paths lead nowhere there. Written by
# packaging/zip_tree.py, so the same build gives the same bytes.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
. "$root/packaging/common.sh"
row=$(platforms build="$1" zip module)
[ -n "$row" ] || { echo "no platform $1 with a zip name in packaging/platforms.tsv" >&2; exit 2; }
IFS=$'\t' read -r system module <<<"$row"
build=$root/build/$1
version=$(project_version "$1")
staged=$(staged_module "$1")
name=quorvel_sqlite_ext-$version-$system
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/$name" >/dev/null
rm "$work/$name/share/doc/quorvel_sqlite_ext/README.md"
[ -f "$work/$name/lib/$module" ] || { echo "cmake --install put no lib/$module" >&2; exit 1; }
install -m 644 "$staged" "$work/$name/lib/$module"
# README.txt's architecture: the zip's suffix; its bits: the DLL's format.
arch=${system#windows-}
bits=$(file -b "$staged" | grep -q '^PE32+ ' && echo 64 || echo 32)
sed -e "s/@VERSION@/$version/" -e "s/@ARCH@/$arch/" -e "s/@BITS@/$bits/g" "$here/README.txt" |
  sed 's/$/\r/' >"$work/$name/README.txt"  # Windows line ends, for Notepad
mkdir -p "$build/packages"
rm -f "$build"/packages/quorvel_sqlite_ext-*-"$system".zip
/usr/bin/python3 "$root/packaging/zip_tree.py" "$work" "$build/packages/$name.zip"
echo "$build/packages/$name.zip"
