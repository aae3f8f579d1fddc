#!/usr/bin/env bash
# install-ruby-arm.sh ARCH...
#
# Debian's Ruby of each Debian architecture ARCH (arm64, armhf) for the
# check of that platform's gem (tests/packages/check_ruby_gem.sh), into
# build/ruby-ARCH/root (or QUORVEL_RUBY_ARM_DIR/ruby-ARCH/root): ruby,
# ruby-sqlite3 and ruby-sequel of Debian 12 for ARCH with what they depend on, unpacked by `mmdebstrap
# --variant=extract`, which runs none of their scripts, from this machine's
# own Debian apt sources, as scripts/install-wine-arm64.sh does. Its
# programs run under qemu-aarch64 or qemu-arm with root/ as the library
# prefix (-L). Done once: a root that is there is kept. Nothing outside
# build/ruby-ARCH changes. Needs mmdebstrap and qemu-user
# (scripts/install-deps.sh languages).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
. "$here/progress.sh"
suite=bookworm
packages=ruby,ruby-sqlite3,ruby-sequel,libc6
stamp="$suite $packages"
[ $# -gt 0 ] || { echo "usage: $0 ARCH... (arm64, armhf)" >&2; exit 2; }

for arch in "$@"; do
  dir=${QUORVEL_RUBY_ARM_DIR:-$root/build}/ruby-$arch
  [ ! -x "$dir/root/usr/bin/ruby" ] || [ "$(cat "$dir/root.stamp" 2>/dev/null)" != "$stamp" ] || continue
  sources=()
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && grep -qE 'debian-archive-keyring|debian\.org/debian' "$f" && sources+=("$f")
  done
  [ ${#sources[@]} -gt 0 ] || { echo "no Debian apt sources in /etc/apt" >&2; exit 1; }
  rm -rf "$dir/root" "$dir/root.tmp" "$dir/root.stamp"
  mkdir -p "$dir"
  start=$SECONDS
  run_logged "unpacking Debian's $arch $packages ($suite) into ${dir#"$root"/}/root" \
    mmdebstrap --arch="$arch" --variant=extract --include=$packages --aptopt='Acquire::Retries "3"' \
      "$suite" "$dir/root.tmp" "${sources[@]}"
  mv "$dir/root.tmp" "$dir/root"
  echo "$stamp" >"$dir/root.stamp"
  echo "  unpacked in $((SECONDS - start)) s ($(du -sh "$dir/root" | cut -f1))"
done
