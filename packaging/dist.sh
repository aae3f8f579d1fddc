#!/usr/bin/env bash
# dist.sh DIST_DIR
#
# A release in one folder: every package that `make package` built, for
# every platform of packaging/platforms.tsv, copied into DIST_DIR (emptied
# first) beside SHA256SUMS, the SHA-256 of each in the format `sha256sum -c`
# reads. Nothing else goes into DIST_DIR. Fails when a package is missing.
#
#   libsqlite3-mod-quorvel{,-dev}_VERSION_DEB.deb   build/BUILD/packages
#   quorvel_sqlite_ext-VERSION-ZIP.zip              build/BUILD/packages
#   quorvel-sqlite-ext-VERSION.tgz                  build/packages
#   quorvel_sqlite_ext-VERSION-py3-none-TAG.whl     build/packages
#   quorvel_sqlite_ext-VERSION-GEM.gem              build/packages
#   quorvel_sqlite_ext-go-VERSION.zip               build/packages
#   quorvel-sqlite-ext-VERSION.crate                build/packages
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
. "$root/packaging/common.sh"
version=$(project_version)
dist=$1
grep -q "^## $version\b" "$root/CHANGELOG.md" || { echo "CHANGELOG.md has no entry for $version" >&2; exit 1; }
debs=$(platforms build deb)
zips=$(platforms build zip)
wheels=$(platforms wheels)
gems=$(platforms gem)

files=()
while IFS=$'\t' read -r build arch; do
  [ -n "$build" ] || continue
  for package in libsqlite3-mod-quorvel libsqlite3-mod-quorvel-dev; do
    files+=("build/$build/packages/${package}_${version}_$arch.deb")
  done
done <<<"$debs"
while IFS=$'\t' read -r build system; do
  [ -n "$build" ] || continue
  files+=("build/$build/packages/quorvel_sqlite_ext-$version-$system.zip")
done <<<"$zips"
files+=("build/packages/quorvel-sqlite-ext-$version.tgz")
for tag in ${wheels//,/ }; do
  files+=("build/packages/quorvel_sqlite_ext-$version-py3-none-$tag.whl")
done
for gem in $gems; do files+=("build/packages/quorvel_sqlite_ext-$version-$gem.gem"); done
files+=("build/packages/quorvel_sqlite_ext-go-$version.zip" "build/packages/quorvel-sqlite-ext-$version.crate")

rm -rf "$dist"
mkdir -p "$dist"
for file in "${files[@]}"; do
  [ -f "$root/$file" ] || { echo "missing: $file (make package builds it)" >&2; exit 1; }
  cp "$root/$file" "$dist/"
done
sums=$(cd "$dist" && printf '%s\n' * | LC_ALL=C sort | xargs sha256sum)
printf '%s\n' "$sums" >"$dist/SHA256SUMS"
echo "$dist: ${#files[@]} packages and SHA256SUMS"
