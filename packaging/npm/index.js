"use strict";
// quorvel-sqlite-ext: the prebuilt SQLite extension module for this platform.
//
//   const { load, getLoadablePath } = require("quorvel-sqlite-ext");
//   load(db);  // db: a better-sqlite3 Database, a node:sqlite DatabaseSync
//              // opened with { allowExtension: true } (Node.js, Deno), a
//              // bun:sqlite Database, or a libsql Database
//
// The package holds one module per platform under prebuilds/PLATFORM-ARCH/
// and runs nothing when installed.
const fs = require("node:fs");
const path = require("node:path");

// A Linux module needs nothing from the C library but memchr and strchr, and
// names no symbol version musl's loader would refuse: the same file serves
// glibc and musl (Alpine) systems.
const builds = {
  "linux-x64": "quorvel_sqlite_ext.so",
  "linux-arm64": "quorvel_sqlite_ext.so",
  "win32-x64": "quorvel_sqlite_ext.dll",
  "win32-ia32": "quorvel_sqlite_ext.dll",
};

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

// Loads the extension into a connection that has loadExtension(path).
function load(db) {
  db.loadExtension(getLoadablePath());
}

module.exports = { getLoadablePath, load };
