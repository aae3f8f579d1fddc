#!/usr/bin/env bash
# check_go_module.sh DIST_DIR
#
# The Go module as a user meets it, offline: its zip
# (quorvel_sqlite_ext-go-VERSION.zip, the Go module proxy's format) served
# by a file:// GOPROXY, required by a program (tests/packages/go/main.go)
# with Debian's Go and Debian's mattn/go-sqlite3 (a replace to
# /usr/share/gocode/src/...), GOFLAGS=-mod=mod, no checksum database. The
# program, built by `go build` (cgo compiling the extension's C++ sources),
# is copied alone into an empty folder and run there, built with cgo's
# default compiler (g++) and with the project's clang: Register(), then two
# connections of database/sql's pool. It must need no file of the
# extension: no library of it among the binary's NEEDED entries. It must
# hold every build of the compare of this GOARCH that the registry can
# choose, as this tree's table has them, AVX2's with AVX2 instructions; and the package must compile, with those builds' units, for
# the other GOARCHes of packaging/sources/arches.tsv that Debian's cross g++
# targets (arm64, 386).
set -euo pipefail
dist=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
work=$(mktemp -d)
[ "${KEEP:-}" = 1 ] && echo "work: $work" || trap 'chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT
passed=0 failures=0
ok() { echo "ok    $*"; passed=$((passed + 1)); }
failed() { echo "FAILED: $*" >&2; failures=$((failures + 1)); }
version=$("$root/packaging/version.sh")
module=$(/usr/bin/python3 "$root/packaging/product.py" go_module)
zip=$dist/quorvel_sqlite_ext-go-$version.zip
mattn=/usr/share/gocode/src/github.com/mattn/go-sqlite3
mattn_version=$(dpkg-query -W -f='${Version}' golang-github-mattn-go-sqlite3-dev | sed 's/[~+].*//')

if [ ! -f "$zip" ]; then failed "no Go module $zip"; echo "go: 0 passed, 1 failed"; exit 1; fi
# The proxy's files for MODULE@vVERSION (the module path has no capitals).
proxy=$work/proxy/$module/@v
mkdir -p "$proxy"
cp "$zip" "$proxy/v$version.zip"
if unzip -p "$zip" "$module@v$version/go.mod" >"$proxy/v$version.mod" && [ -s "$proxy/v$version.mod" ]; then
  ok "$(basename "$zip"): $module@v$version/go.mod"
else failed "$(basename "$zip") has no $module@v$version/go.mod"; fi
bad=$(unzip -Z1 "$zip" | grep -v "^$module@v$version/" || true)
[ -z "$bad" ] && ok "every file under $module@v$version/" || failed "files outside $module@v$version/: $bad"
echo "v$version" >"$proxy/list"
printf '{"Version":"v%s","Time":"%s"}\n' "$version" "$(date -u -d "@${SOURCE_DATE_EPOCH:-0}" +%Y-%m-%dT%H:%M:%SZ)" >"$proxy/v$version.info"

app=$work/app
mkdir -p "$app"
cp "$here/go/main.go" "$app/"
cat >"$app/go.mod" <<MOD
module example.com/app

go 1.19

require (
	github.com/mattn/go-sqlite3 v$mattn_version
	$module v$version
)

