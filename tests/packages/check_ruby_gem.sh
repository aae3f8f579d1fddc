#!/usr/bin/env bash
# check_ruby_gem.sh DIST_DIR
#
# The Ruby gems as a user meets them. Each gem of packaging/platforms.tsv
# (its gem column) must be there, for its platform, holding the staged
# module of its build byte for byte (packaging/stage.sh) and the metadata of
# packaging/product.json. This machine's gem (x86_64-linux) is installed
# offline, `gem install --local` from the .gem, into a scratch GEM_HOME, and
# loaded by Debian's ruby with Debian's ruby-sqlite3 and ruby-sequel
# (tests/packages/ruby_gem_test.rb): two connections to one database file,
# Sequel's pool of two, extension loading left off, and the TypeError for
# anything else.
set -euo pipefail
dist=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0 failures=0
ok() { echo "ok    $*"; passed=$((passed + 1)); }
failed() { echo "FAILED: $*" >&2; failures=$((failures + 1)); }
version=$("$root/packaging/version.sh")
rows=$("$root/packaging/platforms.sh" build gem module)
host=$(ruby -e 'print Gem::Platform.local.to_s')
product() { /usr/bin/python3 "$root/packaging/product.py" "$1"; }

while IFS=$'\t' read -r build platform module; do
  gem_file=$dist/quorvel_sqlite_ext-$version-$platform.gem
  [ -f "$gem_file" ] || { failed "no gem $gem_file"; continue; }
  spec=$(ruby -e 'require "rubygems/package"; s = Gem::Package.new(ARGV[0]).spec
    puts s.name, s.version, s.platform, s.summary, s.description, s.license, s.files.sort.join(" ")' "$gem_file") ||
    { failed "$gem_file: not a gem RubyGems reads"; continue; }
  expected=$(printf '%s\n' quorvel_sqlite_ext "$version" "$platform" "$(product package_summary)" \
    "$(product description | paste -sd' ')" "$(product license)" \
    "LICENSE README.md lib/quorvel_sqlite_ext.rb lib/quorvel_sqlite_ext/$module")
  if [ "$spec" = "$expected" ]; then ok "$platform gem: name, version, platform, texts of product.json, files"
  else failed "$platform gem's metadata:"$'\n'"$spec"$'\n'"expected:"$'\n'"$expected"; fi
  mkdir -p "$work/$platform"
  tar -xOf "$gem_file" data.tar.gz | tar -xzf - -C "$work/$platform"
  if cmp -s "$root/build/stage/$build/$module" "$work/$platform/lib/quorvel_sqlite_ext/$module"; then
    ok "$platform gem: the staged module of $build"
  else failed "$platform gem's module is not build/stage/$build/$module"; fi
  [ "$platform" = "$host" ] || continue
  export GEM_HOME=$work/gems GEM_PATH=$work/gems
  if gem install --local --no-document --quiet "$gem_file" >"$work/install.log" 2>&1; then
    ok "gem install --local $(basename "$gem_file")"
  else cat "$work/install.log" >&2; failed "gem install --local $(basename "$gem_file")"; continue; fi
  if (cd "$work" && ruby "$here/ruby_gem_test.rb" "$work/files.db" "$GEM_HOME"); then
    ok "the installed gem in ruby-sqlite3 and Sequel's pool"
  else failed "the installed gem in ruby-sqlite3 and Sequel's pool"; fi
  unset GEM_HOME GEM_PATH
done <<<"$rows"
[ -n "$rows" ] || failed "no platform of packaging/platforms.tsv has a gem"
echo "gem: $passed passed, $failures failed"
[ $failures -eq 0 ]
