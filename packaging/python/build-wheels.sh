#!/usr/bin/env bash
# build-wheels.sh OUT_DIR [PLATFORM...]
#
# One wheel per platform tag of packaging/platforms.tsv (its wheels column),
# tagged py3-none-PLATFORM and holding the staged module of that row's build
# (packaging/stage.sh) in the package quorvel_sqlite_ext (its loader in
# bindings/python), built with
# Debian's python3-build, setuptools and wheel without a package index. A
# row's musllinux and manylinux wheels carry the same module: it needs only
# memchr and strchr from the C library.
#
# With PLATFORM arguments, only those wheels (make test-frameworks takes
# manylinux_2_17_x86_64 alone).
set -euo pipefail
out=$(mkdir -p "$1" && cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
. "$root/packaging/common.sh"
rows=$(platforms build wheels)

# wheel PLATFORM BUILD MODULE
wheel() {
  local stage=$root/build/python-wheel/$1 staged
  staged=$(staged_module "$2")
  rm -rf "$stage"
  mkdir -p "$stage/quorvel_sqlite_ext"
  cp "$here/setup.py" "$here/README.md" "$root/LICENSE" "$stage/"
  /usr/bin/python3 "$root/packaging/product.py" render "$here/pyproject.toml.in" PROJECT_VERSION="$version" MODULE="$3" \
    >"$stage/pyproject.toml"
  local package=$root/bindings/python/quorvel_sqlite_ext
  sed -e "s/@PROJECT_VERSION@/$version/" -e "s/@MODULE@/$3/" "$package/__init__.py" \
    >"$stage/quorvel_sqlite_ext/__init__.py"
  cp "$package/__init__.pyi" "$package/py.typed" "$stage/quorvel_sqlite_ext/"
  install -m 644 "$staged" "$stage/quorvel_sqlite_ext/$3"
  (cd "$stage" && QUORVEL_WHEEL_PLATFORM=$1 /usr/bin/python3 -m build --no-isolation --wheel --outdir "$out" \
    >"$stage.log" 2>&1) || { cat "$stage.log" >&2; exit 1; }
}

# Each tag of the table, with its build and module, or only those named.
declare -A build_of
tags=()
while IFS=$'\t' read -r build wheels; do
  for tag in ${wheels//,/ }; do
    tags+=("$tag") build_of[$tag]=$build
  done
done <<<"$rows"
[ $# -lt 2 ] || tags=("${@:2}")
builds=()
for tag in "${tags[@]}"; do
  [ -n "${build_of[$tag]:-}" ] || { echo "no wheel platform $tag in packaging/platforms.tsv" >&2; exit 2; }
  builds+=("${build_of[$tag]}")
done
version=$(project_version "${builds[@]}")
rm -f "$out"/quorvel_sqlite_ext-*.whl
for tag in "${tags[@]}"; do
  module=$(platforms build="${build_of[$tag]}" module)
  wheel "$tag" "${build_of[$tag]}" "$module"
done
ls "$out"/quorvel_sqlite_ext-"$version"-*.whl
