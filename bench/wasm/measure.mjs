// The measurement of bench/wasm/bench.mjs, the same in Node and in the
// browser: CREATE INDEX on one corpus in SQLite instances of one release,
// one with each side module loaded, with BINARY, DIRTRAVERSE (each module)
// and a collation written in JavaScript from the rules of
// lib/order/dirtraverse.hpp, registered through SQLite's own
// JavaScript binding as an application without the module would. Each
// timing is the median of `runs`, all interleaved. Every DIRTRAVERSE order
// (each module's, the JavaScript one's) must be the same.

// DIRTRAVERSE in JavaScript, from the rules: the first byte skipped, then
// level by level; a value ending at a level sorts before one going deeper;
// names by unsigned bytes, a shared NUL ending the scan, then the lengths.
function jsDirtraverse(heap, a, lenA, b, lenB) {
  if (lenA <= 0 || lenB <= 0) return lenA > 0 ? 1 : lenB > 0 ? -1 : 0;
  let i = a + 1;
  let j = b + 1;
  const endA = a + lenA;
  const endB = b + lenB;
  for (;;) {
    let sa = i;
    while (sa < endA && heap[sa] !== 0x2f) ++sa;
    let sb = j;
    while (sb < endB && heap[sb] !== 0x2f) ++sb;
    const finalA = sa === endA;
    const finalB = sb === endB;
    if (finalA !== finalB) return finalA ? -1 : 1;  // a directory's entries first
    const nA = sa - i;
    const nB = sb - j;
    const common = nA < nB ? nA : nB;
    let names = 0;
    for (let k = 0; k < common; ++k) {
      const x = heap[i + k];
      const y = heap[j + k];
      if (x !== y) {
        names = x < y ? -1 : 1;
        break;
      }
      if (x === 0) break;
    }
    if (names === 0 && nA !== nB) names = nA < nB ? -1 : 1;
    if (finalA || names !== 0) return names;
    i = sa + 1;
    j = sb + 1;
  }
}

function openWith(sqlite3, paths) {
  const { capi, wasm } = sqlite3;
  const db = new sqlite3.oo1.DB(":memory:");
  db.exec("PRAGMA cache_size = -1048576; CREATE TABLE t(p TEXT)");
  db.transaction(() => {
    const insert = db.prepare("INSERT INTO t VALUES (?)");
    try {
      for (const p of paths) insert.bind([p]).stepReset();
    } finally {
      insert.finalize();
    }
  });
  // (_v2: the binding's sqlite3_create_collation() miscounts its arguments
  // in some releases and answers SQLITE_MISUSE.)
  const rc = capi.sqlite3_create_collation_v2(db.pointer, "JSDIRTRAVERSE", capi.SQLITE_UTF8, 0,
    (_, lenA, a, lenB, b) => jsDirtraverse(wasm.heap8u(), a, lenA, b, lenB), 0);
  if (rc !== 0) throw new Error(`sqlite3_create_collation_v2: ${rc}`);
  return db;
}

function createIndexMs(db, collation) {
  const start = performance.now();
  db.exec(`CREATE INDEX i ON t(p COLLATE ${collation})`);
  const ms = performance.now() - start;
  db.exec("DROP INDEX i");
  return ms;
}

const median = (xs) => [...xs].sort((x, y) => x - y)[Math.floor(xs.length / 2)];

// instances: { name: sqlite3 with that module loaded }. Returns the median
// milliseconds of { BINARY, JavaScript, <name> for each module }; BINARY and
// JavaScript in the first instance.
export function measure(instances, paths, runs) {
  const names = Object.keys(instances);
  const dbs = Object.fromEntries(names.map((n) => [n, openWith(instances[n], paths)]));
  try {
    const walk = (db, c) => db.selectValues(`SELECT rowid FROM t ORDER BY p COLLATE ${c}, rowid`).join(",");
    const reference = walk(dbs[names[0]], "JSDIRTRAVERSE");
    for (const n of names) {
      if (walk(dbs[n], "DIRTRAVERSE") !== reference) throw new Error(`the ${n} module's order is not the JavaScript collation's`);
    }
    const first = dbs[names[0]];
    const jobs = [["BINARY", first, "BINARY"], ["JavaScript", first, "JSDIRTRAVERSE"],
                  ...names.map((n) => [n, dbs[n], "DIRTRAVERSE"])];
    const times = Object.fromEntries(jobs.map(([label]) => [label, []]));
    for (let r = 0; r < runs; ++r) {
      for (const [label, db, collation] of jobs) times[label].push(createIndexMs(db, collation));
    }
    return Object.fromEntries(Object.entries(times).map(([label, t]) => [label, median(t)]));
  } finally {
    for (const db of Object.values(dbs)) db.close();
  }
}
