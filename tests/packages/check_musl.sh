#!/usr/bin/env bash
# check_musl.sh PACKAGES_DIR
#
# The module of this machine's platform (Linux x86-64) of
# packaging/platforms.tsv, from the npm package and from the platform's
# musllinux wheel, in a musl host: SQLite 3.52.0's own sqlite3 shell, built
# with Debian's musl-gcc from the checked amalgamation of
# scripts/fetch-sqlite-versions.sh (build/musl/, built once), which runs the
# SQL files (tests/sql) and reads the frozen index with each module. The npm
# package is installed as a user would (npm install --offline) and asked for
# its module as on a musl system (no glibc in Node.js's report); the wheel is
# chosen and installed by pip for the musllinux platform.
set -euo pipefail
packages=$(cd "$1" && pwd)
root=$(cd "$(dirname "$0")/../.." && pwd)
row=$("$root/packaging/platforms.sh" triple="$(gcc -dumpmachine)" npm module wheels)
IFS=$'\t' read -r npm module wheels <<<"$row"
musllinux=$(tr , '\n' <<<"$wheels" | grep -m1 '^musllinux_' || true)
[ -n "$musllinux" ] || { echo "FAILED: no musllinux wheel for $(gcc -dumpmachine) in packaging/platforms.tsv" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0 failures=0
failed() { echo "FAILED: $*" >&2; failures=$((failures + 1)); }

# The musl host, rebuilt only when its sources change.
"$root/scripts/fetch-sqlite-versions.sh" >/dev/null
src=$root/build/third_party/sqlite-versions/3.52.0
shell=$root/build/musl/sqlite3-3.52.0
if [ ! -x "$shell" ] || [ "$src/.verified" -nt "$shell" ]; then
  mkdir -p "$root/build/musl"
  musl-gcc -O1 -w -DSQLITE_THREADSAFE=1 -I"$src" "$src/shell.c" "$src/sqlite3.c" -o "$shell.tmp"
  mv "$shell.tmp" "$shell"
fi
interpreter=$(readelf -l "$shell" | sed -n 's/.*Requesting program interpreter: \(.*\)]/\1/p')
[ "$interpreter" = /lib/ld-musl-x86_64.so.1 ] || { echo "FAILED: $shell runs with $interpreter, not musl's loader" >&2; exit 1; }
echo "host  $("$shell" -version | cut -d' ' -f1) shell, linked with musl ($interpreter)"

# The npm package's module, as getLoadablePath() gives it on musl.
(cd "$work" && echo '{ "name": "scratch", "private": true }' >package.json &&
  npm install --offline --no-audit --no-fund --loglevel=error "$(ls "$packages"/quorvel-sqlite-ext-*.tgz)" >/dev/null)
npm_module=$(cd "$work" && node -e '
  // Node.js built for musl reports no glibc.
  const report = process.report.getReport();
  delete report.header.glibcVersionRuntime;
  process.report.getReport = () => report;
  try { console.log(require("quorvel-sqlite-ext").getLoadablePath()); } catch (e) { console.log(e.message); }' 2>&1) || true
case "$npm_module" in "$work/node_modules/quorvel-sqlite-ext/prebuilds/$npm/$module")
  echo "ok    npm package on musl: ${npm_module#"$work"/}"; passed=$((passed + 1)) ;;
  *) failed "the npm package on musl gave: $npm_module"; npm_module="" ;; esac

# The wheel pip picks for the musllinux platform among all of them.
wheel_module=""
if /usr/bin/python3 -m pip install --quiet --no-index --find-links "$packages" --only-binary=:all: \
     --platform "$musllinux" --target "$work/wheel" quorvel-sqlite-ext 2>"$work/pip.txt"; then
  tag=$(sed -n 's/^Tag: //p' "$work"/wheel/quorvel_sqlite_ext-*.dist-info/WHEEL)
  if [ "$tag" = "py3-none-$musllinux" ]; then
    wheel_module=$work/wheel/quorvel_sqlite_ext/$module
    echo "ok    pip picks the $tag wheel"
    passed=$((passed + 1))
  else
    failed "pip picked the wheel tagged $tag for $musllinux"
  fi
else
  failed "pip found no wheel for $musllinux: $(cat "$work/pip.txt")"
fi

# Every SQL file, and the frozen index, in the musl shell with each module.
for module in "$npm_module" "$wheel_module"; do
  [ -n "$module" ] || continue
  name=$([ "$module" = "$npm_module" ] && echo npm || echo wheel)
  for file in "$root"/tests/sql/*.sql "$root/tests/fixtures/frozen_index_check.sql"; do
    args=("$shell" "$module" "$file")
    [ "$(basename "$file")" != frozen_index_check.sql ] || args+=("$root/tests/fixtures/frozen_index.db")
    if out=$("$root/tests/run_shell_sql.sh" "${args[@]}" 2>&1); then
      echo "ok    musl shell, $name module: $(basename "$file") ($(tail -1 <<<"$out"))"
      passed=$((passed + 1))
    else
      failed "musl shell, $name module: $(basename "$file")"$'\n'"$out"
    fi
  done
done

echo "$passed passed, $failures failed"
[ $failures -eq 0 ]
