#!/usr/bin/env bash
# check_npm_package.sh TARBALL
#
# Installs the npm package from its tarball into a scratch project, as a user
# would (npm install --offline, no registry), and loads the extension through
# it: with better-sqlite3 12.11.1 on the machine's Node.js 20 (CommonJS and
# ESM), with node:sqlite on Node.js 22 (CommonJS and ESM), and under Wine
# with the Windows Node.js 22 of each Windows platform, each loading the
# package's own DLL (arm64: the arm64 suite's C SQL runner under arm64 Wine,
# below), and the Linux modules of other processors in their builds' SQL
# runners under qemu-user. Also: no install scripts, the module getLoadablePath()
# gives on each platform of packaging/platforms.tsv (the Linux ones on musl
# too), the Error on a platform without a build, the WebAssembly subpath,
# and the TypeScript declarations.
set -euo pipefail
tarball=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
root=$(cd "$(dirname "$0")/../.." && pwd)
node22=$root/build/third_party/node22
project=$(mktemp -d)
trap 'rm -rf "$project"' EXIT
# Each check says "ok    NAME" or "FAIL  NAME: what it got", and counts; the
# end names the checks that failed.
passed=0 failures=()
ok() { echo "ok    $*"; passed=$((passed + 1)); }
failed() { echo "FAIL  $*"; failures+=("$*"); }

