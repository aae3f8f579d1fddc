#!/usr/bin/env bash
# check_npm_package_rejects.sh TARBALL: tests/packages/check_npm_package.sh
# shown packages it must reject, each made from the good TARBALL with one
# fault: the linux-x64 module swapped for the arm64 one, an install
# script, the win32-x64 DLL missing, the WebAssembly loader without its
# releases, the types of getLoadablePath() gone; and the good one
# repacked, which it must accept.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
tarball=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
. "$root/tests/scripts/check.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# variant NAME EDIT: NAME/quorvel-sqlite-ext-VERSION.tgz, TARBALL with EDIT
# (a command run in its package/ folder) made.
variant() {
  local dir=$work/$1
  mkdir -p "$dir/tree"
  tar -xzf "$tarball" -C "$dir/tree"
  (cd "$dir/tree/package" && eval "$2")
  tar -czf "$dir/$(basename "$tarball")" -C "$dir/tree" package
  rm -rf "$dir/tree"
}
expect() { verdict "$1" "$3" "$here/check_npm_package.sh" "$work/$2/$(basename "$tarball")"; }

variant good true
expect accepted good "the package repacked"
variant swapped "cp prebuilds/linux-arm64/quorvel_sqlite_ext.so prebuilds/linux-x64/quorvel_sqlite_ext.so"
expect rejected swapped "the linux-x64 module swapped for the arm64 one"
variant install_script "node -e 'const f = \"package.json\", p = JSON.parse(require(\"fs\").readFileSync(f));
  p.scripts = { postinstall: \"true\" }; require(\"fs\").writeFileSync(f, JSON.stringify(p))'"
expect rejected install_script "an install script"
variant no_win32_x64 "rm -r prebuilds/win32-x64"
expect rejected no_win32_x64 "the win32-x64 DLL missing"
variant no_releases "rm wasm/releases.mjs"
expect rejected no_releases "the WebAssembly loader without its releases"
variant no_types "sed -i '/^export function getLoadablePath/d' index.d.ts"
expect rejected no_types "the types of getLoadablePath() gone"
finish
