// The declarations of quorvel-sqlite-ext/wasm against the types that
// @sqlite.org/sqlite-wasm ships: what sqlite3InitModule() resolves to, an
// oo1.DB and its pointer are accepted; no argument, a string db and an
// object that is no SQLite instance are not (TypeScript from
// build/npm-tools, scripts/install-node-client.sh typescript).
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { existsSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { describe, it } from "node:test";

import { newest, project, root } from "./support.mjs";

const TYPES = `import sqlite3InitModule from "@sqlite.org/sqlite-wasm";
import { loadWasm } from "quorvel-sqlite-ext/wasm";

const sqlite3 = await sqlite3InitModule();
await loadWasm(sqlite3);
const db = new sqlite3.oo1.DB(":memory:");
const done: Promise<void> = loadWasm(sqlite3, db);
await loadWasm(sqlite3, db.pointer!);
// @ts-expect-error: loadWasm needs the SQLite instance
loadWasm();
// @ts-expect-error: db is a connection or a pointer
loadWasm(sqlite3, "main");
// @ts-expect-error: not a SQLite instance
loadWasm({});
export { done };
`;

describe(`the TypeScript declarations with @sqlite.org/sqlite-wasm ${newest}'s`, () => {
  it("take its instance, an oo1.DB and a pointer, and refuse the rest", () => {
    const tsc = join(root, "build", "npm-tools", "node_modules", ".bin", "tsc");
    assert.ok(existsSync(tsc), "no TypeScript compiler: scripts/install-node-client.sh typescript");
    const file = join(project, "types.mts");
    writeFileSync(file, TYPES);
    // skipLibCheck: the package's own declarations are not ours to check.
    const run = spawnSync(tsc, ["--noEmit", "--strict", "--module", "nodenext", "--moduleResolution", "nodenext",
                                "--target", "es2022", "--skipLibCheck", file], { cwd: project, encoding: "utf8" });
    assert.equal(run.status, 0, run.stdout + run.stderr);
  });
});
