#!/usr/bin/env bash
# install-wine-arm64.sh
#
# Debian's arm64 Wine for the Windows arm64 tests (scripts/wine-arm64-run.sh),
# into build/wine-arm64/root (or QUORVEL_WINE_ARM64_DIR/root): wine64 and
# libc6 of Debian 12 for arm64 with what they depend on, unpacked by
# `mmdebstrap --variant=extract`, which runs none of their scripts, from
# this machine's own Debian apt sources (its mirror, with its apt proxy and
# CA settings). Done once: a root that is there is kept. Then the Wine
# prefix is made (prefix/), in the private namespace of wine-arm64-run.sh.
# Nothing outside build/wine-arm64 changes. Needs mmdebstrap and qemu-user
# (scripts/install-deps.sh windows-arm64).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
. "$here/progress.sh"
dir=${QUORVEL_WINE_ARM64_DIR:-$root/build/wine-arm64}
suite=bookworm
packages=wine64,libc6
stamp="$suite $packages"

if [ ! -x "$dir/root/usr/lib/wine/wine64" ] || [ "$(cat "$dir/root.stamp" 2>/dev/null)" != "$stamp" ]; then
  # The machine's apt sources of Debian's archive (one-line or deb822 files).
  sources=()
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && grep -qE 'debian-archive-keyring|debian\.org/debian' "$f" && sources+=("$f")
  done
  [ ${#sources[@]} -gt 0 ] || { echo "no Debian apt sources in /etc/apt" >&2; exit 1; }
  rm -rf "$dir/root" "$dir/root.tmp" "$dir/prefix" "$dir/root.stamp"
  mkdir -p "$dir"
  start=$SECONDS
  run_logged "unpacking Debian's arm64 $packages ($suite) into ${dir#"$root"/}/root" \
    mmdebstrap --arch=arm64 --variant=extract --include=$packages --aptopt='Acquire::Retries "3"' \
      "$suite" "$dir/root.tmp" "${sources[@]}"
  mv "$dir/root.tmp" "$dir/root"
  echo "$stamp" >"$dir/root.stamp"
  echo "  unpacked in $((SECONDS - start)) s ($(du -sh "$dir/root" | cut -f1))"
fi
if [ ! -d "$dir/prefix/drive_c/windows" ]; then
  start=$SECONDS
  QUORVEL_WINE_ARM64_DIR=$dir "$here/wine-arm64-run.sh" wineboot </dev/null >/dev/null 2>&1 || true
  [ -d "$dir/prefix/drive_c/windows" ] || { echo "the arm64 Wine prefix was not made in $dir/prefix" >&2; exit 1; }
  echo "arm64 Wine prefix made in $((SECONDS - start)) s"
fi
