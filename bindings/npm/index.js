"use strict";
// quorvel-sqlite-ext: the prebuilt SQLite extension module for this platform.
//
//   const { load, loadAsync, getLoadablePath } = require("quorvel-sqlite-ext");
//   load(db);  // db: a better-sqlite3 Database, a node:sqlite DatabaseSync
//              // opened with { allowExtension: true } (Node.js, Deno), a
//              // bun:sqlite Database, or a libsql Database
//   await loadAsync(db);  // also the npm sqlite3 and sqlite packages' Database
//
// The package holds one module per platform under prebuilds/PLATFORM-ARCH/
// and runs nothing when installed.
const fs = require("node:fs");
const path = require("node:path");

// PLATFORM-ARCH: the module's file name, for each platform of the package.
// A Linux module needs nothing from the C library but memchr and strchr, and
// names no symbol version musl's loader would refuse: the same file serves
// glibc and musl (Alpine) systems.
const builds = require("./platforms.js");

// Deno without --allow-read refuses to look: then loadExtension(), which
// --allow-ffi lets read the file, reports a missing one.
function exists(file) {
  try {
    return fs.existsSync(file);
  } catch {
    return true;
  }
}

// The absolute path of the module for this platform, for any client's
// loadExtension(). Throws an Error naming the platform and architecture
// where the package has no build.
function getLoadablePath() {
  const platform = `${process.platform}-${process.arch}`;
  const file = builds[platform];
  if (file === undefined) {
    throw new Error(
      `quorvel-sqlite-ext has no build for ${platform} ` +
        `(platform ${process.platform}, architecture ${process.arch}); ` +
        `it has builds for ${Object.keys(builds).join(", ")} (on Linux with glibc or musl)`,
    );
  }
  const loadable = path.join(__dirname, "prebuilds", platform, file);
  if (!exists(loadable)) {
    throw new Error(`quorvel-sqlite-ext: the ${platform} build is missing from the package: ${loadable}`);
  }
  return loadable;
}

const TAKES =
  "load(db) takes a database that loads an extension with loadExtension(path): " +
  "a better-sqlite3 Database, a node:sqlite DatabaseSync opened with { allowExtension: true } " +
  "(Node.js, Deno), a bun:sqlite Database or a libsql Database; " +
  "loadAsync(db) takes these and the Database of the npm packages sqlite3 and sqlite";

// What a value is, for a message: its class's name, or its type.
function describe(value) {
  if (value === null || value === undefined) return String(value);
  if (typeof value === "string") return `the string ${JSON.stringify(value.slice(0, 40))}`;
  if (typeof value !== "object" && typeof value !== "function") return `the ${typeof value} ${String(value)}`;
  const name = value.constructor && value.constructor.name;
  const what = name && name !== "Object" && name !== "Function" ? name : `plain ${typeof value}`;
  return `${/^[AEIOU]/i.test(what) ? "an" : "a"} ${what}`;
}

const isFunction = (value, name) => value != null && typeof value[name] === "function";

// The npm package sqlite's Database, a promise-based wrapper of the npm
// package sqlite3's, which loads in the background and reports to a
// callback (the wrapper has serialize() and parallelize() too).
const isSqliteWrapper = (db) => isFunction(db, "loadExtension") && isFunction(db, "getDatabaseInstance");
const isNodeSqlite3 = (db) => isFunction(db, "loadExtension") && isFunction(db, "serialize") &&
  isFunction(db, "parallelize") && !isSqliteWrapper(db);

// Where to load the extension instead, for the frameworks that wrap a
// database or a pool of them; undefined for anything else.
function wrapperHint(db) {
  if (db == null) return undefined;
  if (isNodeSqlite3(db) || isSqliteWrapper(db)) {
    return "it loads asynchronously: `await loadAsync(db)`";
  }
  if (typeof db === "function" && db.client && isFunction(db.client, "acquireConnection")) {
    return "this is knex: load every connection of its pool, " +
      "`pool: { afterCreate: (conn, done) => { load(conn); done(null, conn); } }` (client better-sqlite3)";
  }
  if (isFunction(db, "selectFrom") && isFunction(db, "transaction")) {
    return "this is Kysely: load the Database that SqliteDialect's `database` option opens";
  }
  if (db.$client !== undefined) return "pass the database it was made from, `db.$client` (drizzle-orm)";
  if (isFunction(db, "initialize") && db.options && "driver" in db) {
    return "this is a TypeORM DataSource: `prepareDatabase: (db) => load(db)` in its options (type better-sqlite3)";
  }
  if (isFunction(db, "define") && db.connectionManager) {
    return "this is Sequelize: give it a `dialectModule` whose Database loads the extension when it opens";
  }
  if (isFunction(db, "$connect") || (db.provider === "sqlite" && isFunction(db, "connect"))) {
    return "this is Prisma: load the better-sqlite3 Database that the driver adapter opens";
  }
  if (isFunction(db, "execute") && isFunction(db, "batch") && "protocol" in db) {
    return "@libsql/client cannot load an extension: open the database with the libsql package";
  }
  return undefined;
}

function refuse(call, db) {
  const hint = wrapperHint(db);
  return new TypeError(`quorvel-sqlite-ext: ${call} got ${describe(db)}` + (hint ? `; ${hint}` : "") + `. ${TAKES}.`);
}

const isThenable = (value) => value != null && typeof value.then === "function";

// Loads the extension into a database that loads synchronously. Throws a
// TypeError, having loaded nothing, on anything else.
function load(db) {
  if (!isFunction(db, "loadExtension") || isNodeSqlite3(db) || isSqliteWrapper(db)) {
    throw refuse("load(db)", db);
  }
  const result = db.loadExtension(getLoadablePath());
  if (isThenable(result)) {
    // A wrapper that loads in the background: the outcome is its promise's.
    result.then(undefined, () => {});
    throw new TypeError(
      `quorvel-sqlite-ext: load(db) got ${describe(db)}, whose loadExtension() returned a promise: ` +
        "it loads asynchronously, and load() cannot tell whether it did: `await loadAsync(db)`. " + TAKES + ".",
    );
  }
}

// Loads the extension; resolves once it is loaded, rejects with the
// database's error, or with a TypeError on a database it cannot load into.
async function loadAsync(db) {
  if (isNodeSqlite3(db)) {
    const file = getLoadablePath();
    return new Promise((resolve, reject) => {
      db.loadExtension(file, (error) => (error ? reject(error) : resolve()));
    });
  }
  if (isFunction(db, "loadExtension")) {
    await db.loadExtension(getLoadablePath());
    return;
  }
  throw refuse("loadAsync(db)", db);
}

module.exports = { getLoadablePath, load, loadAsync };
