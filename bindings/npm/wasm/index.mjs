// quorvel-sqlite-ext/wasm: the extension for SQLite's own WebAssembly build
// (@sqlite.org/sqlite-wasm), in Node and in browsers.
//
//   import sqlite3InitModule from "@sqlite.org/sqlite-wasm";
//   import { loadWasm } from "quorvel-sqlite-ext/wasm";
//
//   const sqlite3 = await sqlite3InitModule();
//   await loadWasm(sqlite3);              // every connection opened from now on
//   const db = new sqlite3.oo1.DB(":memory:");
//
// quorvel_sqlite_ext_simd128.wasm, beside this file, is a position-
// independent side module: the extension's code, with SQLite's routines as
// imports, its compare built with SIMD128 blocks; where the engine has no
// SIMD128 (WebAssembly.validate() says so), quorvel_sqlite_ext.wasm, the same
// with the portable compare, is loaded instead. It is
// instantiated inside the running SQLite instance: its data in SQLite's
// memory (allocated with SQLite's own allocator), its callbacks in SQLite's
// function table, its imports SQLite's exports, so SQLite calls the
// collation and the functions directly, wasm to wasm, with no JavaScript
// in between. Then its entry point is registered with
// sqlite3_auto_extension(), and called on the connection given, if any.

import { TESTED_RELEASES } from "./releases.mjs";

// Each URL written out, so that bundlers see both files.
const SIMD128_URL = new URL("./quorvel_sqlite_ext_simd128.wasm", import.meta.url);
const PORTABLE_URL = new URL("./quorvel_sqlite_ext.wasm", import.meta.url);
// A module whose one function is (i32.const 0; i8x16.splat): valid only
// where the engine has SIMD128.
const SIMD128_PROBE = new Uint8Array([
  0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00,  // "\0asm", version 1
  0x01, 0x05, 0x01, 0x60, 0x00, 0x01, 0x7b,        // type: () -> v128
  0x03, 0x02, 0x01, 0x00,                          // one function of that type
  0x0a, 0x08, 0x01, 0x06, 0x00, 0x41, 0x00, 0xfd, 0x0f, 0x0b,  // its body
]);
const ENTRY_POINT = "sqlite3_quorvelsqliteext_init";
// The shadow stack the module's code keeps its locals on: SQLite exports
// none of its own (its stack pointer is an internal global).
const STACK_SIZE = 64 * 1024;
const STACK_ALIGN = 16;

// One load per SQLite instance, whose exports object identifies it: the
// promise of the entry point, as SQLite's exports call it.
const loads = new WeakMap();

const SQLITE3_EXPECTED =
  "loadWasm(sqlite3[, db]) takes the object that sqlite3InitModule() of @sqlite.org/sqlite-wasm resolves to";
// The oldest release taken is the oldest tested (releases.mjs, written when
// the package is built): the first whose package has an entry point for
// Node. An older instance is refused by its SQLite version (sqlite3.version),
// the one thing of the release that the instance tells; the package's peer
// dependency names the tested releases to npm.
const OLDEST_RELEASE = TESTED_RELEASES[0];
const OLDEST_SQLITE = sqliteOfRelease(OLDEST_RELEASE);
const RELEASES_TAKEN = `@sqlite.org/sqlite-wasm ${OLDEST_RELEASE} or later (SQLite ${OLDEST_SQLITE.text} ` +
  `or later; tested up to ${TESTED_RELEASES[TESTED_RELEASES.length - 1]})`;
const DB_EXPECTED = "loadWasm(sqlite3, db): db is a sqlite3.oo1.DB (open) or a sqlite3* pointer (a positive integer)";

// The SQLite version of a release "X.Y.Z-buildN": its text and its number
// as sqlite3.version.libVersionNumber gives it (X * 1000000 + Y * 1000 + Z).
function sqliteOfRelease(release) {
  const [major, minor, patch] = release.split("-")[0].split(".").map(Number);
  return { number: major * 1000000 + minor * 1000 + patch, text: `${major}.${minor}.${patch}` };
}

/**
 * Loads the extension into the SQLite instance `sqlite3` once, registers
 * it as an auto extension (every connection opened afterwards has
 * DIRTRAVERSE, server_path_ns() and server_path_rel()) and, given `db`,
 * registers the three on that connection too.
 */
export async function loadWasm(sqlite3, db) {
  const { exports, memory } = sqliteInstance(sqlite3);
  const pointer = db === undefined || db === null ? 0 : connectionPointer(sqlite3, db);
  let load = loads.get(exports);
  if (load === undefined) {
    load = instantiate(exports, memory);
    loads.set(exports, load);
    load.catch(() => loads.delete(exports));  // a failed load may be tried again
  }
  const entry = await load;
  if (pointer !== 0) entry(pointer, 0, 0);
}

function sqliteInstance(sqlite3) {
  const found = sqlite3 !== null && typeof sqlite3 === "object" ? sqlite3.version : undefined;
  if (typeof found?.libVersionNumber === "number" && found.libVersionNumber < OLDEST_SQLITE.number) {
    throw new Error(`quorvel-sqlite-ext/wasm takes ${RELEASES_TAKEN}; ` +
      `this instance is SQLite ${found.libVersion ?? found.libVersionNumber}, an older release`);
  }
  const wasm = sqlite3 !== null && typeof sqlite3 === "object" ? sqlite3.wasm : undefined;
  const exports = wasm?.exports;
  const memory = wasm?.memory;
  if (
    !(memory instanceof WebAssembly.Memory) ||
    exports === null || typeof exports !== "object" ||
    !(exports.__indirect_function_table instanceof WebAssembly.Table) ||
    typeof exports.sqlite3_auto_extension !== "function" ||
    typeof exports.emscripten_builtin_memalign !== "function"
  ) {
    throw new TypeError(`${SQLITE3_EXPECTED}; got ${describe(sqlite3)}`);
  }
  return { exports, memory };
}

