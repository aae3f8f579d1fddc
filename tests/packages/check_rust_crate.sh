#!/usr/bin/env bash
# check_rust_crate.sh DIST_DIR
#
# The Rust crate as a user meets it, offline: its .crate
# (quorvel-sqlite-ext-VERSION.crate) unpacked, as cargo vendors it, into a
# directory registry beside every crate of Debian's registry
# (/usr/share/cargo/registry, librust-*-dev), with the checksums cargo
# verifies; a program (tests/packages/rust/main.rs) that depends on it and on
# rusqlite 0.28, built by Debian's cargo with a CARGO_HOME of its own that
# points at that registry, with the cc crate's default C++ compiler (c++)
# and with the project's clang, run: register(), the entry point through
# rusqlite::ffi::sqlite3_auto_extension, two connections on one file. The
# metadata must be packaging/product.json's; the binary must need no file
# of the extension and hold every build of the compare that the registry
# can choose, as this tree's table has them (AVX2's with AVX2 instructions),
# and each build with options must be a library without weak symbols.
set -euo pipefail
dist=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
work=$(mktemp -d)
[ "${KEEP:-}" = 1 ] && echo "work: $work" || trap 'rm -rf "$work"' EXIT
passed=0 failures=0
ok() { echo "ok    $*"; passed=$((passed + 1)); }
failed() { echo "FAILED: $*" >&2; failures=$((failures + 1)); }
version=$("$root/packaging/version.sh")
name=$(/usr/bin/python3 "$root/packaging/product.py" name)
crate=$dist/$name-$version.crate
if [ ! -f "$crate" ]; then failed "no crate $crate"; echo "crate: 0 passed, 1 failed"; exit 1; fi

