#!/usr/bin/env bash
# check_zip_package.sh BUILD
#
# The Windows package of one platform of packaging/platforms.tsv (in
# build/BUILD/packages) must hold the module, the static build with its
# header, the usage note and the license, under one top-level folder, and its
# DLL the project's version resource; its README.txt, on top, names only
# files the zip holds, and no repository path (docs/ links, build/ folders),
# and loads the module by its full path only.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
row=$("$root/packaging/platforms.sh" build="$1" zip module)
[ -n "$row" ] || { echo "no platform $1 with a zip name in packaging/platforms.tsv" >&2; exit 2; }
IFS=$'\t' read -r system module <<<"$row"
top=quorvel_sqlite_ext-$("$root/packaging/version.sh")-$system
zip=$root/build/$1/packages/$top.zip
listing=$(unzip -Z1 "$zip")
fail=0
for f in README.txt "lib/$module" lib/libquorvel_sqlite_ext.a include/quorvel_sqlite_ext.h \
         share/doc/quorvel_sqlite_ext/USAGE.txt share/doc/quorvel_sqlite_ext/LICENSE; do
  printf '%s\n' "$listing" | grep -qx "$top/$f" || { echo "FAILED: $zip has no $top/$f" >&2; fail=1; }
done
echo "${zip#"$root"/}: $(printf '%s\n' "$listing" | grep -vc '/$') files"

readme=$(unzip -p "$zip" "$top/README.txt" 2>/dev/null | tr -d '\r') || readme=""
if printf '%s\n' "$readme" | grep -nE '\]\(|docs/|build/|@[A-Z]+@'; then
  echo "FAILED: $top/README.txt has repository links or paths, or an unfilled field (above)" >&2; fail=1
fi
# Every load it shows names the module by a full path, as USAGE.txt and the
# README do: a bare name is searched for, and a file planted there loaded.
if printf '%s\n' "$readme" | grep -nE "(\.load |load_extension\(r?['\"])[A-Za-z_.]+(['\"]|\)|\s|\$)"; then
  echo "FAILED: $top/README.txt loads the module by a bare name (above), not by its full path" >&2; fail=1
fi
# The zip's paths it names: words that begin with one of its folders.
for named in $(printf '%s\n' "$readme" | grep -oE '(^|[[:space:]])(lib|include|share)\\[A-Za-z0-9_.\\]*[A-Za-z0-9_]' | tr -d ' ' | sort -u); do
  path=${named//\\//}
  printf '%s\n' "$listing" | grep -q "^$top/$path/\?\$\|^$top/$path/" ||
    { echo "FAILED: $top/README.txt names $named, which the zip does not hold" >&2; fail=1; }
done

# The packaged DLL's version resource (the file's properties on Windows).
dll=$(mktemp -d)
trap 'rm -rf "$dll"' EXIT
unzip -q "$zip" "$top/lib/$module" -d "$dll" &&
  /usr/bin/python3 "$root/tests/check_dll_version.py" "$dll/$top/lib/$module" "$root" ||
  { echo "FAILED: the version resource of $zip's DLL" >&2; fail=1; }
if [ $fail -eq 0 ]; then echo "1 passed, 0 failed"; else echo "0 passed, 1 failed"; fi
exit $fail
