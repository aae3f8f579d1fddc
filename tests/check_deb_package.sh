#!/usr/bin/env bash
# check_deb_package.sh PACKAGE.deb
#
# Unpacks the .deb into a scratch root (dpkg -x, no installation) and loads
# the module from there into the sqlite3 shell; checks the files it ships.
set -euo pipefail
deb=$1
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg -x "$deb" "$root"
fail=0
for f in usr/lib/quorvel_sqlite_ext.so usr/lib/libquorvel_sqlite_ext.a usr/include/quorvel_sqlite_ext.h \
         usr/share/doc/quorvel_sqlite_ext/LICENSE usr/share/doc/quorvel_sqlite_ext/USAGE.txt \
         usr/share/doc/quorvel_sqlite_ext/README.md; do
  [ -f "$root/$f" ] || { echo "FAILED: $deb has no $f" >&2; fail=1; }
done
got=$(sqlite3 :memory: -cmd ".load $root/usr/lib/quorvel_sqlite_ext" \
  "WITH t(p) AS (VALUES ('/a/x'), ('/b'), ('/a')) SELECT group_concat(p, ' ') FROM (SELECT p FROM t ORDER BY p COLLATE DIRTRAVERSE);
   SELECT server_path_ns('12:/a') || ' ' || server_path_rel('12:/a');")
expected=$'/a /b /a/x\n12 /a'
if [ "$got" != "$expected" ]; then
  echo "FAILED: the module from $deb printed: $got" >&2
  fail=1
fi
dpkg-deb -f "$deb" Package Version Architecture
if [ $fail -eq 0 ]; then echo "1 passed, 0 failed"; else echo "0 passed, 1 failed"; fi
exit $fail
