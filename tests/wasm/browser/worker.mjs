// The browser test's database, in a Worker on OPFS (the opfs-sahpool VFS):
//   write  the frozen list, shuffled, into files.db with a DIRTRAVERSE index
//   read   files.db opened again (after the page was reloaded) before the
//          module is loaded, then with the module loaded for that connection
// The page's server maps /sqlite-wasm/ to the newest @sqlite.org/sqlite-wasm
// and /quorvel-sqlite-ext/ to the npm package, both installed in the
// scratch project.
import sqlite3InitModule from "/sqlite-wasm/index.mjs";
import { loadWasm } from "/quorvel-sqlite-ext/wasm/index.mjs";

const FILE = "/files.db";

async function frozenOrder() {
  const text = await (await fetch("/fixtures/frozen_order.txt")).text();
  return text.split("\n").map((line) => line.trim()).filter((line) => line !== "" && !line.startsWith("#"))
    .map((line) => Uint8Array.from(line.slice(1).match(/../g) ?? [], (byte) => parseInt(byte, 16)));
}

const answer = (db, sql) => {
  try {
    return db.selectValues(sql);
  } catch (e) {
    return String(e.message);
  }
};

async function write(sqlite3, pool) {
  await loadWasm(sqlite3);
  const values = await frozenOrder();
  const shuffled = values.map((_, i) => i).sort((a, b) => ((a * 7919) % 2011) - ((b * 7919) % 2011) || a - b);
  const db = new pool.OpfsSAHPoolDb(FILE);
  try {
    db.exec("DROP TABLE IF EXISTS files; CREATE TABLE files(id INTEGER PRIMARY KEY, path TEXT)");
    db.exec("CREATE UNIQUE INDEX files_path ON files(path COLLATE DIRTRAVERSE)");
    db.transaction(() => {
      const insert = db.prepare("INSERT INTO files(path) VALUES (CAST(? AS TEXT))");
      try {
        for (const i of shuffled) insert.bind([values[i]]).stepReset();
      } finally {
        insert.finalize();
      }
    });
    return { rows: db.selectValue("SELECT count(*) FROM files") };
  } finally {
    db.close();
  }
}

async function read(sqlite3, pool) {
  const WALK = "SELECT lower(hex(path)) FROM files INDEXED BY files_path ORDER BY path COLLATE DIRTRAVERSE";
  const db = new pool.OpfsSAHPoolDb(FILE);
  try {
    const before = answer(db, WALK);
    await loadWasm(sqlite3, db);
    return {
      before: typeof before === "string" ? before : "the index was read without the collation",
      order: answer(db, WALK).map((hex) => "x" + hex),
      integrity: answer(db, "PRAGMA integrity_check"),
      files: pool.getFileNames(),
    };
  } finally {
    db.close();
  }
}

onmessage = async ({ data: { step } }) => {
  try {
    const sqlite3 = await sqlite3InitModule({ print: () => {}, printErr: () => {} });
    const pool = await sqlite3.installOpfsSAHPoolVfs({ name: "quorvel-test" });
    const result = step === "write" ? await write(sqlite3, pool) : await read(sqlite3, pool);
    postMessage({ version: sqlite3.version.libVersion, ...result });
  } catch (e) {
    postMessage({ error: `${e?.name}: ${e?.message}` });
  }
};