cd "$project"
echo '{ "name": "scratch", "private": true }' >package.json
npm install --offline --no-audit --no-fund --loglevel=error "$tarball"
if hooks=$(node -e '
  const p = require("quorvel-sqlite-ext/package.json");
  const hooks = Object.keys(p.scripts || {}).filter((s) => /install|prepare/.test(s));
  console.log(hooks.join(" "));
  process.exit(hooks.length ? 1 : 0);
' 2>&1); then ok "no install scripts"; else failed "no install scripts: the package has $hooks"; fi

# What every client must print after loading the extension.
expected='/a /b /a/x|12|/a'
query="WITH t(p) AS (VALUES ('/a/x'), ('/b'), ('/a')) SELECT (SELECT group_concat(p, ' ') FROM (SELECT p FROM t ORDER BY p COLLATE DIRTRAVERSE)) || '|' || server_path_ns('12:/a') || '|' || server_path_rel('12:/a') AS r"
export QUERY=$query

# check NAME COMMAND...: the command must print exactly $expected.
check() {
  local name=$1; shift
  local got
  got=$("$@" 2>"$project/stderr.txt") || true
  got=${got//$'\r'/}
  if [ "$got" = "$expected" ]; then
    ok "$name"
  else
    failed "$name printed: ${got:-nothing}"
    sed 's/^/      /' "$project/stderr.txt"
  fi
}

cat >better.cjs <<'JS'
const Database = require("better-sqlite3");
const { load } = require("quorvel-sqlite-ext");
const db = new Database(":memory:");
load(db);
console.log(db.prepare(process.env.QUERY).get().r);
JS
cat >better.mjs <<'JS'
import { createRequire } from "node:module";
import { load, getLoadablePath } from "quorvel-sqlite-ext";
const Database = createRequire(import.meta.url)("better-sqlite3");
const db = new Database(":memory:");
if (!getLoadablePath().endsWith("quorvel_sqlite_ext.so")) throw new Error(getLoadablePath());
load(db);
console.log(db.prepare(process.env.QUERY).get().r);
JS
cat >nodesqlite.cjs <<'JS'
const { DatabaseSync } = require("node:sqlite");
const { load } = require("quorvel-sqlite-ext");
const db = new DatabaseSync(":memory:", { allowExtension: true });
load(db);
console.log(db.prepare(process.env.QUERY).get().r);
JS
cat >nodesqlite.mjs <<'JS'
import { DatabaseSync } from "node:sqlite";
import loader from "quorvel-sqlite-ext";
const db = new DatabaseSync(":memory:", { allowExtension: true });
loader.load(db);
console.log(db.prepare(process.env.QUERY).get().r);
JS

# better-sqlite3 is the one built for this machine's Node.js by
# scripts/install-node-client.sh.
check "Node.js $(node --version), better-sqlite3, CommonJS" env NODE_PATH="$root/build/node/node_modules" node better.cjs
check "Node.js $(node --version), better-sqlite3, ESM" env NODE_PATH="$root/build/node/node_modules" node better.mjs
check "Node.js 22, node:sqlite, CommonJS" "$node22/linux-x64/node" nodesqlite.cjs
check "Node.js 22, node:sqlite, ESM" "$node22/linux-x64/node" nodesqlite.mjs

# Windows: Node.js 22 for each Windows platform of packaging/platforms.tsv
# under Wine loads the package's own DLL, and picks it by its own
# architecture. Its standard output goes to a file (a pipe loses it under
# Wine).
cat >windows.cjs <<'JS'
const { DatabaseSync } = require("node:sqlite");
const { load, getLoadablePath } = require("quorvel-sqlite-ext");
const db = new DatabaseSync(":memory:", { allowExtension: true });
load(db);
console.log(db.prepare(process.env.QUERY).get().r);
console.log(getLoadablePath());
JS
rows=$("$root/packaging/platforms.sh" build npm module)
windows=$(grep -P '^[^\t]*\twin32-' <<<"$rows" || true)
while IFS=$'\t' read -r build npm module; do
  [ -n "$npm" ] || continue
  arch=${npm#win32-}
  if [ "$arch" = arm64 ]; then
    # Node.js 22 for arm64 does not start under Debian's arm64 Wine 8.0 in
    # qemu-user (node --version spins past a minute): the package's own DLL
    # is loaded instead by the SQL runner of the arm64 suite
    # (tests/windows_arm64) under that Wine, and must give the same answer.
    runner=$root/build/$build/tests/windows_arm64/quorvel_sql_runner.exe
    dll=$project/node_modules/quorvel-sqlite-ext/prebuilds/$npm/$module
    echo "SELECT 'the npm package''s $npm DLL', ($query) = '$expected';" >"$project/arm64.sql"
    if [ -f "$runner" ] && "$root/scripts/install-wine-arm64.sh" >/dev/null &&
       "$root/scripts/wine-arm64-run.sh" "$runner" "$dll" "$project/arm64.sql" >"$project/arm64.txt" 2>&1; then
      ok "Windows arm64: the package's DLL under arm64 Wine (the SQL runner)"
    else
      failed "Windows arm64: the package's DLL under arm64 Wine: $(tr -d '\r' <"$project/arm64.txt" 2>/dev/null | head -3)"
    fi
    continue
  fi
  node=win-${arch/ia32/x86}  # Node.js's downloads call ia32 x86
  out=$project/$node.txt
  NODE_SKIP_PLATFORM_CHECK=1 "$root/scripts/wine-run.sh" "$node22/$node/node.exe" windows.cjs >"$out" 2>/dev/null || true
  check "Windows $arch Node.js 22 under Wine, node:sqlite" head -1 "$out"
  got=$(sed -n 2p "$out" | tr -d '\r')
  case "$got" in *"\\prebuilds\\$npm\\$module") ok "$arch picks $npm" ;; *) failed "$arch picks $npm: ${got:-nothing}" ;; esac
done <<<"$windows"

# The WebAssembly subpath: both side modules valid, the loader's TypeError
# for what is not a SQLite instance (make test-wasm loads it into SQLite).
cat >wasm.mjs <<'JS'
import { readFileSync } from "node:fs";
import { loadWasm } from "quorvel-sqlite-ext/wasm";
const dir = new URL("./node_modules/quorvel-sqlite-ext/wasm/", import.meta.url);
const valid = ["quorvel_sqlite_ext.wasm", "quorvel_sqlite_ext_simd128.wasm"]
  .map((f) => WebAssembly.validate(readFileSync(new URL(f, dir))));
const refused = await loadWasm({}).then(() => "no error", (e) => e.constructor.name);
console.log(`${valid} ${refused}`);
JS
got=$(node wasm.mjs 2>&1) || true
if [ "$got" = "true,true TypeError" ]; then echo "ok    quorvel-sqlite-ext/wasm"; else failed "quorvel-sqlite-ext/wasm: $got"; fi

# getLoadablePath() on every platform of packaging/platforms.tsv (on
# Linux, as on musl: a Node.js built for it reports no glibc, and the same
# modules serve) gives its module, the very file packaging/stage.sh staged.
got=$(node -e '
  const report = process.report.getReport();
  delete report.header.glibcVersionRuntime;
  process.report.getReport = () => report;
  for (const platform of process.argv.slice(1)) {
    const [os, arch] = platform.split("-");
    Object.defineProperty(process, "platform", { value: os });
    Object.defineProperty(process, "arch", { value: arch });
    try { console.log(require("quorvel-sqlite-ext").getLoadablePath()); } catch (e) { console.log(e.message); }
  }' $(cut -f2 <<<"$rows"))
line=0
while IFS=$'\t' read -r build npm module; do
  line=$((line + 1))
  path=$(sed -n "${line}p" <<<"$got")
  if [ "$path" = "$project/node_modules/quorvel-sqlite-ext/prebuilds/$npm/$module" ] &&
     cmp -s "$path" "$root/build/stage/$build/$module"; then
    ok "$npm$([[ $npm == linux-* ]] && echo " with musl"): its module, build/stage/$build's"
  else
    failed "$npm: its module, build/stage/$build's: $path"
  fi
done <<<"$rows"

# The package's Linux modules of other processors, each loaded by its
# build's SQL runner under qemu-user (armhf's also as a CPU without NEON),
# with the query every client above runs.
echo "SELECT 'the npm package''s module', ($query) = '$expected';" >"$project/foreign.sql"
while IFS=$'\t' read -r build npm module; do
  [[ $npm == linux-* ]] || continue
  triple=$("$root/packaging/platforms.sh" build="$build" triple)
  [ "$triple" != "$(gcc -dumpmachine)" ] || continue
  qemu=qemu-${triple%%-*}
  cpus=("")
  [ "$triple" != arm-linux-gnueabihf ] || cpus=(cortex-a15 "cortex-a15,neon=off")
  for cpu in "${cpus[@]}"; do
    if "$qemu" ${cpu:+-cpu "$cpu"} -L "/usr/$triple" "$root/build/$build/tests/quorvel_sql_runner" \
         "$project/node_modules/quorvel-sqlite-ext/prebuilds/$npm/$module" "$project/foreign.sql" \
         >"$project/foreign.txt" 2>&1; then
      ok "$npm: the package's module in build/$build's SQL runner under $qemu${cpu:+ -cpu $cpu}"
    else
      failed "$npm: the package's module under $qemu${cpu:+ -cpu $cpu}: $(head -3 "$project/foreign.txt")"
    fi
  done
done <<<"$rows"

# A platform without a build: an Error naming platform and architecture.
got=$(node -e '
  Object.defineProperty(process, "platform", { value: "freebsd" });
  Object.defineProperty(process, "arch", { value: "riscv64" });
  try { require("quorvel-sqlite-ext").getLoadablePath(); console.log("no error"); }
  catch (e) { console.log((e instanceof Error) + " " + e.message); }')
case "$got" in "true quorvel-sqlite-ext has no build for freebsd-riscv64 "*) ok "no build: $got" ;;
  *) failed "no build: an Error naming freebsd-riscv64: $got" ;; esac

# What load(db) cannot load: a TypeError naming what it takes (and, for
# a database that loads in the background, loadAsync), nothing loaded; and
# loadAsync(db) on the callback and promise kinds.
got=$(node -e '
  const { load, loadAsync, getLoadablePath } = require("quorvel-sqlite-ext");
  const calls = [];
  // The npm package sqlite3 Database: loadExtension(path, callback), in the background.
  const callbackDb = (error) => ({
    loadExtension(path, callback) { calls.push("callback " + (path === getLoadablePath())); setImmediate(() => callback(error)); },
    serialize() {}, parallelize() {},
  });
  // A promise-based wrapper (the npm package sqlite), not recognised by its other methods.
  const promiseDb = { loadExtension(path) { calls.push("promise"); return Promise.reject(new Error("async")); } };
  for (const [name, db, says] of [
    ["{}", {}, "got a plain object"], ["null", null, "got null"], ["42", 42, "got the number 42"],
    ["a callback database", callbackDb(null), "loadAsync(db)"],
    ["a promise from loadExtension", promiseDb, "returned a promise"],
  ]) {
    try { load(db); console.log(name, "no error"); } catch (e) {
      console.log(name, e instanceof TypeError && e.message.includes(says) &&
        e.message.includes("better-sqlite3 Database") && e.message.includes("node:sqlite DatabaseSync"));
    }
  }
  console.log(calls.join(", "));
  (async () => {
    await loadAsync(callbackDb(null));
    console.log("loadAsync callback resolved");
    await loadAsync(callbackDb(new Error("no such file"))).catch((e) => console.log("loadAsync callback rejected: " + e.message));
    await loadAsync(promiseDb).catch((e) => console.log("loadAsync promise rejected: " + e.message));
    await loadAsync({}).catch((e) => console.log("loadAsync {}", e instanceof TypeError));
    console.log(calls.join(", "));
  })();' 2>&1)
want='{} true
null true
42 true
a callback database true
a promise from loadExtension true
promise
loadAsync callback resolved
loadAsync callback rejected: no such file
loadAsync promise rejected: async
loadAsync {} true
promise, callback true, callback true, promise'
if [ "$got" = "$want" ]; then echo "ok    load(db) refuses what it cannot load; loadAsync(db)"; else
  failed "load(db) refusals and loadAsync(db):"$'\n'"$got"; fi

if [ -x "$root/build/npm-tools/node_modules/.bin/tsc" ]; then
  cat >types.ts <<'TS'
import { getLoadablePath, load, loadAsync, type ExtensionLoadingConnection } from "quorvel-sqlite-ext";
const path: string = getLoadablePath();
const db: ExtensionLoadingConnection = { loadExtension: (p: string, entry?: string) => [p, entry] };
load(db);
// @ts-expect-error: load needs a connection
load();
declare const promised: { loadExtension(path: string): PromiseLike<unknown> };  // the npm package sqlite's
const loaded: Promise<void> = loadAsync(promised);
// @ts-expect-error: a value without loadExtension
loadAsync({ close() {} });
export { path, loaded };
TS
  cat >wasm-types.mts <<'TS'
import { loadWasm, type Sqlite3Instance } from "quorvel-sqlite-ext/wasm";
declare const sqlite3: Sqlite3Instance;
const done: Promise<void> = loadWasm(sqlite3, 8);
// @ts-expect-error: loadWasm needs the SQLite instance
loadWasm();
// @ts-expect-error: db is a connection or a pointer
loadWasm(sqlite3, "main");
export { done };
TS
  if "$root/build/npm-tools/node_modules/.bin/tsc" --noEmit --strict --module nodenext --moduleResolution nodenext \
       --target es2022 wasm-types.mts; then
    echo "ok    TypeScript declarations (quorvel-sqlite-ext/wasm)"
  else
    failed "TypeScript declarations (quorvel-sqlite-ext/wasm)"
  fi
  # The same lines as an ES module (types.mts), which reads index.d.mts.
  cp types.ts types.mts
  for module in commonjs nodenext; do
    files=types.ts
    [ $module = commonjs ] || files="types.ts types.mts"
    if "$root/build/npm-tools/node_modules/.bin/tsc" --noEmit --strict --module "$module" --target es2022 \
         --moduleResolution "$([ $module = commonjs ] && echo node10 || echo nodenext)" $files; then
      ok "TypeScript declarations ($module)"
    else
      failed "TypeScript declarations ($module)"
    fi
  done
else
  failed "TypeScript declarations: no TypeScript compiler in build/npm-tools (scripts/install-node-client.sh typescript installs it)"
fi

if [ ${#failures[@]} -gt 0 ]; then
  echo "failed:"
  printf '  %s\n' "${failures[@]}"
fi
echo "$passed passed, ${#failures[@]} failed"
[ ${#failures[@]} -eq 0 ]
