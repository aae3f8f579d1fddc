#!/usr/bin/env bash
# build-gems.sh OUT_DIR
#
# One platform gem per row of packaging/platforms.tsv with a gem platform
# (its gem column), quorvel_sqlite_ext-VERSION-PLATFORM.gem, built with
# `gem build` from the gem's manifest (packaging/ruby/gem.rb.in) rendered
# from packaging/product.json: the
# loader (bindings/ruby/lib/quorvel_sqlite_ext.rb, QuorvelSqliteExt.load and
# .loadable_path) and the staged module of that row's build
# (packaging/stage.sh) in lib/quorvel_sqlite_ext/. Every timestamp is
# SOURCE_DATE_EPOCH (packaging/common.sh), which RubyGems reads.
set -euo pipefail
out=$(mkdir -p "$1" && cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
. "$root/packaging/common.sh"
rows=$(platforms build gem module)
[ -n "$rows" ] || { echo "no platform of packaging/platforms.tsv has a gem" >&2; exit 1; }
builds=$(cut -f1 <<<"$rows")
# (Word splitting: the builds are single words.)
# shellcheck disable=SC2086
version=$(project_version $builds)
rm -f "$out"/quorvel_sqlite_ext-*.gem
while IFS=$'\t' read -r build platform module; do
  staged=$(staged_module "$build")
  stage=$root/build/ruby-gem/$platform
  rm -rf "$stage"
  mkdir -p "$stage/lib/quorvel_sqlite_ext"
  cp "$here/README.md" "$root/LICENSE" "$stage/"
  sed -e "s/@PROJECT_VERSION@/$version/" -e "s/@MODULE@/$module/" "$root/bindings/ruby/lib/quorvel_sqlite_ext.rb" \
    >"$stage/lib/quorvel_sqlite_ext.rb"
  install -m 644 "$staged" "$stage/lib/quorvel_sqlite_ext/$module"
  /usr/bin/python3 "$root/packaging/product.py" render "$here/gem.rb.in" \
    PROJECT_VERSION="$version" PLATFORM="$platform" MODULE="$module" >"$stage/quorvel_sqlite_ext.gem.rb"
  # The same modes whatever the checkout gave (RubyGems records them).
  find "$stage" -type f -exec chmod 644 {} +
  gem_file=quorvel_sqlite_ext-$version-$platform.gem
  (cd "$stage" && gem build --quiet quorvel_sqlite_ext.gem.rb --output "$out/$gem_file" >"$stage.log" 2>&1) ||
    { cat "$stage.log" >&2; exit 1; }
  echo "$out/$gem_file"
done <<<"$rows"
