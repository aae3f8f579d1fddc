#!/usr/bin/env bash
# check_zip_package.sh PACKAGE.zip
#
# A Windows package must hold the module, the static build with its header,
# the usage note and the license, under one top-level folder, and its DLL
# the project's version resource.
set -euo pipefail
zip=$1
top=$(basename "$zip" .zip)
listing=$(unzip -Z1 "$zip")
fail=0
for f in lib/quorvel_sqlite_ext.dll lib/libquorvel_sqlite_ext.a include/quorvel_sqlite_ext.h \
         share/doc/quorvel_sqlite_ext/USAGE.txt share/doc/quorvel_sqlite_ext/LICENSE; do
  printf '%s\n' "$listing" | grep -qx "$top/$f" || { echo "FAILED: $zip has no $top/$f" >&2; fail=1; }
done
echo "$zip: $(printf '%s\n' "$listing" | grep -vc '/$') files"

# The packaged DLL's version resource (the file's properties on Windows).
dll=$(mktemp -d)
trap 'rm -rf "$dll"' EXIT
unzip -q "$zip" "$top/lib/quorvel_sqlite_ext.dll" -d "$dll" &&
  /usr/bin/python3 "$(dirname "$0")/../check_dll_version.py" "$dll/$top/lib/quorvel_sqlite_ext.dll" \
    "$(cd "$(dirname "$0")/../.." && pwd)" || { echo "FAILED: the version resource of $zip's DLL" >&2; fail=1; }
if [ $fail -eq 0 ]; then echo "1 passed, 0 failed"; else echo "0 passed, 1 failed"; fi
exit $fail
