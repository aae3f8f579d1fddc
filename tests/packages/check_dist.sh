#!/usr/bin/env bash
# check_dist.sh DIST_DIR
#
# A release folder as make dist leaves it: every package of every platform
# of packaging/platforms.tsv (the .debs, the Windows .zips, the npm tarball,
# the wheels and the gems) and the source packages (the Go module's zip, the
# Rust crate), nothing but packages beside SHA256SUMS, and SHA256SUMS
# listing each package once, in sha256sum's format, with the right sum
# (sha256sum -c). Each platform's module, as its .deb, its wheels, the npm
# package, its gem and its .zip hold it, must be byte for byte the one
# packaging/stage.sh staged (build/stage/BUILD), which must be what the
# table says file(1) finds; the npm package holds no other module.
set -euo pipefail
dist=$(cd "$1" && pwd)
root=$(cd "$(dirname "$0")/../.." && pwd)
version=$("$root/packaging/version.sh")
platforms() { "$root/packaging/platforms.sh" "$@"; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0 failures=0
ok() { echo "ok    $*"; passed=$((passed + 1)); }
failed() { echo "FAILED: $*" >&2; failures=$((failures + 1)); }

debs=$(platforms deb)
zips=$(platforms zip)
wheels=$(platforms wheels)
expected=(quorvel-sqlite-ext-"$version".tgz SHA256SUMS)
for arch in $debs; do
  expected+=(libsqlite3-mod-quorvel_"$version"_"$arch".deb libsqlite3-mod-quorvel-dev_"$version"_"$arch".deb)
done
for system in $zips; do expected+=(quorvel_sqlite_ext-"$version"-"$system".zip); done
for tag in ${wheels//,/ }; do expected+=(quorvel_sqlite_ext-"$version"-py3-none-"$tag".whl); done
for gem in $(platforms gem); do expected+=(quorvel_sqlite_ext-"$version"-"$gem".gem); done
expected+=(quorvel_sqlite_ext-go-"$version".zip quorvel-sqlite-ext-"$version".crate)
missing=0
for f in "${expected[@]}"; do
  [ -f "$dist/$f" ] || { failed "$f is not in $dist"; missing=1; }
done
[ $missing -eq 1 ] || ok "the ${#expected[@]} files of the table's platforms"

# Nothing else: no folder, no file that is neither a package nor the sums.
others=$(cd "$dist" && find . -mindepth 1 \( -type d -o \! -name '*.deb' \! -name '*.zip' \! -name '*.tgz' \
           \! -name '*.whl' \! -name '*.gem' \! -name '*.crate' \! -name SHA256SUMS \) -printf '%P\n')
if [ -z "$others" ]; then ok "nothing but packages"; else failed "$dist holds more than packages: $others"; fi

# SHA256SUMS: "SHA256  NAME" for each package, once, and no other name.
listed=$(awk '{print $2}' "$dist/SHA256SUMS" | sort)
present=$(cd "$dist" && find . -maxdepth 1 -type f ! -name SHA256SUMS -printf '%P\n' | sort)
sums=0
[ "$listed" = "$present" ] || { failed "SHA256SUMS lists"$'\n'"$listed"$'\n'"but $dist holds"$'\n'"$present"; sums=1; }
grep -qvE '^[0-9a-f]{64}  [^ /]+$' "$dist/SHA256SUMS" && { failed "SHA256SUMS has lines not in sha256sum's format"; sums=1; }
(cd "$dist" && sha256sum --check --strict --quiet SHA256SUMS) || { failed "sha256sum --check SHA256SUMS"; sums=1; }
[ $sums -eq 1 ] || ok "SHA256SUMS"

# same NAME STAGED EXTRACTED: the module a package holds, extracted into the
# file EXTRACTED, must be STAGED's bytes.
same() {
  if [ ! -s "$3" ]; then
    failed "$1: no module there"
  elif cmp -s "$2" "$3"; then
    ok "$1: the staged module"
  else
    failed "$1 is not ${2#"$root"/}: $(cmp "$2" "$3" | sed 's/.* differ: //')"
  fi
  rm -f "$3"
}
tgz=$dist/quorvel-sqlite-ext-$version.tgz
rows=$(platforms build module file)
while IFS=$'\t' read -r build module description; do
  staged=$root/build/stage/$build/$module
  [ -f "$staged" ] || { failed "no staged module build/stage/$build/$module (packaging/stage.sh)"; continue; }
  file -b "$staged" | grep -q "^$description" || failed "build/stage/$build/$module is $(file -b "$staged")"
  for arch in $(platforms build="$build" deb); do
    deb=libsqlite3-mod-quorvel_${version}_$arch.deb
    member=usr/lib/$(platforms build="$build" triple)/$module
    { dpkg-deb --fsys-tarfile "$dist/$deb" | tar -xOf - "./$member"; } >"$work/module" 2>/dev/null || true
    same "$deb: $member" "$staged" "$work/module"
  done
  for npm in $(platforms build="$build" npm); do
    tar -xzOf "$tgz" "package/prebuilds/$npm/$module" >"$work/module" 2>/dev/null || true
    same "$(basename "$tgz"): prebuilds/$npm/$module" "$staged" "$work/module"
  done
  tags=$(platforms build="$build" wheels)
  for tag in ${tags//,/ }; do
    whl=quorvel_sqlite_ext-$version-py3-none-$tag.whl
    unzip -p "$dist/$whl" "quorvel_sqlite_ext/$module" >"$work/module" 2>/dev/null || true
    same "$whl: quorvel_sqlite_ext/$module" "$staged" "$work/module"
  done
  for gem in $(platforms build="$build" gem); do
    gem_file=quorvel_sqlite_ext-$version-$gem.gem
    { tar -xOf "$dist/$gem_file" data.tar.gz | tar -xzOf - "lib/quorvel_sqlite_ext/$module"; } >"$work/module" 2>/dev/null || true
    same "$gem_file: lib/quorvel_sqlite_ext/$module" "$staged" "$work/module"
  done
  for system in $(platforms build="$build" zip); do
    top=quorvel_sqlite_ext-$version-$system
    unzip -p "$dist/$top.zip" "$top/lib/$module" >"$work/module" 2>/dev/null || true
    same "$top.zip: $top/lib/$module" "$staged" "$work/module"
  done
done <<<"$rows"

# The npm package's prebuilds: one module for each platform, no other file.
want=$(platforms npm module | tr '\t' / | sort)
got=$(tar -tzf "$tgz" | sed -n 's|^package/prebuilds/||p' | grep -v '/$' | sort)
if [ "$got" = "$want" ]; then ok "$(basename "$tgz"): prebuilds/ holds the table's platforms"; else
  failed "$(basename "$tgz")'s prebuilds/ holds"$'\n'"$got"$'\n'"not"$'\n'"$want"; fi

echo "$passed passed, $failures failed"
[ $failures -eq 0 ]
