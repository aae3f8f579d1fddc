// quorvel-sqlite-ext/wasm's loadWasm(sqlite3[, db]) on the newest pinned
// release: what it takes and refuses, which connections get the three SQL
// objects, one load per SQLite instance, memory grown after the load, and
// the module's imports and exports.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { describe, it } from "node:test";

import { builds, loader, newest, sqliteInstance } from "./support.mjs";

const { loadWasm } = await loader();
const ORDER = "WITH t(p) AS (VALUES ('/a/x'), ('/b'), ('/a')) SELECT group_concat(p, ' ') FROM (SELECT p FROM t ORDER BY p COLLATE DIRTRAVERSE)";
const FUNCTIONS = "SELECT server_path_ns('12:/a') || ' ' || server_path_rel('12:/a')";

// The three objects on the connection, or the error SQLite gives without them.
function objects(db) {
  const answer = (sql) => {
    try {
      return db.selectValue(sql);
    } catch (e) {
      return e.message.replace(/^SQLITE_\w+: sqlite3 result code \d+: /, "");
    }
  };
  return [answer(ORDER), answer(FUNCTIONS)];
}
const HAS_THEM = ["/a /b /a/x", "12 /a"];

describe(`loadWasm on @sqlite.org/sqlite-wasm ${newest}`, () => {
  it("gives the connections opened afterwards and the one given the three objects, no other", async () => {
    const sqlite3 = await sqliteInstance(newest);
    const opened = () => new sqlite3.oo1.DB(":memory:");
    const [untouched, givenDb, givenPointer] = [opened(), opened(), opened()];
    await loadWasm(sqlite3, givenDb);
    await loadWasm(sqlite3, givenPointer.pointer);
    const later = opened();
    assert.deepEqual(objects(givenDb), HAS_THEM, "the oo1.DB given");
    assert.deepEqual(objects(givenPointer), HAS_THEM, "the pointer given");
    assert.deepEqual(objects(later), HAS_THEM, "a connection opened afterwards");
    assert.deepEqual(objects(untouched), ["no such collation sequence: DIRTRAVERSE", "no such function: server_path_ns"],
                     "a connection opened before and not given");
    for (const db of [untouched, givenDb, givenPointer, later]) db.close();
  });

  it("loads once per SQLite instance, however often and however concurrently it is called", async () => {
    const [first, second] = [await sqliteInstance(newest), await sqliteInstance(newest)];
    const table = (sqlite3) => sqlite3.wasm.exports.__indirect_function_table.length;
    const before = [table(first), table(second)];
    await Promise.all([loadWasm(first), loadWasm(first)]);
    const grown = table(first) - before[0];
    assert.ok(grown >= 1 && grown <= 8, `the table grew by ${grown}`);
    await loadWasm(first);
    assert.equal(table(first), before[0] + grown, "a later call loaded again");
    assert.equal(table(second), before[1], "another instance was touched");
    const other = new second.oo1.DB(":memory:");
    assert.match(objects(other)[0], /no such collation sequence/, "another instance got the objects");
    other.close();
    await loadWasm(second);
    assert.equal(table(second), before[1] + grown);
    const [a, b] = [new first.oo1.DB(":memory:"), new second.oo1.DB(":memory:")];
    assert.deepEqual([objects(a), objects(b)], [HAS_THEM, HAS_THEM]);
    a.close();
    b.close();
  });

  it("keeps working when SQLite's memory grows after the load", async () => {
    const sqlite3 = await sqliteInstance(newest);
    await loadWasm(sqlite3);
    const size = () => sqlite3.wasm.memory.buffer.byteLength;
    const start = size();
    const db = new sqlite3.oo1.DB(":memory:");
    db.exec("CREATE TABLE t(p TEXT COLLATE DIRTRAVERSE PRIMARY KEY)");
    // A 256 MiB block: SQLite's allocator has to grow the memory for it.
    const block = sqlite3.wasm.alloc(256 * 1024 * 1024);
    assert.ok(block !== 0 && size() >= 256 * 1024 * 1024 && size() > start, `memory ${start} -> ${size()}`);
    db.exec("INSERT INTO t VALUES ('/b/z'), ('/a/x/1'), ('/a/y'), ('/c'), ('/a/x'), ('/b'), ('/a')");
    assert.deepEqual(db.selectValues("SELECT p FROM t ORDER BY p"), ["/a", "/b", "/c", "/a/x", "/a/y", "/a/x/1", "/b/z"]);
    assert.equal(db.selectValue("PRAGMA integrity_check"), "ok");
    assert.deepEqual(objects(db), HAS_THEM);
    sqlite3.wasm.dealloc(block);
    db.close();
  });

  it("refuses a wrong argument with a TypeError that says what it takes", async () => {
    const sqlite3 = await sqliteInstance(newest);
    const closed = new sqlite3.oo1.DB(":memory:");
    closed.close();
    const SQLITE3 = /takes the object that sqlite3InitModule\(\) of @sqlite\.org\/sqlite-wasm resolves to/;
    const DB = /db is a sqlite3\.oo1\.DB \(open\) or a sqlite3\* pointer/;
    const wrong = [
      ["no argument", [], SQLITE3],
      ["null", [null], SQLITE3],
      ["a plain object", [{}], SQLITE3],
      ["sqlite3.capi", [sqlite3.capi], SQLITE3],
      ["sqlite3InitModule's promise", [Promise.resolve(sqlite3)], SQLITE3],
      ["a string db", [sqlite3, "main"], DB],
      ["a negative pointer", [sqlite3, -8], DB],
      ["a fractional pointer", [sqlite3, 8.5], DB],
      ["pointer 0", [sqlite3, 0], DB],
      ["a closed DB", [sqlite3, closed], DB],
      ["an object with a pointer", [sqlite3, { pointer: 8 }], DB],
    ];
    for (const [name, args, message] of wrong) {
      await assert.rejects(loadWasm(...args), (e) => e instanceof TypeError && message.test(e.message), name);
    }
    // Refused before anything was loaded; the right arguments then load.
    const db = new sqlite3.oo1.DB(":memory:");
    assert.match(objects(db)[0], /no such collation sequence/);
    await loadWasm(sqlite3, db);
    assert.deepEqual(objects(db), HAS_THEM);
    db.close();
  });

  it("ships modules that import only SQLite's routines and export only the entry point", () => {
    for (const file of Object.values(builds)) {
      checkInterface(new WebAssembly.Module(readFileSync(file)));
    }
  });
});

function checkInterface(module) {
  const imports = WebAssembly.Module.imports(module).map(({ module: from, name, kind }) => `${from}.${name} ${kind}`);
  const linking = ["env.memory memory", "env.__indirect_function_table table", "env.__memory_base global",
                   "env.__table_base global", "env.__stack_pointer global"];
  assert.deepEqual(imports.filter((i) => !/^env\.sqlite3_\w+ function$/.test(i)).sort(), linking.sort());
  assert.ok(imports.includes("env.sqlite3_create_collation function"));
  const exports = WebAssembly.Module.exports(module).map(({ name }) => name).sort();
  assert.deepEqual(exports, ["__wasm_apply_data_relocs", "__wasm_call_ctors", "sqlite3_quorvelsqliteext_init"]);
  assert.equal(WebAssembly.Module.customSections(module, "dylink.0").length, 1);
}
