#!/usr/bin/env bash
# build-wheels.sh OUT_DIR [PLATFORM...]
#
# One wheel per platform, each holding that platform's prebuilt module
# (stripped) in the package quorvel_sqlite_ext, built with Debian's
# python3-build, setuptools and wheel without a package index:
#
#   py3-none-manylinux_2_17_x86_64    build/release
#   py3-none-manylinux_2_17_aarch64   build/linux-arm64
#   py3-none-musllinux_1_1_x86_64     build/release      (the manylinux modules: they
#   py3-none-musllinux_1_1_aarch64    build/linux-arm64   need only memchr and strchr)
#   py3-none-win_amd64                build/windows-x64
#   py3-none-win32                    build/windows-x86
#
# With PLATFORM arguments, only those wheels (make test-frameworks takes
# manylinux_2_17_x86_64 alone).
set -euo pipefail
out=$(mkdir -p "$1" && cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
. "$root/packaging/prebuilt.sh"
version=$(project_version "$root/build/release")
rm -f "$out"/quorvel_sqlite_ext-*.whl

# wheel PLATFORM BUILD
wheel() {
  local stage=$root/build/python-wheel/$1
  rm -rf "$stage"
  mkdir -p "$stage/quorvel_sqlite_ext"
  cp "$here/setup.py" "$here/README.md" "$root/LICENSE" "$stage/"
  sed "s/@PROJECT_VERSION@/$version/" "$here/pyproject.toml.in" >"$stage/pyproject.toml"
  sed "s/@PROJECT_VERSION@/$version/" "$here/quorvel_sqlite_ext/__init__.py" >"$stage/quorvel_sqlite_ext/__init__.py"
  cp "$here/quorvel_sqlite_ext/__init__.pyi" "$here/quorvel_sqlite_ext/py.typed" "$stage/quorvel_sqlite_ext/"
  stage_module "$2" "$stage/quorvel_sqlite_ext"
  (cd "$stage" && QUORVEL_WHEEL_PLATFORM=$1 /usr/bin/python3 -m build --no-isolation --wheel --outdir "$out" \
    >"$stage.log" 2>&1) || { cat "$stage.log" >&2; exit 1; }
}
platforms=("${@:2}")
[ ${#platforms[@]} -gt 0 ] ||
  platforms=(manylinux_2_17_x86_64 manylinux_2_17_aarch64 musllinux_1_1_x86_64 musllinux_1_1_aarch64 win_amd64 win32)
for platform in "${platforms[@]}"; do
  case "$platform" in
    *_x86_64) wheel "$platform" release ;;
    *_aarch64) wheel "$platform" linux-arm64 ;;
    win_amd64) wheel "$platform" windows-x64 ;;
    win32) wheel "$platform" windows-x86 ;;
    *) echo "unknown platform: $platform" >&2; exit 2 ;;
  esac
done
ls "$out"/quorvel_sqlite_ext-"$version"-*.whl
