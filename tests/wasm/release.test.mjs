// Which releases of @sqlite.org/sqlite-wasm the package takes: loadWasm()
// refuses an instance older than the oldest supported, naming the SQLite it
// found and the releases it takes; and the package's optional peer
// dependency lets npm install it beside each pinned release and refuses it
// beside an older one (the registry's `latest` tag, 3.41.2, among them).
import assert from "node:assert/strict";
import { execFileSync, spawnSync } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { describe, it } from "node:test";

import { loader, newest, project, releases, sqliteInstance } from "./support.mjs";

const { loadWasm } = await loader();
const oldest = releases[0];

describe("the releases of @sqlite.org/sqlite-wasm it takes", () => {
  it("loadWasm refuses an older SQLite, naming it and the releases it takes, and loads nothing", async () => {
    const sqlite3 = await sqliteInstance(newest);
    const table = () => sqlite3.wasm.exports.__indirect_function_table.length;
    const before = table();
    for (const [libVersion, libVersionNumber] of [["3.41.2", 3041002], ["3.49.0", 3049000]]) {
      const older = Object.create(sqlite3, { version: { value: { ...sqlite3.version, libVersion, libVersionNumber } } });
      await assert.rejects(loadWasm(older), (e) => {
        assert.ok(e.message.includes(`this instance is SQLite ${libVersion}`), e.message);
        assert.ok(e.message.includes(`@sqlite.org/sqlite-wasm ${oldest} or later`), e.message);
        assert.ok(e.message.includes(`tested up to ${newest}`), e.message);
        return true;
      });
    }
    assert.equal(table(), before, "a refused instance was loaded into");
    // The oldest SQLite taken, as the oldest pinned release reports it, loads.
    const oldestInstance = await sqliteInstance(oldest);
    await loadWasm(oldestInstance);
    const db = new oldestInstance.oo1.DB(":memory:");
    assert.equal(db.selectValue("SELECT server_path_rel('1:/a')"), "/a");
    db.close();
  });

  it("npm installs the package beside each pinned release and refuses it beside an older one", () => {
    const tarball = process.env.QUORVEL_WASM_TARBALL;
    assert.ok(tarball, "QUORVEL_WASM_TARBALL is not set: run tests/wasm/run.sh");
    const manifest = JSON.parse(readFileSync(join(project, "node_modules", "quorvel-sqlite-ext", "package.json"), "utf8"));
    assert.deepEqual(manifest.peerDependenciesMeta, { "@sqlite.org/sqlite-wasm": { optional: true } });
    const range = manifest.peerDependencies["@sqlite.org/sqlite-wasm"];
    const work = mkdtempSync(join(tmpdir(), "peer-"));
    try {
      // A stand-in of each release: its package.json alone, packed as npm packs.
      const standIn = (version) => {
        const dir = join(work, "src", version, "package");
        mkdirSync(dir, { recursive: true });
        writeFileSync(join(dir, "package.json"), JSON.stringify({ name: "@sqlite.org/sqlite-wasm", version }));
        const file = join(work, `sqlite-wasm-${version}.tgz`);
        execFileSync("tar", ["-czf", file, "-C", join(work, "src", version), "package"]);
        return file;
      };
      const install = (version) => {
        const app = join(work, "app-" + version);
        mkdirSync(app);
        writeFileSync(join(app, "package.json"), '{ "name": "app", "private": true }');
        return spawnSync("npm", ["install", "--offline", "--no-audit", "--no-fund", "--loglevel=error", tarball, standIn(version)],
                         { cwd: app, encoding: "utf8" });
      };
      for (const version of [...releases, "3.53.4-build2"]) {
        const result = install(version);
        assert.equal(result.status, 0, `beside ${version} (${range}): ${result.stderr}`);
      }
      for (const version of ["3.41.2", "3.49.1-build2", "3.48.0-build4"]) {
        const result = install(version);
        assert.notEqual(result.status, 0, `installed beside ${version}`);
        assert.match(result.stderr, /ERESOLVE/, `beside ${version}`);
        assert.ok(result.stderr.includes(`peerOptional @sqlite.org/sqlite-wasm@"${range}"`), result.stderr);
      }
    } finally {
      rmSync(work, { recursive: true, force: true });
    }
  });
});
