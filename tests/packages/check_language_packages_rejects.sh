#!/usr/bin/env bash
# check_language_packages_rejects.sh DIST_DIR: the checks of the Ruby gems,
# the Go module and the Rust crate (check_ruby_gem.sh, check_go_module.sh,
# check_rust_crate.sh) shown packages they must reject, each made with one
# fault from the trees that make package leaves (build/ruby-gem,
# build/go-module, build/rust-crate) and packed as the package scripts pack
# them; each must fail, and for the fault's reason (its FAILED line). The
# good trees packed again must pass.
#
#   gem    the loader leaves extension loading on; the x86_64-linux gem
#          holding the arm64 module; a summary that is not product.json's
#   Go     Register() registers nothing; the AVX2 build left out (its
#          package's import and its entry in the list of builds)
#   crate  register() registers nothing; the builds with options compiled
#          unoptimized from a source that calls std::countr_zero (a weak copy
#          of an inline function)
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
dist=$(cd "$1" && pwd)
. "$root/tests/scripts/check.sh"
work=$(mktemp -d)
trap 'chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT
version=$("$root/packaging/version.sh")
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git -C "$root" log -1 --format=%ct 2>/dev/null || echo 0)}

# expect accepted|rejected WHAT PATTERN CHECK DIR: CHECK on DIR must pass,
# or fail with a line matching PATTERN.
expect() {
  local expected=$1 what=$2 pattern=$3
  shift 3
  output=$("$@" 2>&1)
  status=$?
  if [ "$expected" = accepted ]; then check "accepted: $what" '[ $status -eq 0 ]'
  else check "rejected: $what" '[ $status -ne 0 ] && grep -q -- "$pattern" <<<"$output"'; fi
}

# The gems: each variant folder holds every gem of dist/, one rebuilt with
# EDIT run in a copy of its stage tree (build/ruby-gem/PLATFORM).
gem_variant() {
  local name=$1 platform=$2 edit=$3 dir=$work/gem-$1
  mkdir -p "$dir/out"
  cp "$dist"/quorvel_sqlite_ext-"$version"-*.gem "$dir/out/"
  cp -a "$root/build/ruby-gem/$platform" "$dir/tree"
  (cd "$dir/tree" && eval "$edit" && gem build --quiet quorvel_sqlite_ext.gem.rb \
     --output "$dir/out/quorvel_sqlite_ext-$version-$platform.gem" >/dev/null 2>&1)
}
gem_variant good x86_64-linux true
expect accepted "the gems rebuilt" "" "$here/check_ruby_gem.sh" "$work/gem-good/out"
gem_variant loading_on x86_64-linux "sed -i 's/db.enable_load_extension(false)/nil/' lib/quorvel_sqlite_ext.rb"
expect rejected "gem: extension loading left on" "FAILED: extension loading off after load(db)" \
  "$here/check_ruby_gem.sh" "$work/gem-loading_on/out"
gem_variant swapped x86_64-linux "cp '$root/build/stage/linux-arm64/quorvel_sqlite_ext.so' lib/quorvel_sqlite_ext/"
expect rejected "gem: the x86_64-linux gem with the arm64 module" "FAILED: x86_64-linux gem's module is not" \
  "$here/check_ruby_gem.sh" "$work/gem-swapped/out"
gem_variant summary x86_64-linux "sed -i 's/^  gem.summary = .*/  gem.summary = \"another summary\"/' quorvel_sqlite_ext.gem.rb"
expect rejected "gem: a summary not product.json's" "FAILED: x86_64-linux gem's metadata:" \
  "$here/check_ruby_gem.sh" "$work/gem-summary/out"

# source_variant NAME TREE PACKER FUNCTION FILE TOP EDIT: build/TREE copied,
# EDIT run in the copy, and the copy packed into $work/NAME/out/FILE under
# the folder TOP as the package's own packer does (packaging/PACKER.py's
# FUNCTION).
source_variant() {
  local dir=$work/$1
  mkdir -p "$dir/out"
  cp -a "$root/build/$2" "$dir/tree"
  (cd "$dir/tree" && eval "$7")
  /usr/bin/python3 -c 'import importlib, os, sys
sys.path.insert(0, os.path.dirname(sys.argv[1]))
getattr(importlib.import_module(os.path.basename(sys.argv[1])), sys.argv[2])(*sys.argv[3:])' \
    "$root/packaging/$3" "$4" "$dir/tree" "$dir/out/$5" "$6"
}

# The Go module: build/go-module with EDIT, zipped as lay_module.py zips it.
module=$(/usr/bin/python3 "$root/packaging/product.py" go_module)
go_variant() {
  source_variant "go-$1" go-module go/lay_module zip_module "quorvel_sqlite_ext-go-$version.zip" "$module@v$version/" "$2"
}
go_variant good true
expect accepted "the Go module zipped again" "" "$here/check_go_module.sh" "$work/go-good/out"
go_variant no_register "sed -i 's/if rc := C.quorvel_register(); rc != C.SQLITE_OK {/if rc := C.int(C.SQLITE_OK); rc != C.SQLITE_OK {/' quorvel.go"
expect rejected "Go: Register() registers nothing" "FAILED: connection 1 orders by DIRTRAVERSE" \
  "$here/check_go_module.sh" "$work/go-no_register/out"
go_variant no_avx2 "rm imports_amd64.go && sed -i 's/X(avx2, cpu_has_avx2) //' csrc/compare/x86_64/compare_builds/*/compare_build_list.hpp"
expect rejected "Go: the AVX2 build left out" "the binary has no avx2 build of the compare" \
  "$here/check_go_module.sh" "$work/go-no_avx2/out"

# The crate: build/rust-crate with EDIT, packed as lay_crate.py packs it.
crate_variant() {
  source_variant "crate-$1" rust-crate rust/lay_crate pack "quorvel-sqlite-ext-$version.crate" \
    "quorvel-sqlite-ext-$version/" "$2"
}
crate_variant good true
expect accepted "the crate packed again" "" "$here/check_rust_crate.sh" "$work/crate-good/out"
crate_variant no_register "sed -i 's/    match unsafe { quorvel_sqlite_ext_register() } {/    match 0 {/' src/lib.rs"
expect rejected "crate: register() registers nothing" "FAILED: register(): a new connection has server_path_ns" \
  "$here/check_rust_crate.sh" "$work/crate-no_register/out"
crate_variant weak "sed -i 's/        .opt_level(3)/        .opt_level(0)/' build.rs &&
  sed -i 's|        return lowest_bit(m) / 8;|        return static_cast<unsigned>(std::countr_zero(m)) / 8;|' \
    csrc/lib/order/byte_scan.hpp"
expect rejected "crate: a weak std::countr_zero in the builds with options, unoptimized" "has weak symbols" \
  "$here/check_rust_crate.sh" "$work/crate-weak/out"
finish
