#!/usr/bin/env bash
# dist.sh DIST_DIR
#
# A release in one folder: every package that `make package` built, for
# every platform, copied into DIST_DIR (emptied first) beside SHA256SUMS,
# the SHA-256 of each in the format `sha256sum -c` reads. Nothing else goes
# into DIST_DIR. Fails when a package is missing.
#
#   libsqlite3-mod-quorvel{,-dev}_VERSION_{amd64,arm64}.deb   build/release, build/linux-arm64
#   quorvel_sqlite_ext-VERSION-windows-{x86,x64}.zip          build/windows-*
#   quorvel-sqlite-ext-VERSION.tgz, quorvel_sqlite_ext-VERSION-*.whl   build/packages
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
. "$root/packaging/prebuilt.sh"
version=$(project_version "$root/build/release")
dist=$1
grep -q "^## $version\b" "$root/CHANGELOG.md" || { echo "CHANGELOG.md has no entry for $version" >&2; exit 1; }

files=()
for arch in amd64:release arm64:linux-arm64; do
  for package in libsqlite3-mod-quorvel libsqlite3-mod-quorvel-dev; do
    files+=("build/${arch#*:}/packages/${package}_${version}_${arch%%:*}.deb")
  done
done
for system in windows-x86 windows-x64; do
  files+=("build/$system/packages/quorvel_sqlite_ext-$version-$system.zip")
done
files+=("build/packages/quorvel-sqlite-ext-$version.tgz")
wheels=("$root"/build/packages/quorvel_sqlite_ext-"$version"-*.whl)
[ -e "${wheels[0]}" ] || { echo "no wheels in build/packages" >&2; exit 1; }
files+=("${wheels[@]#"$root"/}")

rm -rf "$dist"
mkdir -p "$dist"
for file in "${files[@]}"; do
  [ -f "$root/$file" ] || { echo "missing: $file (make package builds it)" >&2; exit 1; }
  cp "$root/$file" "$dist/"
done
sums=$(cd "$dist" && printf '%s\n' * | LC_ALL=C sort | xargs sha256sum)
printf '%s\n' "$sums" >"$dist/SHA256SUMS"
echo "$dist: ${#files[@]} packages and SHA256SUMS"
