#!/usr/bin/env bash
# install-deps.sh [GROUP...]
#
# Installs the Debian packages that the project's builds and tests need, and
# only those that are missing (idempotent). Groups:
#   base      compilers, CMake, Ninja, SQLite headers and shell, GoogleTest
#   sanitize  clang and its sanitizer / libFuzzer runtimes
#   bench     Google Benchmark and valgrind (callgrind)
#   windows   the MinGW-w64 cross compilers and Wine (32- and 64-bit), and
#             python3-pefile for the DLLs' version resource check
#   arm64     the aarch64 cross compiler and qemu-user to run its tests
#   dqlite    libdqlite, Go and go-dqlite's sources, for the dqlite node
#   package   the tools that build and check the packages (dpkg, lintian,
#             Debian's Python build tools, venv and apsw for the wheels)
#   clients   Debian's Python 3 with APSW, sqlite-utils, litecli, and Node.js
#             with npm, for the client tests
#             (Node.js only if no node/npm is on PATH: an installed Node.js
#             is kept)
# Without arguments: base.
set -euo pipefail

declare -A packages=(
  [base]="build-essential cmake ninja-build pkg-config libsqlite3-dev sqlite3 libgtest-dev googletest binutils"
  [sanitize]="clang libclang-rt-14-dev llvm"
  [bench]="libbenchmark-dev valgrind"
  [windows]="g++-mingw-w64-i686 g++-mingw-w64-x86-64 wine wine64 wine32:i386 python3-pefile"
  [arm64]="g++-aarch64-linux-gnu qemu-user"
  [dqlite]="libdqlite-dev libraft-dev golang-go golang-github-canonical-go-dqlite-dev python3"
  [package]="dpkg unzip lintian file xz-utils python3-build python3-setuptools python3-wheel python3-venv python3-pip python3-apsw"
  [clients]="python3 python3-apsw sqlite-utils litecli"
)

groups=("$@")
[ ${#groups[@]} -gt 0 ] || groups=(base)

wanted=()
for group in "${groups[@]}"; do
  [ -n "${packages[$group]+x}" ] || { echo "unknown group: $group" >&2; exit 2; }
  for pkg in ${packages[$group]}; do wanted+=("$pkg"); done
  if [ "$group" = clients ] && ! { command -v node && command -v npm; } >/dev/null; then
    wanted+=(nodejs npm)
  fi
done

missing=()
for pkg in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$pkg")
  fi
done
[ ${#missing[@]} -gt 0 ] || exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
if printf '%s\n' "${missing[@]}" | grep -q ':i386$' && ! dpkg --print-foreign-architectures | grep -qx i386; then
  $sudo dpkg --add-architecture i386
fi
echo "installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
