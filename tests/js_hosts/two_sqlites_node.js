// A real runtime with two SQLite libraries in one process: Node.js with
// better-sqlite3 (its own SQLite, built into its native module) and libSQL's
// Node binding (libSQL's own). The module is loaded into a connection of
// each, in the order given ("better-first" or "libsql-first"); the two then
// run the same statements interleaved, large results among them, and each
// must answer as the module promises.
//
// Usage: node two_sqlites_node.js MODULE better-first|libsql-first
// with NODE_PATH holding better-sqlite3 and libsql.
"use strict";
const Better = require("better-sqlite3");
const Libsql = require("libsql");

const [modulePath, order] = process.argv.slice(2);
const dbs = { "better-sqlite3": new Better(":memory:"), libsql: new Libsql(":memory:") };
const names = order === "libsql-first" ? ["libsql", "better-sqlite3"] : ["better-sqlite3", "libsql"];
for (const name of names) dbs[name].loadExtension(modulePath);

const cases = [
  ["SELECT server_path_ns('7:/a') || server_path_rel('7:/a') AS v", "7/a"],
  ["CREATE TABLE f(p TEXT COLLATE DIRTRAVERSE PRIMARY KEY)", undefined],
  ["INSERT INTO f VALUES ('/b/z'), ('/a/x/1'), ('/a/y'), ('/c'), ('/a/x'), ('/b'), ('/a')", undefined],
  ["SELECT group_concat(p, ' ') AS v FROM (SELECT p FROM f ORDER BY p)", "/a /b /c /a/x /a/y /a/x/1 /b/z"],
  ["SELECT length(server_path_rel('1:' || hex(zeroblob(2000000)))) AS v", 4000000],
  ["SELECT quote(server_path_ns('x')) || quote(server_path_rel(5)) AS v", "NULLNULL"],
  ["PRAGMA integrity_check", "ok"],
];
let failed = 0;
for (let round = 0; round < 3; ++round) {
  for (const [sql, expected] of cases) {
    if (round > 0 && expected === undefined) continue; // the table once
    for (const name of names) {
      const db = dbs[name];
      let got;
      if (expected === undefined) {
        db.exec(sql);
        continue;
      }
      const row = db.prepare(sql).get();
      got = row.v !== undefined ? row.v : row.integrity_check;
      if (got !== expected) {
        console.log(`FAILED ${name}: ${sql}: ${String(got).slice(0, 80)}, expected ${expected}`);
        ++failed;
      }
    }
  }
}
console.log(failed === 0 ? `ok: ${names.join(" then ")}` : `${failed} failed: ${names.join(" then ")}`);
process.exit(failed === 0 ? 0 : 1);
