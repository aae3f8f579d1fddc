#!/usr/bin/env bash
# check_ruby_gem.sh DIST_DIR
#
# The Ruby gems as a user meets them. Each gem of packaging/platforms.tsv
# (its gem column) must be there, for its platform, holding the staged
# module of its build byte for byte (packaging/stage.sh) and the metadata of
# packaging/product.json. Each is installed offline, `gem install --local`
# from the .gem, into a scratch GEM_HOME, and loaded by Debian's ruby with
# Debian's ruby-sqlite3 and ruby-sequel (tests/packages/ruby_gem_test.rb):
# this machine's (x86_64-linux) by its own Ruby, the aarch64-linux one by
# Debian's arm64 Ruby under qemu-aarch64 (scripts/install-ruby-arm.sh arm64):
# two connections to one database file, Sequel's pool of two, extension
# loading left off, and the TypeError for anything else. A gem of any other
# platform fails: no Ruby here would test it.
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
arm64_root=${QUORVEL_RUBY_ARM_DIR:-$root/build}/ruby-arm64/root
product() { /usr/bin/python3 "$root/packaging/product.py" "$1"; }

while IFS=$'\t' read -r build platform module; do
  gem_file=$dist/quorvel_sqlite_ext-$version-$platform.gem
  [ -f "$gem_file" ] || { failed "no gem $gem_file"; continue; }
  metadata=$(ruby -e 'require "rubygems/package"; s = Gem::Package.new(ARGV[0]).spec
    puts s.name, s.version, s.platform, s.summary, s.description, s.license, s.files.sort.join(" ")' "$gem_file") ||
    { failed "$gem_file: not a gem RubyGems reads"; continue; }
  expected=$(printf '%s\n' quorvel_sqlite_ext "$version" "$platform" "$(product package_summary)" \
    "$(product description | paste -sd' ')" "$(product license)" \
    "LICENSE README.md lib/quorvel_sqlite_ext.rb lib/quorvel_sqlite_ext/$module")
  if [ "$metadata" = "$expected" ]; then ok "$platform gem: name, version, platform, texts of product.json, files"
  else failed "$platform gem's metadata:"$'\n'"$metadata"$'\n'"expected:"$'\n'"$expected"; fi
  mkdir -p "$work/$platform"
  tar -xOf "$gem_file" data.tar.gz | tar -xzf - -C "$work/$platform"
  if cmp -s "$root/build/stage/$build/$module" "$work/$platform/lib/quorvel_sqlite_ext/$module"; then
    ok "$platform gem: the staged module of $build"
  else failed "$platform gem's module is not build/stage/$build/$module"; fi
  # The Ruby that runs it: this machine's, or Debian's arm64 one in qemu.
  case $platform in
    "$host") ruby=(ruby) gem=(gem) ;;
    aarch64-linux)
      if [ ! -x "$arm64_root/usr/bin/ruby" ]; then
        failed "no arm64 Ruby in $arm64_root for the $platform gem (scripts/install-ruby-arm.sh arm64)"; continue
      fi
      ruby=(qemu-aarch64 -L "$arm64_root" "$arm64_root/usr/bin/ruby") gem=("${ruby[@]}" "$arm64_root/usr/bin/gem") ;;
    *) failed "no Ruby here runs the $platform gem: a gem is shipped only where it is tested"; continue ;;
  esac
  export GEM_HOME=$work/gems-$platform GEM_PATH=$work/gems-$platform
  if "${gem[@]}" install --local --no-document --quiet "$gem_file" >"$work/install.log" 2>&1; then
    ok "$platform: gem install --local $(basename "$gem_file")"
  else cat "$work/install.log" >&2; failed "$platform: gem install --local $(basename "$gem_file")"; continue; fi
  if (cd "$work" && "${ruby[@]}" "$here/ruby_gem_test.rb" "$work/files-$platform.db" "$GEM_HOME" "$platform"); then
    ok "$platform: the installed gem in ruby-sqlite3 and Sequel's pool"
  else failed "$platform: the installed gem in ruby-sqlite3 and Sequel's pool"; fi
  unset GEM_HOME GEM_PATH
done <<<"$rows"
[ -n "$rows" ] || failed "no platform of packaging/platforms.tsv has a gem"
echo "gem: $passed passed, $failures failed"
[ $failures -eq 0 ]
