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
# README.txt's architecture: the zip's suffix; the programs it serves: the
# build's processor (its manifest's).
arch=${system#windows-}
processor=$(platforms build="$1" processor)
case "$processor" in
  ARM64|aarch64) program="native arm64" ;;
  x86_64|AMD64) program="64-bit x64" ;;
  i686|x86) program="32-bit x86" ;;
  *) echo "build-zip.sh: no README.txt wording for the processor $processor of $1" >&2; exit 1 ;;
esac
sed -e "s/@VERSION@/$version/" -e "s/@ARCH@/$arch/" -e "s/@PROGRAM@/$program/g" "$here/README.txt" |
  sed 's/$/\r/' >"$work/$name/README.txt"  # Windows line ends, for Notepad
mkdir -p "$build/packages"
rm -f "$build"/packages/quorvel_sqlite_ext-*-"$system".zip
/usr/bin/python3 "$root/packaging/zip_tree.py" "$work" "$build/packages/$name.zip"
echo "$build/packages/$name.zip"
