#!/usr/bin/env bash
# check_reproducible.sh DIST_DIR
#
# Builds the release a second time and compares it with DIST_DIR (make
# dist's) byte for byte: the tree's files are copied into another folder,
# at another path, and built there later with another umask, with the
# same SOURCE_DATE_EPOCH (the last commit's time) and the same verified
# SQLite amalgamation. The second build makes the modules of the four
# platforms without their test suites (QUORVEL_BUILD_TESTS=OFF), then
# every package and its dist/. Any file that differs, or is in one folder
# only, fails the test; the first is named, with what differs inside it.
# KEEP=1 keeps the second tree.
set -euo pipefail
dist=$(cd "$1" && pwd)
root=$(cd "$(dirname "$0")/../.." && pwd)
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git -C "$root" log -1 --format=%ct)}
work=$(mktemp -d /tmp/quorvel-reproducible.XXXXXX)
[ "${KEEP:-}" = 1 ] || trap 'rm -rf "$work"' EXIT
second=$work/another/tree

# The files of the tree as they are (committed or not), without build/.
mkdir -p "$second/build/third_party"
(cd "$root" && git ls-files -z --cached --others --exclude-standard |
  tar --null --ignore-failed-read -T - -cf -) | tar -xf - -C "$second"
cp -a "$root/build/third_party/sqlite" "$second/build/third_party/"

echo "second build in $second (log: $work/build.log)"
start=$(date +%s)
if ! (umask 0002 && env -u MAKEFLAGS -u MAKELEVEL -u MFLAGS \
        make -C "$second" dist CMAKE_FLAGS=-DQUORVEL_BUILD_TESTS=OFF) >"$work/build.log" 2>&1; then
  tail -40 "$work/build.log" >&2
  echo "FAILED: the second build"
  echo "0 passed, 1 failed"
  exit 1
fi
echo "second build: $(($(date +%s) - start)) s"

fail=0 passed=0
# The packages in name order, then SHA256SUMS (which differs whenever one does).
listing() { (cd "$1" && find . -type f ! -name SHA256SUMS -printf '%P\n' | LC_ALL=C sort; [ ! -f SHA256SUMS ] || echo SHA256SUMS); }
listing_a=$(listing "$dist")
listing_b=$(listing "$second/dist")
if [ "$listing_a" != "$listing_b" ]; then
  echo "FAILED: the two dist/ folders hold different files:" >&2
  diff <(echo "$listing_a") <(echo "$listing_b") >&2 || true
  fail=1
fi
first=""
while read -r file; do
  [ -f "$second/dist/$file" ] || continue
  if cmp -s "$dist/$file" "$second/dist/$file"; then
    echo "ok    $file"
    passed=$((passed + 1))
  else
    echo "FAIL  $file: $(cmp "$dist/$file" "$second/dist/$file" 2>&1 | sed 's/.* differ: //')"
    [ -n "$first" ] || first=$file
    fail=1
  fi
done <<<"$listing_a"
if [ -n "$first" ]; then
  echo "FAILED: $first is not reproducible: the first of the files that differ. Inside it:" >&2
  /usr/bin/python3 "$(dirname "$0")/archive_diff.py" "$dist/$first" "$second/dist/$first" >&2 || true
fi
echo "$passed passed, $(( $(wc -l <<<"$listing_a") - passed )) failed"
exit $fail
