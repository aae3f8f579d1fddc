#!/usr/bin/env bash
# check_dist.sh DIST_DIR
#
# A release folder as make dist leaves it: every package of every platform
# (the four .debs, the two Windows .zips, the npm tarball and at least the
# four wheels), nothing but packages beside SHA256SUMS, and SHA256SUMS
# listing each package once, in sha256sum's format, with the right sum
# (sha256sum -c).
set -euo pipefail
dist=$(cd "$1" && pwd)
root=$(cd "$(dirname "$0")/../.." && pwd)
version=$("$root/packaging/version.sh")
fail=0
failed() { echo "FAILED: $*" >&2; fail=1; }

for f in libsqlite3-mod-quorvel_"$version"_amd64.deb libsqlite3-mod-quorvel-dev_"$version"_amd64.deb \
         libsqlite3-mod-quorvel_"$version"_arm64.deb libsqlite3-mod-quorvel-dev_"$version"_arm64.deb \
         quorvel_sqlite_ext-"$version"-windows-x86.zip quorvel_sqlite_ext-"$version"-windows-x64.zip \
         quorvel-sqlite-ext-"$version".tgz \
         quorvel_sqlite_ext-"$version"-py3-none-manylinux_2_17_x86_64.whl \
         quorvel_sqlite_ext-"$version"-py3-none-manylinux_2_17_aarch64.whl \
         quorvel_sqlite_ext-"$version"-py3-none-musllinux_1_1_x86_64.whl \
         quorvel_sqlite_ext-"$version"-py3-none-musllinux_1_1_aarch64.whl \
         quorvel_sqlite_ext-"$version"-py3-none-win_amd64.whl \
         quorvel_sqlite_ext-"$version"-py3-none-win32.whl SHA256SUMS; do
  [ -f "$dist/$f" ] || failed "$f is not in $dist"
done

# Nothing else: no folder, no file that is neither a package nor the sums.
others=$(cd "$dist" && find . -mindepth 1 \( -type d -o \! -name '*.deb' \! -name '*.zip' \! -name '*.tgz' \
           \! -name '*.whl' \! -name SHA256SUMS \) -printf '%P\n')
[ -z "$others" ] || failed "$dist holds more than packages: $others"

# SHA256SUMS: "SHA256  NAME" for each package, once, and no other name.
listed=$(awk '{print $2}' "$dist/SHA256SUMS" | sort)
present=$(cd "$dist" && find . -maxdepth 1 -type f ! -name SHA256SUMS -printf '%P\n' | sort)
[ "$listed" = "$present" ] || failed "SHA256SUMS lists"$'\n'"$listed"$'\n'"but $dist holds"$'\n'"$present"
grep -qvE '^[0-9a-f]{64}  [^ /]+$' "$dist/SHA256SUMS" && failed "SHA256SUMS has lines not in sha256sum's format"
(cd "$dist" && sha256sum --check --strict --quiet SHA256SUMS) || failed "sha256sum --check SHA256SUMS"

if [ $fail -eq 0 ]; then echo "1 passed, 0 failed"; else echo "0 passed, 1 failed"; fi
exit $fail
