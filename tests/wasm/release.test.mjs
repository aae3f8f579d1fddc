// Which releases of @sqlite.org/sqlite-wasm the package takes: loadWasm()
// refuses an instance older than the oldest supported, naming the SQLite it
// found and the releases it takes; and the package's optional peer
// dependency is the pinned releases: npm installs it beside each of them
// and refuses it beside any other, older (the registry's `latest` tag,
// 3.41.2, among them), between the pins or newer.
import assert from "node:assert/strict";
import { execFile, execFileSync } from "node:child_process";
import { createHash } from "node:crypto";
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { createServer } from "node:http";
import { join } from "node:path";
import { promisify } from "node:util";
import { describe, it } from "node:test";

import { loader, newest, project, releases, root, sqliteInstance } from "./support.mjs";

const { loadWasm } = await loader();
const oldest = releases[0];
const execFileAsync = promisify(execFile);

// A registry on 127.0.0.1 that serves @sqlite.org/sqlite-wasm in the given
// versions, each a package of its package.json alone, packed in WORK:
// { url, close() }.
async function standInRegistry(work, versions, latest) {
  const name = "@sqlite.org/sqlite-wasm";
  const tarballs = new Map();
  for (const version of versions) {
    const dir = join(work, "src", version, "package");
    mkdirSync(dir, { recursive: true });
    writeFileSync(join(dir, "package.json"), JSON.stringify({ name, version }));
    const file = join(work, `sqlite-wasm-${version}.tgz`);
    execFileSync("tar", ["-czf", file, "-C", join(work, "src", version), "package"]);
    tarballs.set(`/tarballs/${version}.tgz`, readFileSync(file));
  }
  const server = createServer();
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const url = `http://127.0.0.1:${server.address().port}/`;
  const packument = { name, "dist-tags": { latest }, versions: {} };
  for (const version of versions) {
    const bytes = tarballs.get(`/tarballs/${version}.tgz`);
    packument.versions[version] = {
      name, version,
      dist: {
        tarball: `${url}tarballs/${version}.tgz`,
        shasum: createHash("sha1").update(bytes).digest("hex"),
        integrity: "sha512-" + createHash("sha512").update(bytes).digest("base64"),
      },
    };
  }
  server.on("request", (request, response) => {
    const path = decodeURIComponent(request.url.split("?")[0]);
    if (path === `/${name}`) {
      response.writeHead(200, { "content-type": "application/json" });
      response.end(JSON.stringify(packument));
    } else if (tarballs.has(path)) {
      response.writeHead(200, { "content-type": "application/octet-stream" });
      response.end(tarballs.get(path));
    } else {
      response.writeHead(404);
      response.end();
    }
  });
  return { url, close: () => new Promise((resolve) => server.close(resolve)) };
}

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

  it("the package's peer range is the pinned releases, as docs/wasm.md says", () => {
    const manifest = JSON.parse(readFileSync(join(project, "node_modules", "quorvel-sqlite-ext", "package.json"), "utf8"));
    const range = releases.join(" || ");
    assert.equal(manifest.peerDependencies["@sqlite.org/sqlite-wasm"], range);
    const page = readFileSync(join(root, "docs", "wasm.md"), "utf8").replace(/\s+/g, " ");
    assert.ok(page.includes("`" + range + "`"), `docs/wasm.md does not give the peer range ${range}`);
    for (const release of releases) assert.ok(page.includes(release), `docs/wasm.md does not name ${release}`);
  });

  it("npm installs the package beside each pinned release and refuses it beside any other", async () => {
    const tarball = process.env.QUORVEL_WASM_TARBALL;
    assert.ok(tarball, "QUORVEL_WASM_TARBALL is not set: run tests/wasm/run.sh");
    const manifest = JSON.parse(readFileSync(join(project, "node_modules", "quorvel-sqlite-ext", "package.json"), "utf8"));
    assert.deepEqual(manifest.peerDependenciesMeta, { "@sqlite.org/sqlite-wasm": { optional: true } });
    const range = manifest.peerDependencies["@sqlite.org/sqlite-wasm"];
    const accepted = releases;
    // Older, a build before the oldest pin's, between the pins, newer.
    const refused = ["3.41.2", "3.49.1-build2", "3.48.0-build4", "3.50.4-build1", "3.53.4-build2",
                     "3.55.0-build2", "3.56.0-build1"];
    for (const version of refused) assert.ok(!releases.includes(version), `${version} is pinned`);
    const work = mkdtempSync(join(tmpdir(), "peer-"));
    // npm decides a peer conflict from the registry's list of releases, as
    // a user's npm does: a registry on this machine serves stand-ins of the
    // releases (each its package.json alone), `latest` on 3.41.2 as on the
    // public registry. (Offline, npm's answer would depend on what its
    // cache happened to hold.)
    const registry = await standInRegistry(work, [...accepted, ...refused], "3.41.2");
    try {
      const install = async (version) => {
        const app = join(work, "app-" + version);
        mkdirSync(app);
        writeFileSync(join(app, "package.json"), '{ "name": "app", "private": true }');
        const args = ["install", "--no-audit", "--no-fund", "--loglevel=error", `--registry=${registry.url}`,
                      `--cache=${join(work, "npm-cache")}`, "--noproxy=127.0.0.1",
                      tarball, `@sqlite.org/sqlite-wasm@${version}`];
        try {
          const { stderr } = await execFileAsync("npm", args, { cwd: app, encoding: "utf8" });
          return { status: 0, stderr };
        } catch (e) {
          return { status: e.code ?? 1, stderr: e.stderr ?? String(e) };
        }
      };
      for (const version of accepted) {
        const result = await install(version);
        assert.equal(result.status, 0, `beside ${version} (${range}): ${result.stderr}`);
      }
      for (const version of refused) {
        const result = await install(version);
        assert.notEqual(result.status, 0, `installed beside ${version}`);
        assert.match(result.stderr, /ERESOLVE/, `beside ${version}`);
        assert.ok(result.stderr.includes(`peerOptional @sqlite.org/sqlite-wasm@"${range}"`), result.stderr);
      }
    } finally {
      await registry.close();
      rmSync(work, { recursive: true, force: true });
    }
  });
});