replace github.com/mattn/go-sqlite3 => $mattn
MOD
export GOPROXY=file://$work/proxy GOSUMDB=off GOFLAGS=-mod=mod GO111MODULE=on \
  GOPATH=$work/gopath GOMODCACHE=$work/gopath/pkg/mod GOCACHE=$work/gocache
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
# build_and_run COMPILER: the program built with cgo's C++ compiler
# COMPILER (CXX; its C compiler beside it as CC), checked and run alone.
build_and_run() {
  local cxx=$1 cc=${1/++/cc} bin=$work/bin-$1/app
  [ "$cxx" != "clang++-$llvm" ] || cc=clang-$llvm
  if (cd "$app" && CC=$cc CXX=$cxx go build -o "$bin" . >"$work/build.log" 2>&1); then
    ok "$cxx: go build with $module v$version from the zip and mattn/go-sqlite3 $mattn_version"
  else cat "$work/build.log" >&2; failed "$cxx: go build"; return; fi
  needed=$(readelf -d "$bin" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | paste -sd' ')
  if grep -q quorvel <<<"$needed"; then failed "$cxx: the binary needs $needed"; else ok "$cxx: the binary needs no file of the extension ($needed)"; fi
  # Every build of the compare of this GOARCH's row is in it, the ones
  # with options compiled with them (AVX2's ymm registers, in the functions
  # of its compare).
  processor=$(awk -F'\t' -v arch="$(go env GOARCH)" '$2 == arch { print $1 }' "$root/packaging/sources/arches.tsv")
  builds=$(chosen_builds "${processor:-generic}")
  symbols=$(nm -C "$bin")
  for build in $builds; do
    if grep -q "quorvel::dirtraverse_collation_$build(" <<<"$symbols"; then ok "$cxx: the binary has the $build build of the compare"
    else failed "$cxx: the binary has no $build build of the compare"; fi
  done
  if grep -qw avx2 <<<"$builds"; then
    ymm=$(objdump -d --no-show-raw-insn "$bin" |
            awk '/^[0-9a-f]+ </ { f = /Avx2Block|dirtraverse_collation_avx2/ } f && /%ymm/' | wc -l)
    if [ "$ymm" -gt 0 ]; then ok "$cxx: the avx2 build uses AVX2 (ymm registers)"
    else failed "$cxx: the avx2 build has no ymm register: not compiled with -mavx2"; fi
  fi
  mkdir "$work/alone-$cxx"
  cp "$bin" "$work/alone-$cxx/"
  if (cd "$work/alone-$cxx" && ./app "$work/files-$cxx.db"); then ok "$cxx: the binary alone: Register() and database/sql's pool"
  else failed "$cxx: the binary alone: Register() and database/sql's pool"; fi
}
# cgo's default compiler (g++), and the project's clang.
build_and_run g++
build_and_run "clang++-$llvm"
# The other GOARCHes of packaging/sources/arches.tsv that Debian's cross
# g++ targets: the package compiles for each (cgo, the cross compiler, the
# system's sqlite3.h), with that GOARCH's builds of the compare.
headers=$work/sqlite-headers
mkdir -p "$headers"
cp /usr/include/sqlite3.h /usr/include/sqlite3ext.h "$headers/"
declare -A cross=([arm64]=aarch64-linux-gnu [386]=i686-linux-gnu [arm]=arm-linux-gnueabihf [amd64]=x86_64-linux-gnu)
source_dir=$GOMODCACHE/$module@v$version
while IFS=$'\t' read -r processor goarch _; do
  [ "$goarch" != "$(go env GOARCH)" ] && [ -n "${cross[$goarch]:-}" ] || continue
  if ! command -v "${cross[$goarch]}-g++" >/dev/null; then failed "no ${cross[$goarch]}-g++ for GOARCH=$goarch"; continue; fi
  if (cd "$source_dir" && GOARCH=$goarch GOARM=7 CGO_ENABLED=1 CC=${cross[$goarch]}-gcc CXX=${cross[$goarch]}-g++ \
        CGO_CPPFLAGS="-I$headers" go build . >"$work/build-$goarch.log" 2>&1); then
    ok "GOARCH=$goarch ($processor) compiles with ${cross[$goarch]}-g++"
  else cat "$work/build-$goarch.log" >&2; failed "GOARCH=$goarch ($processor) with ${cross[$goarch]}-g++"; fi
  # Its units: each build of its row, in the main package or, with options,
  # in its own package.
  units=$(cd "$source_dir" && GOARCH=$goarch GOARM=7 CGO_ENABLED=1 go list -deps -f '{{range .CXXFiles}}{{$.Dir}}/{{.}} {{end}}' . |
            sed "s|$source_dir/||g" | tr ' ' '\n' | grep . | sort | paste -sd' ')
  want=$(cut -f1,2 "$source_dir/csrc/compare/$processor/builds.tsv" | while IFS=$'\t' read -r build options; do
           if [ -n "$options" ]; then echo "internal/${build}_$goarch/compare.cpp"; else echo "compare_${build}_$goarch.cpp"; fi
         done | sort | paste -sd' ')
  missing=$(for u in $want; do grep -qxF "$u" <<<"${units// /$'\n'}" || echo "$u"; done)
  if [ -z "$missing" ]; then ok "GOARCH=$goarch: the units of its builds ($want)"
  else failed "GOARCH=$goarch has no $missing among $units"; fi
done < <(grep -v '^#' "$root/packaging/sources/arches.tsv" | tail -n +2)

echo "go: $passed passed, $failures failed"
[ $failures -eq 0 ]