function connectionPointer(sqlite3, db) {
  if (typeof db === "number") {
    if (Number.isInteger(db) && db > 0 && db < 2 ** 32) return db;
  } else if (typeof sqlite3.oo1?.DB === "function" && db instanceof sqlite3.oo1.DB) {
    if (typeof db.pointer === "number" && db.pointer > 0) return db.pointer;
    throw new TypeError(`${DB_EXPECTED}; got a closed DB`);
  }
  throw new TypeError(`${DB_EXPECTED}; got ${describe(db)}`);
}

function describe(value) {
  if (value === null) return "null";
  if (typeof value === "object") return `an object (${value.constructor?.name ?? "no constructor"})`;
  return `${typeof value} ${String(value)}`;
}

// The module's bytes: read from disk in Node (a file: URL), fetched
// elsewhere (browsers, bundlers' output).
async function moduleBytes() {
  const url = WebAssembly.validate(SIMD128_PROBE) ? SIMD128_URL : PORTABLE_URL;
  if (url.protocol === "file:") {
    // Left alone by bundlers, for which this branch never runs.
    const { readFile } = await import(/* webpackIgnore: true */ /* @vite-ignore */ "node:fs/promises");
    return readFile(url);
  }
  const response = await fetch(url);
  if (!response.ok) throw new Error(`quorvel-sqlite-ext: fetching ${url} answered ${response.status}`);
  return response.arrayBuffer();
}

async function instantiate(exports, memory) {
  const module = await WebAssembly.compile(await moduleBytes());
  const layout = dylinkMemInfo(module);
  const malloc = exports.emscripten_builtin_memalign;

  // The module's data (and zeroed bss) and its stack, in SQLite's memory,
  // never freed: its callbacks live as long as the instance.
  const dataBase = layout.memorySize === 0 ? 0 : malloc(Math.max(layout.memoryAlign, 1), layout.memorySize);
  const stackBase = malloc(STACK_ALIGN, STACK_SIZE);
  if ((layout.memorySize !== 0 && dataBase === 0) || stackBase === 0) {
    throw new Error("quorvel-sqlite-ext: SQLite could not allocate the module's memory");
  }
  new Uint8Array(memory.buffer, dataBase, layout.memorySize).fill(0);

  // Its table slots, at the end of SQLite's table (whose length depends on
  // the release and on what has been installed so far), and one more for
  // the entry point, which sqlite3_auto_extension() takes as a slot.
  const table = exports.__indirect_function_table;
  const tableAlign = Math.max(layout.tableAlign, 1);
  const tableBase = Math.ceil(table.length / tableAlign) * tableAlign;
  table.grow(tableBase - table.length + layout.tableSize + 1);
  const entrySlot = tableBase + layout.tableSize;

  const env = {
    memory,
    __indirect_function_table: table,
    __memory_base: new WebAssembly.Global({ value: "i32", mutable: false }, dataBase),
    __table_base: new WebAssembly.Global({ value: "i32", mutable: false }, tableBase),
    __stack_pointer: new WebAssembly.Global({ value: "i32", mutable: true }, stackBase + STACK_SIZE),
  };
  for (const { module: from, name, kind } of WebAssembly.Module.imports(module)) {
    if (from !== "env") throw new Error(`quorvel-sqlite-ext: unexpected import ${from}.${name}`);
    if (name in env) continue;
    if (kind !== "function" || typeof exports[name] !== "function") {
      throw new Error(`quorvel-sqlite-ext: this SQLite build does not export ${name}`);
    }
    env[name] = exports[name];
  }

  const instance = await WebAssembly.instantiate(module, { env });
  const own = instance.exports;
  own.__wasm_apply_data_relocs?.();
  own.__wasm_call_ctors?.();
  const entry = own[ENTRY_POINT];
  table.set(entrySlot, entry);
  const rc = exports.sqlite3_auto_extension(entrySlot);
  if (rc !== 0) throw new Error(`quorvel-sqlite-ext: sqlite3_auto_extension() returned ${rc}`);
  return entry;
}

// The module's needs from its dylink.0 section: the size and alignment of
// its data, and the number and alignment of its table slots.
function dylinkMemInfo(module) {
  const [section] = WebAssembly.Module.customSections(module, "dylink.0");
  if (section === undefined) throw new Error("quorvel-sqlite-ext: the module has no dylink.0 section");
  const bytes = new Uint8Array(section);
  let at = 0;
  const leb = () => {
    let value = 0;
    let shift = 0;
    for (;;) {
      const byte = bytes[at++];
      value += (byte & 0x7f) * 2 ** shift;
      if (byte < 0x80) return value;
      shift += 7;
    }
  };
  while (at < bytes.length) {
    const type = bytes[at++];
    const size = leb();
    const end = at + size;
    if (type === 1) {  // WASM_DYLINK_MEM_INFO
      const memorySize = leb();
      const memoryAlign = 2 ** leb();
      const tableSize = leb();
      const tableAlign = 2 ** leb();
      return { memorySize, memoryAlign, tableSize, tableAlign };
    }
    if (type === 2 && leb() !== 0) throw new Error("quorvel-sqlite-ext: the module needs other modules");
    at = end;
  }
  return { memorySize: 0, memoryAlign: 1, tableSize: 0, tableAlign: 1 };
}

export default { loadWasm };
