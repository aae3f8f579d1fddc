// The side module in a real browser: Debian's Chromium, headless, driven by
// playwright-core (build/third_party/playwright-core), a page served from
// 127.0.0.1 under the CSP that SQLite's WebAssembly build itself needs
// ('wasm-unsafe-eval'), with COOP and COEP. In a Worker, on OPFS (the
// opfs-sahpool VFS), a DIRTRAVERSE index is written; the page is reloaded,
// the database opened again, the module loaded again: the index walks in
// the frozen order and passes integrity_check (tests/wasm/browser/).
import assert from "node:assert/strict";
import { createReadStream, existsSync, mkdtempSync, readFileSync, rmSync, statSync } from "node:fs";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import { delimiter, dirname, extname, join, normalize, sep } from "node:path";
import { after, before, describe, it } from "node:test";
import { pathToFileURL } from "node:url";

import { frozenOrder, project, root, toHex } from "./support.mjs";

const CSP = "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; worker-src 'self'; connect-src 'self'";

// Debian's chromium, found on PATH (or QUORVEL_CHROMIUM).
function chromiumPath() {
  if (process.env.QUORVEL_CHROMIUM) return process.env.QUORVEL_CHROMIUM;
  for (const dir of (process.env.PATH ?? "").split(delimiter)) {
    const candidate = join(dir, "chromium");
    if (dir !== "" && existsSync(candidate)) return candidate;
  }
  throw new Error("no chromium on PATH: scripts/install-deps.sh browser installs Debian's");
}

// URL prefix -> folder.
function routes() {
  const sqliteWasm = join(project, "node_modules", "@sqlite.org", "sqlite-wasm");
  const manifest = JSON.parse(readFileSync(join(sqliteWasm, "package.json"), "utf8"));
  const browserEntry = join(sqliteWasm, manifest.exports["."].browser);
  assert.ok(browserEntry.endsWith(`${sep}index.mjs`), browserEntry);
  return [
    ["/sqlite-wasm/", dirname(browserEntry)],
    ["/quorvel-sqlite-ext/", join(project, "node_modules", "quorvel-sqlite-ext")],
    ["/fixtures/", join(root, "tests", "fixtures")],
    ["/", join(root, "tests", "wasm", "browser")],
  ];
}

const TYPES = { ".html": "text/html", ".mjs": "text/javascript", ".js": "text/javascript",
                ".wasm": "application/wasm", ".txt": "text/plain" };

function serve(table) {
  return createServer((request, response) => {
    const path = decodeURIComponent(new URL(request.url, "http://127.0.0.1").pathname);
    const [prefix, folder] = table.find(([p]) => path.startsWith(p));
    const file = normalize(join(folder, path === "/" ? "index.html" : path.slice(prefix.length)));
    if (!file.startsWith(folder + sep) || !existsSync(file) || !statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, {
      "Content-Type": TYPES[extname(file)] ?? "application/octet-stream",
      "Content-Security-Policy": CSP,
      "Cross-Origin-Opener-Policy": "same-origin",
      "Cross-Origin-Embedder-Policy": "require-corp",
      "Cross-Origin-Resource-Policy": "same-origin",
      "Cache-Control": "no-store",
    });
    createReadStream(file).pipe(response);
  });
}

describe("Debian's Chromium, headless: a DIRTRAVERSE index in a Worker on OPFS", () => {
  let server, context, profile, url;
  const problems = [];

  before(async () => {
    server = serve(routes());
    await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
    url = `http://127.0.0.1:${server.address().port}/`;
    const playwright = join(root, "build", "third_party", "playwright-core", "package", "index.mjs");
    const { chromium } = await import(pathToFileURL(playwright).href);
    profile = mkdtempSync(join(tmpdir(), "quorvel-chromium-"));
    context = await chromium.launchPersistentContext(profile, {
      executablePath: chromiumPath(),
      headless: true,
      // The sandbox is on but for root, as which Chromium cannot start with it.
      chromiumSandbox: process.getuid?.() !== 0,
      args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
             "--disable-component-update", "--disable-sync"],
    });
  });

  after(async () => {
    await context?.close();
    await new Promise((resolve) => (server ? server.close(resolve) : resolve()));
    if (profile) rmSync(profile, { recursive: true, force: true });
  });

  it("writes the index, and after a reload reads it in the frozen order with the module loaded again", async () => {
    const page = context.pages()[0] ?? (await context.newPage());
    page.on("pageerror", (e) => problems.push(`page error: ${e.message}`));
    page.on("console", (m) => m.type() === "error" && problems.push(`console: ${m.text()}`));
    const step = async (name) => {
      await page.waitForFunction(() => typeof window.run === "function");
      return page.evaluate((s) => window.run(s), name);
    };

    await page.goto(url);
    const written = await step("write");
    assert.equal(written.error, undefined, `${written.error}\n${problems.join("\n")}`);
    const frozen = frozenOrder().map(toHex);
    assert.equal(written.rows, frozen.length);

    await page.reload();
    const read = await step("read");
    assert.equal(read.error, undefined, `${read.error}\n${problems.join("\n")}`);
    assert.match(read.before, /no such collation sequence: DIRTRAVERSE/, "before the module was loaded again");
    assert.deepEqual(read.order, frozen, "the index's order");
    assert.deepEqual(read.integrity, ["ok"]);
    assert.ok(read.files.includes("/files.db"), `OPFS holds ${read.files}`);
    assert.deepEqual(problems.filter((p) => /Content Security Policy|Refused/.test(p)), []);
  });
});
