#!/usr/bin/env bash
# wine-arm64-run.sh PROGRAM.exe ARGS...
#
# Runs a Windows arm64 test program under Debian's arm64 Wine in qemu-user,
# for CTest (the emulator of the preset windows-arm64), from the folder
# scripts/install-wine-arm64.sh set up (build/wine-arm64, or
# QUORVEL_WINE_ARM64_DIR): root/, Debian's arm64 wine64 and libc6 as
# mmdebstrap unpacked them, and prefix/, the Wine prefix.
#
# Nothing outside a private namespace changes: the script runs itself again
# in `unshare --user --map-root-user --mount`, mounts a binfmt_misc instance
# of that namespace alone and registers qemu-aarch64 there for arm64 ELF
# programs, so that Wine's arm64 programs (wine64, its preloader, the
# wineserver) run under qemu with root/ as their library prefix.
#
# The arm64 wineserver is started here (the wineserver script of root/ would
# run this machine's x86-64 one), and outlives the program by 30 s, as in
# scripts/wine-run.sh. The drive W: is the source tree (qemu's library
# prefix hides Z:'s folders from Wine's look-up of the current folder, so
# file paths on Z: fail): arguments that are absolute paths, alone or after
# "=", become W:\... under the tree and Z:\... elsewhere.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${QUORVEL_WINE_ARM64_DIR:-$root/build/wine-arm64}
sysroot=$dir/root
qemu=$(command -v qemu-aarch64 || true)
[ -x "$sysroot/usr/lib/wine/wine64" ] && [ -n "$qemu" ] ||
  { echo "no arm64 Wine in $sysroot or no qemu-aarch64: scripts/install-wine-arm64.sh sets them up" >&2; exit 2; }

if [ "${QUORVEL_WINE_ARM64_STAGE:-}" != namespace ]; then
  exec unshare --user --map-root-user --mount env QUORVEL_WINE_ARM64_STAGE=namespace "$0" "$@"
fi
unset QUORVEL_WINE_ARM64_STAGE

# binfmt_misc of this namespace: arm64 ELF programs run by qemu-aarch64
# (opened now: flag F), with the magic and mask of Debian's qemu-user.
mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc
magic='\x7f\x45\x4c\x46\x02\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\xb7\x00'
mask='\xff\xff\xff\xff\xff\xff\xff\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
printf '%s' ":quorvel-aarch64:M::$magic:$mask:$qemu:F" >/proc/sys/fs/binfmt_misc/register

export QEMU_LD_PREFIX=$sysroot
export WINEPREFIX=$dir/prefix
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
export WINESERVER=$sysroot/usr/lib/wine/wineserver64
wine=$sysroot/usr/lib/wine/wine64

# The prefix, its drive W: and the server, once at a time.
mkdir -p "$dir"
exec 9>"$dir/lock"
flock 9
# A new server: the prefix's background processes started (and the prefix
# made, the first time) apart from the program's output, which CTest would
# otherwise wait for them to close.
if "$WINESERVER" -p30 </dev/null >/dev/null 2>&1 || [ ! -d "$WINEPREFIX/drive_c/windows" ]; then
  "$wine" wineboot </dev/null >/dev/null 2>&1 || true
fi
if [ "$(readlink "$WINEPREFIX/dosdevices/w:" 2>/dev/null)" != "$root" ]; then
  ln -sfn "$root" "$WINEPREFIX/dosdevices/w:"
fi
flock -u 9
exec 9>&-

# to_windows PATH: W:\... for a path in the tree, Z:\... for another
# absolute path of two components or more (not a switch such as /c),
# anything else unchanged.
to_windows() {
  local p
  case "$1" in
    "$root"|"$root"/*) p=W:${1#"$root"} ;;
    /*/*) p=Z:$1 ;;
    *) printf '%s' "$1"; return ;;
  esac
  printf '%s' "${p//\//\\}"
}
args=()
for arg in "$@"; do
  case "$arg" in
    --*=/*) args+=("${arg%%=*}=$(to_windows "${arg#*=}")") ;;
    *) args+=("$(to_windows "$arg")") ;;
  esac
done
source "$(dirname "${BASH_SOURCE[0]}")/wine-start.sh"
wine_start "$wine" "${args[@]}"
