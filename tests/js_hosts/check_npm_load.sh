#!/usr/bin/env bash
# check_npm_load.sh TARBALL
#
# Installs the npm package from TARBALL into a scratch project, as a user
# would (npm install --offline), and has its load(db) load the extension into
# the database of each JavaScript host: better-sqlite3 on the machine's
# Node.js, node:sqlite on Node.js 22, bun:sqlite on Bun, node:sqlite on Deno
# (with --allow-ffi alone), and libSQL's Node binding. Each then builds a
# table with a DIRTRAVERSE index and must print its order, the plan that
# reads the index, both functions and integrity_check's "ok".
# Needs scripts/install-node-client.sh, scripts/fetch-node22.sh linux-x64 and
# scripts/install-npm-hosts.sh.
set -euo pipefail
tarball=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
root=$(cd "$(dirname "$0")/../.." && pwd)
project=$(mktemp -d)
trap 'rm -rf "$project"' EXIT
cd "$project"
echo '{ "name": "scratch", "private": true }' >package.json
npm install --offline --no-audit --no-fund --loglevel=error "$tarball"

# What every host prints once load(db) has loaded the extension.
expected='/a /b /c /a/x /a/y /a/x/1 /b/z
SCAN files USING COVERING INDEX files_by_path
7 /a/b
ok'
# The same statements for every host, on `db` (each host's rows are objects).
cat >body.js <<'JS'
for (const sql of [
  "CREATE TABLE files(path TEXT COLLATE DIRTRAVERSE)",
  "CREATE INDEX files_by_path ON files(path)",
  "INSERT INTO files VALUES ('/b/z'), ('/a/x/1'), ('/a/y'), ('/c'), ('/a/x'), ('/b'), ('/a')",
]) db.exec(sql);
const rows = (sql) => db.prepare(sql).all();
console.log(rows("SELECT path FROM files ORDER BY path").map((r) => r.path).join(" "));
for (const r of rows("EXPLAIN QUERY PLAN SELECT path FROM files ORDER BY path")) console.log(r.detail);
const [f] = rows("SELECT server_path_ns('7:/a/b') AS ns, server_path_rel('7:/a/b') AS rel");
console.log(f.ns + " " + f.rel);
console.log(rows("PRAGMA integrity_check")[0].integrity_check);
JS
# host NAME OPENER...: a script of the opener's lines, then the statements.
host() {
  local file=$1; shift
  { printf '%s\n' "$@"; cat body.js; } >"$file"
}
host better.cjs 'const Database = require("better-sqlite3");' 'const { load } = require("quorvel-sqlite-ext");' \
  'const db = new Database(":memory:");' 'load(db);'
host nodesqlite.mjs 'import { DatabaseSync } from "node:sqlite";' 'import { load } from "quorvel-sqlite-ext";' \
  'const db = new DatabaseSync(":memory:", { allowExtension: true });' 'load(db);'
host bun.mjs 'import { Database } from "bun:sqlite";' 'import { load } from "quorvel-sqlite-ext";' \
  'const db = new Database(":memory:");' 'load(db);'
host libsql.cjs 'const Database = require("libsql");' 'const { load } = require("quorvel-sqlite-ext");' \
  'const db = new Database(":memory:");' 'load(db);'

passed=0 failed=0
check() {
  local name=$1; shift
  local got
  got=$("$@" 2>"$project/stderr.txt") || true
  if [ "$got" = "$expected" ]; then
    echo "ok    $name"
    passed=$((passed + 1))
  else
    echo "FAIL  $name printed:"
    printf '%s\n' "$got"
    cat "$project/stderr.txt"
    failed=$((failed + 1))
  fi
}
check "better-sqlite3, Node.js $(node --version)" env NODE_PATH="$root/build/node/node_modules" node better.cjs
check "node:sqlite, Node.js 22" env NODE_NO_WARNINGS=1 "$root/build/third_party/node22/linux-x64/node" nodesqlite.mjs
check "bun:sqlite, Bun $("$root/build/third_party/bun/bun" --version)" "$root/build/third_party/bun/bun" bun.mjs
check "node:sqlite, Deno, --allow-ffi" env DENO_DIR="$project/deno" DENO_NO_UPDATE_CHECK=1 NO_COLOR=1 \
  "$root/build/third_party/deno/deno" run --allow-ffi nodesqlite.mjs
check "libsql, Node.js $(node --version)" env NODE_PATH="$root/build/libsql/node_modules" node libsql.cjs
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
