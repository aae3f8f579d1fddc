#!/usr/bin/env bash
# install-ruby-arm64.sh
#
# Debian's arm64 Ruby for the aarch64-linux gem's check
# (tests/packages/check_ruby_gem.sh), into build/ruby-arm64/root (or
# QUORVEL_RUBY_ARM64_DIR/root): ruby, ruby-sqlite3 and ruby-sequel of Debian
# 12 for arm64 with what they depend on, unpacked by `mmdebstrap
# --variant=extract`, which runs none of their scripts, from this machine's
# own Debian apt sources, as scripts/install-wine-arm64.sh does. Its
# programs run under qemu-aarch64 with root/ as the library prefix (-L).
# Done once: a root that is there is kept. Nothing outside
# build/ruby-arm64 changes. Needs mmdebstrap and qemu-user
# (scripts/install-deps.sh languages).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
. "$here/progress.sh"
dir=${QUORVEL_RUBY_ARM64_DIR:-$root/build/ruby-arm64}
suite=bookworm
packages=ruby,ruby-sqlite3,ruby-sequel,libc6
stamp="$suite $packages"

if [ ! -x "$dir/root/usr/bin/ruby" ] || [ "$(cat "$dir/root.stamp" 2>/dev/null)" != "$stamp" ]; then
  sources=()
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && grep -qE 'debian-archive-keyring|debian\.org/debian' "$f" && sources+=("$f")
  done
  [ ${#sources[@]} -gt 0 ] || { echo "no Debian apt sources in /etc/apt" >&2; exit 1; }
  rm -rf "$dir/root" "$dir/root.tmp" "$dir/root.stamp"
  mkdir -p "$dir"
  start=$SECONDS
  run_logged "unpacking Debian's arm64 $packages ($suite) into ${dir#"$root"/}/root" \
    mmdebstrap --arch=arm64 --variant=extract --include=$packages --aptopt='Acquire::Retries "3"' \
      "$suite" "$dir/root.tmp" "${sources[@]}"
  mv "$dir/root.tmp" "$dir/root"
  echo "$stamp" >"$dir/root.stamp"
  echo "  unpacked in $((SECONDS - start)) s ($(du -sh "$dir/root" | cut -f1))"
fi
