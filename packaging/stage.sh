#!/usr/bin/env bash
# stage.sh [BUILD...]
#
# The one place a module is readied for shipping: the module of each
# platform of packaging/platforms.tsv (or of the BUILDs named), copied from
# build/BUILD and stripped by the table's strip command, into
# build/stage/BUILD/. Every package (the .deb, the wheels, the npm package,
# the .zip) takes it from there unchanged, so that a platform's module is
# the same bytes in each; tests/packages/check_dist.sh compares them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/packaging/common.sh"
builds=("$@")
if [ ${#builds[@]} -eq 0 ]; then
  rows=$(platforms build)
  mapfile -t builds <<<"$rows"
fi
for build in "${builds[@]}"; do
  row=$(platforms build="$build" module strip)
  [ -n "$row" ] || { echo "no platform $build in packaging/platforms.tsv" >&2; exit 2; }
  IFS=$'\t' read -r module strip <<<"$row"
  dir=$root/build/stage/$build
  rm -rf "$dir"
  mkdir -p "$dir"
  install -m 644 "$root/build/$build/$module" "$dir/$module.tmp"
  read -ra strip <<<"$strip"  # the tool and its options
  "${strip[@]}" "$dir/$module.tmp"
  mv "$dir/$module.tmp" "$dir/$module"
  echo "build/stage/$build/$module"
done