registry=$work/registry
mkdir -p "$registry"
for dir in /usr/share/cargo/registry/*/; do ln -s "$dir" "$registry/"; done
tar -xzf "$crate" -C "$registry"
unpacked=$registry/$name-$version
if [ -f "$unpacked/Cargo.toml" ]; then ok "$(basename "$crate"): $name-$version/Cargo.toml"
else failed "$(basename "$crate") has no $name-$version/Cargo.toml"; fi
/usr/bin/python3 - "$unpacked" "$crate" <<'PY'
import hashlib, json, os, sys
top, crate = sys.argv[1:]
files = {}
for d, _, names in os.walk(top):
    for n in names:
        p = os.path.join(d, n)
        files[os.path.relpath(p, top)] = hashlib.sha256(open(p, "rb").read()).hexdigest()
json.dump({"files": files, "package": hashlib.sha256(open(crate, "rb").read()).hexdigest()},
          open(os.path.join(top, ".cargo-checksum.json"), "w"))
PY
# The metadata, as cargo reads it, against product.json.
meta=$(cd "$unpacked" && CARGO_HOME=$work/none /usr/bin/cargo read-manifest --offline 2>/dev/null) || meta=""
if /usr/bin/python3 - "$meta" "$root/packaging/product.json" "$version" <<'PY'
import json, sys
meta, product, version = json.loads(sys.argv[1] or "{}"), json.load(open(sys.argv[2])), sys.argv[3]
want = {"name": product["name"], "version": version, "description": product["summary"],
        "license": product["license"], "keywords": product["keywords"] + product["rust_keywords"]}
got = {k: meta.get(k) for k in want}
sys.exit(0 if got == want else "%s\nexpected\n%s" % (got, want))
PY
then ok "Cargo.toml: name, version, texts of product.json"; else failed "the crate's metadata"; fi

mkdir -p "$work/cargo-home" "$work/app/src"
cat >"$work/cargo-home/config.toml" <<TOML
[source.crates-io]
replace-with = "vendored"

[source.vendored]
directory = "$registry"

[net]
offline = true
TOML
cat >"$work/app/Cargo.toml" <<TOML
[package]
name = "app"
version = "0.1.0"
edition = "2021"

[dependencies]
rusqlite = "0.28"
$name = "=$version"
TOML
cp "$here/rust/main.rs" "$work/app/src/main.rs"
export CARGO_HOME=$work/cargo-home
# chosen_builds PROCESSOR: the builds of the compare for PROCESSOR that the
# registry can choose, fastest first, as this tree's table has them
# (cmake/CompareSources.cmake writes them into $work/table): up to the first
# that every CPU of the target runs (nullptr, compare_build_list.hpp); a
# later one is never chosen, and the link may drop it (lib/CMakeLists.txt).
chosen_builds() {
  local list dir=$work/table/$1
  [ -d "$dir" ] || cmake -DOUT="$work/table" -DPROCESSORS="$1" -P "$root/cmake/CompareSources.cmake" >/dev/null
  list=$(cut -f3 "$dir/builds.tsv" | head -1)
  grep -o 'X([a-z0-9_]*, [a-z0-9_]*)' "$dir/$list/compare_build_list.hpp" |
    sed 's/X(\(.*\), \(.*\))/\1 \2/' | awk '{ print $1 } $2 == "nullptr" { exit }' | paste -sd' '
}
llvm=$(grep -x '[0-9]*' "$root/cmake/llvm.version")
# build_and_run COMPILER: the program built with the cc crate's C++
# compiler COMPILER (CXX), in a target folder of its own, checked and run.
build_and_run() {
  local cxx=$1 target=$work/target-$1
  if CXX=$cxx CARGO_TARGET_DIR=$target /usr/bin/cargo build --quiet --offline --manifest-path "$work/app/Cargo.toml" \
       >"$work/build.log" 2>&1; then
    ok "$cxx: cargo build with $name $version from the crate and rusqlite 0.28, offline"
  else cat "$work/build.log" >&2; failed "$cxx: cargo build"; return; fi
  local app=$target/debug/app
  needed=$(readelf -d "$app" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | paste -sd' ')
  if grep -q quorvel <<<"$needed"; then failed "$cxx: the binary needs $needed"; else ok "$cxx: the binary needs no file of the extension ($needed)"; fi
  processor=$(awk -F'\t' -v arch="$(uname -m)" '$1 == arch { print $1 }' "$unpacked/csrc/arches.tsv")
  symbols=$(nm -C "$app")
  for build in $(chosen_builds "${processor:-generic}"); do
    if grep -q "quorvel::dirtraverse_collation_$build(" <<<"$symbols"; then ok "$cxx: the binary has the $build build of the compare"
    else failed "$cxx: the binary has no $build build of the compare"; fi
  done
  if grep -qw avx2 <(cut -f1 "$unpacked/csrc/compare/${processor:-generic}/builds.tsv"); then
    ymm=$(objdump -d --no-show-raw-insn "$app" |
            awk '/^[0-9a-f]+ </ { f = /Avx2Block|dirtraverse_collation_avx2/ } f && /%ymm/' | wc -l)
    if [ "$ymm" -gt 0 ]; then ok "$cxx: the avx2 build uses AVX2 (ymm registers)"
    else failed "$cxx: the avx2 build has no ymm register: not compiled with -mavx2"; fi
  fi
  # A build with options is a library of its own that defines its compare
  # alone: no weak (inline) function compiled with its options, which the
  # linker could take for another build's.
  for lib in "$target"/debug/build/$name-*/out/libquorvel_sqlite_ext_*.a; do
    [ -f "$lib" ] || continue
    weak=$(nm -C "$lib" | awk '$2 ~ /^[WVu]$/ { $1 = $2 = ""; print }' | paste -sd';')
    defined=$(nm -C --defined-only "$lib" | awk '$2 == "T" { $1 = $2 = ""; print }' | sed 's/^ *//' | paste -sd';')
    if [ -z "$weak" ]; then ok "$cxx: $(basename "$lib"): only $defined, no weak symbol"
    else failed "$cxx: $(basename "$lib") has weak symbols: $weak"; fi
  done
  if "$app" "$work/files-$cxx.db"; then ok "$cxx: the binary: register() and two rusqlite connections"
  else failed "$cxx: the binary: register() and two rusqlite connections"; fi
}
# The cc crate's default compiler (c++, Debian's g++), and the project's clang.
build_and_run c++
build_and_run "clang++-$llvm"
echo "crate: $passed passed, $failures failed"
[ $failures -eq 0 ]
