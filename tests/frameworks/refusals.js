// The npm package's load(db) and loadAsync(db) given the objects of the
// Node frameworks that are not a database it can load: each must throw a
// TypeError that names what it takes and where that framework's database
// is, having loaded nothing. Run by check_frameworks.sh with NODE_PATH on
// build/frameworks/node/node_modules.
//
// Prints one line per case and "N passed, N failed"; exits 1 on any failure.
"use strict";
const fs = require("node:fs"), os = require("node:os"), path = require("node:path");
const Database = require("better-sqlite3");
const sqlite3 = require("sqlite3");
const { open } = require("sqlite");
const { load, loadAsync } = require("quorvel-sqlite-ext");

const TAKES = "takes a database that loads an extension with loadExtension(path)";
const file = path.join(fs.mkdtempSync(path.join(os.tmpdir(), "refusals-")), "files.db");
const results = [];

function expectRefusal(name, call, says) {
  try {
    call();
    results.push([name, false, "no error"]);
  } catch (e) {
    const ok = e instanceof TypeError && e.message.includes(TAKES) && e.message.includes(says);
    results.push([name, ok, ok ? "" : `${e.constructor.name}: ${e.message}`]);
  }
}

// True when the better-sqlite3 Database has no DIRTRAVERSE collation.
function collationMissing(db) {
  try {
    db.prepare("SELECT 'a' < 'b' COLLATE DIRTRAVERSE").get();
    return false;
  } catch (e) {
    return /no such collation sequence/.test(e.message);
  }
}

(async () => {
  const knex = require("knex")({ client: "better-sqlite3", connection: { filename: file }, useNullAsDefault: true });
  expectRefusal("knex", () => load(knex), "pool: { afterCreate");
  await knex.destroy();

  const { Kysely, SqliteDialect } = require("kysely");
  const kysely = new Kysely({ dialect: new SqliteDialect({ database: new Database(file) }) });
  expectRefusal("Kysely", () => load(kysely), "SqliteDialect's `database` option");
  await kysely.destroy();

  const { drizzle } = require("drizzle-orm/better-sqlite3");
  const drizzleDb = drizzle({ client: new Database(file) });
  expectRefusal("drizzle-orm", () => load(drizzleDb), "db.$client");
  results.push(["drizzle-orm: nothing loaded into db.$client", collationMissing(drizzleDb.$client), ""]);
  drizzleDb.$client.close();

  const { DataSource } = require("typeorm");
  const dataSource = new DataSource({ type: "better-sqlite3", database: file });
  expectRefusal("TypeORM DataSource", () => load(dataSource), "prepareDatabase: (db) => load(db)");

  const { Sequelize } = require("sequelize");
  const sequelize = new Sequelize({ dialect: "sqlite", storage: file, logging: false });
  expectRefusal("Sequelize", () => load(sequelize), "dialectModule");
  await sequelize.close();

  const { PrismaBetterSqlite3 } = require("@prisma/adapter-better-sqlite3");
  expectRefusal("Prisma adapter factory", () => load(new PrismaBetterSqlite3({ url: "file:" + file })), "Prisma");

  const raw = new sqlite3.Database(file);
  expectRefusal("sqlite3 Database, load()", () => load(raw), "await loadAsync(db)");
  const wrapped = await open({ filename: file, driver: sqlite3.Database });
  expectRefusal("sqlite Database, load()", () => load(wrapped), "await loadAsync(db)");
  const missing = await wrapped.get("SELECT 'a' < 'b' COLLATE DIRTRAVERSE").then(() => false,
    (e) => /no such collation sequence/.test(e.message));
  results.push(["sqlite: nothing loaded by load()", missing, ""]);
  for (const [name, db] of [["sqlite3", raw], ["sqlite", wrapped]]) {
    await loadAsync(db);
    const row = await new Promise((resolve, reject) => (db.getDatabaseInstance ? db.getDatabaseInstance() : db)
      .get("SELECT server_path_ns('5:/x') AS ns", (e, r) => (e ? reject(e) : resolve(r))));
    results.push([`${name}: loadAsync()`, row.ns === 5, JSON.stringify(row)]);
  }
  raw.close();
  await wrapped.close();
  const rejected = await loadAsync(knex).then(() => "resolved", (e) => e instanceof TypeError);
  results.push(["loadAsync(knex) rejects with a TypeError", rejected === true, String(rejected)]);

  let failed = 0;
  for (const [name, ok, detail] of results) {
    console.log((ok ? "ok    " : "FAIL  ") + name + (ok || !detail ? "" : ": " + detail));
    failed += ok ? 0 : 1;
  }
  console.log(`${results.length - failed} passed, ${failed} failed`);
  process.exitCode = failed ? 1 : 0;
})();
