// Each side module (SIMD128, and portable as on an engine without SIMD128)
// in each pinned release of @sqlite.org/sqlite-wasm, loaded by
// quorvel-sqlite-ext/wasm, against the model (run under Node's WASI):
// the test sets sorted and indexed in the model's order, the model's answer
// for every pair, the server path cases; and the frozen fixtures: the
// committed order, and the database whose DIRTRAVERSE index the native
// module wrote.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { before, describe, it } from "node:test";

import { column, frozenOrder, loadBuild, modelCases, releases, root, sqliteInstance, toHex } from "./support.mjs";

const cases = await modelCases();

// A table t(id, p) of the values (p TEXT COLLATE DIRTRAVERSE, bound as
// blobs and cast, so that NUL bytes stay in the value).
function fill(db, values) {
  db.exec("CREATE TABLE t(id INTEGER PRIMARY KEY, p TEXT COLLATE DIRTRAVERSE)");
  db.transaction(() => {
    const insert = db.prepare("INSERT INTO t VALUES (?1, CAST(?2 AS TEXT))");
    try {
      values.forEach((value, id) => insert.bind([id, value]).stepReset());
    } finally {
      insert.finalize();
    }
  });
}

for (const release of releases) for (const build of ["simd128", "portable"]) {
  describe(`@sqlite.org/sqlite-wasm ${release}, the ${build} module`, () => {
    let sqlite3;
    before(async () => {
      sqlite3 = await sqliteInstance(release);
      await loadBuild(sqlite3, build);
    });

    for (const set of cases.sets) {
      it(`sorts, indexes and compares the ${set.name} set (${set.count} values) as the model does`, () => {
        assert.equal(set.values.length, set.count);
        const db = new sqlite3.oo1.DB(":memory:");
        try {
          fill(db, set.values);
          assert.deepEqual(column(db, "SELECT id FROM t ORDER BY p, id"), set.sorted, "ORDER BY");
          db.exec("CREATE INDEX t_p ON t(p)");
          assert.deepEqual(column(db, "SELECT id FROM t INDEXED BY t_p ORDER BY p"), set.sorted, "the index");
          assert.equal(db.selectValue("PRAGMA integrity_check"), "ok");

          db.exec("CREATE TABLE pairs(i INTEGER, j INTEGER, sign INTEGER)");
          db.transaction(() => {
            const insert = db.prepare("INSERT INTO pairs VALUES (?, ?, ?)");
            try {
              for (const pair of set.pairs) insert.bind(pair).stepReset();
            } finally {
              insert.finalize();
            }
          });
          const wrong = db.selectArrays(
            `SELECT hex(a.p), hex(b.p), sign,
                    CASE WHEN a.p = b.p THEN 0 WHEN a.p < b.p THEN -1 ELSE 1 END AS got
             FROM pairs JOIN t AS a ON a.id = i JOIN t AS b ON b.id = j
             WHERE got IS NOT sign LIMIT 5`);
          assert.deepEqual(wrong, [], "pairs whose answer is not the model's: [a, b, model, module]");
          assert.equal(db.selectValue("SELECT count(*) FROM pairs"), set.pairs.length);
        } finally {
          db.close();
        }
      });
    }

    it("answers the server path cases", () => {
      const db = new sqlite3.oo1.DB(":memory:");
      try {
        const got = cases.functions.map(({ text }) => {
          const [ns, rel] = db.selectArray(
            "SELECT server_path_ns(CAST(?1 AS TEXT)), CAST(server_path_rel(CAST(?1 AS TEXT)) AS BLOB)", [text]);
          return { text: toHex(text), ns: ns === null ? null : String(ns), rel: rel === null ? null : toHex(rel) };
        });
        const expected = cases.functions.map(({ text, ns, rel }) => ({
          text: toHex(text), ns, rel: rel === null ? null : toHex(rel),
        }));
        assert.ok(expected.length > 30);
        assert.deepEqual(got, expected);
      } finally {
        db.close();
      }
    });

    it("sorts and indexes the frozen list in its committed order", () => {
      const frozen = frozenOrder();
      assert.ok(frozen.length > 2000);
      // A fixed shuffle, so that neither the sorter nor the index gets the
      // values in order.
      const order = frozen.map((_, i) => i).sort((a, b) => ((a * 7919) % 2011) - ((b * 7919) % 2011) || a - b);
      const db = new sqlite3.oo1.DB(":memory:");
      try {
        fill(db, order.map((i) => frozen[i]));
        const expected = frozen.map(toHex);
        const walk = (sql) => column(db, sql).map((hex) => "x" + hex.toLowerCase());
        assert.deepEqual(walk("SELECT hex(p) FROM t ORDER BY p"), expected, "ORDER BY");
        db.exec("CREATE UNIQUE INDEX t_p ON t(p)");
        assert.deepEqual(walk("SELECT hex(p) FROM t INDEXED BY t_p ORDER BY p"), expected, "the index");
        assert.equal(db.selectValue("PRAGMA integrity_check"), "ok");
      } finally {
        db.close();
      }
    });

    it("reads the index the native module wrote (frozen_index.db) intact, in its order", () => {
      const bytes = new Uint8Array(readFileSync(join(root, "tests", "fixtures", "frozen_index.db")));
      const db = new sqlite3.oo1.DB(":memory:");
      try {
        const { capi, wasm } = sqlite3;
        const pointer = wasm.allocFromTypedArray(bytes);
        const rc = capi.sqlite3_deserialize(db.pointer, "main", pointer, bytes.length, bytes.length,
          capi.SQLITE_DESERIALIZE_FREEONCLOSE | capi.SQLITE_DESERIALIZE_READONLY);
        assert.equal(rc, 0, "sqlite3_deserialize");
        assert.equal(db.selectValue("PRAGMA integrity_check"), "ok");
        const checks = readFileSync(join(root, "tests", "fixtures", "frozen_index_check.sql"), "utf8")
          .split(/;\s*\n/).map((sql) => sql.replace(/^--.*$/gm, "").trim()).filter((sql) => sql !== "");
        assert.ok(checks.length >= 5);
        for (const sql of checks) {
          const [label, result] = db.selectArray(sql);
          assert.equal(result, 1, label);
        }
      } finally {
        db.close();
      }
    });
  });
}
