// The WebAssembly row of `make bench`: CREATE INDEX on the real corpora in
// the newest pinned @sqlite.org/sqlite-wasm, with each side module (SIMD128,
// portable) against BINARY in the same instance and against a collation
// written in JavaScript (bench/wasm/measure.mjs), in Node; with --chromium,
// the same in Debian's headless Chromium (a page on 127.0.0.1, driven by
// playwright-core), as the choice of the SIMD128 module was measured.
//
//   node bench/wasm/bench.mjs [--chromium] CORPORA_DIR [RUNS]
import { execFileSync } from "node:child_process";
import { copyFileSync, createReadStream, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, statSync } from "node:fs";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import { dirname, extname, join, normalize, sep } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

import { measure } from "./measure.mjs";

const root = join(dirname(fileURLToPath(import.meta.url)), "..", "..");
const args = process.argv.slice(2);
const chromium = args[0] === "--chromium";
if (chromium) args.shift();
const [corporaDir = join(root, "build", "bench", "corpora"), runsArg = "7"] = args;
const runs = Number(runsArg);
const corpora = ["usr", "node_modules", "contents_300k"];

// The loader beside the modules as the package ships them (simd128/), and
// once more with the portable module under both names (portable/), so that
// it loads that one on any engine.
const stage = join(root, "build", "bench", "wasm");
const modules = {
  simd128: join(root, "build", "wasm", "quorvel_sqlite_ext_simd128.wasm"),
  portable: join(root, "build", "wasm", "quorvel_sqlite_ext.wasm"),
};
const sqliteWasmDir = join(root, "build", "third_party", "sqlite-wasm");
const releases = readFileSync(join(sqliteWasmDir, "versions.txt"), "utf8").trim().split("\n");
for (const build of ["simd128", "portable"]) {
  mkdirSync(join(stage, build), { recursive: true });
  copyFileSync(join(root, "bindings", "npm", "wasm", "index.mjs"), join(stage, build, "index.mjs"));
  // The package's releases.mjs beside it.
  execFileSync(join(root, "packaging", "npm", "wasm-releases.sh"), [join(stage, build)]);
  copyFileSync(modules[build], join(stage, build, "quorvel_sqlite_ext_simd128.wasm"));
  copyFileSync(modules.portable, join(stage, build, "quorvel_sqlite_ext.wasm"));
}
copyFileSync(join(root, "bench", "wasm", "measure.mjs"), join(stage, "measure.mjs"));

const release = releases[releases.length - 1];
const packageDir = join(sqliteWasmDir, release, "package");
const manifest = JSON.parse(readFileSync(join(packageDir, "package.json"), "utf8"));

function report(engine, version, results) {
  console.log(`WebAssembly: CREATE INDEX in @sqlite.org/sqlite-wasm ${release} (SQLite ${version}), ${engine},` +
              ` median of ${runs}, milliseconds`);
  console.log("corpus           paths   BINARY  DIRTRAVERSE simd128  portable  JavaScript" +
              "   simd128/BINARY  portable/BINARY  portable/simd128  JavaScript/simd128");
  for (const [name, count, t] of results) {
    if (t === null) {
      console.log(`${name}: no ${name}.paths in ${corporaDir} (bench/corpora.sh makes it)`);
      continue;
    }
    const ratio = (x, y) => `${(x / y).toFixed(2)}x`;
    console.log(`${name.padEnd(14)} ${String(count).padStart(7)} ${t.BINARY.toFixed(0).padStart(8)}` +
                ` ${t.simd128.toFixed(0).padStart(20)} ${t.portable.toFixed(0).padStart(9)} ${t.JavaScript.toFixed(0).padStart(11)}` +
                ` ${ratio(t.simd128, t.BINARY).padStart(16)} ${ratio(t.portable, t.BINARY).padStart(16)}` +
                ` ${ratio(t.portable, t.simd128).padStart(17)} ${ratio(t.JavaScript, t.simd128).padStart(19)}`);
  }
}

const corpusPaths = (name) => {
  const file = join(corporaDir, `${name}.paths`);
  return existsSync(file) ? readFileSync(file, "utf8").split("\n").filter((p) => p !== "") : null;
};

if (!chromium) {
  const { default: sqlite3InitModule } = await import(pathToFileURL(join(packageDir, manifest.exports["."].node)).href);
  const instances = {};
  let version;
  for (const build of ["simd128", "portable"]) {
    const sqlite3 = await sqlite3InitModule({ print: () => {}, printErr: () => {} });
    const { loadWasm } = await import(pathToFileURL(join(stage, build, "index.mjs")).href);
    await loadWasm(sqlite3);
    instances[build] = sqlite3;
    version = sqlite3.version.libVersion;
  }
  const results = corpora.map((name) => {
    const paths = corpusPaths(name);
    return [name, paths?.length, paths && measure(instances, paths, runs)];
  });
  report(`Node.js ${process.version}`, version, results);
} else {
  // The page: the staged loaders, measure.mjs, the browser build of the
  // release, the corpora.
  const table = [["/sqlite-wasm/", dirname(join(packageDir, manifest.exports["."].browser))],
                 ["/corpora/", corporaDir], ["/", stage]];
  const types = { ".mjs": "text/javascript", ".js": "text/javascript", ".wasm": "application/wasm", ".html": "text/html" };
  const server = createServer((request, response) => {
    const path = decodeURIComponent(new URL(request.url, "http://127.0.0.1").pathname);
    if (path === "/") {
      response.writeHead(200, { "Content-Type": "text/html" }).end("<!doctype html><meta charset=utf-8>");
      return;
    }
    const [prefix, folder] = table.find(([p]) => path.startsWith(p));
    const file = normalize(join(folder, path.slice(prefix.length)));
    if (!file.startsWith(folder + sep) || !existsSync(file) || !statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { "Content-Type": types[extname(file)] ?? "text/plain" });
    createReadStream(file).pipe(response);
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const { chromium: browser } = await import(
    pathToFileURL(join(root, "build", "third_party", "playwright-core", "package", "index.mjs")).href);
  const profile = mkdtempSync(join(tmpdir(), "quorvel-bench-chromium-"));
  const context = await browser.launchPersistentContext(profile, {
    executablePath: process.env.QUORVEL_CHROMIUM ??
      (process.env.PATH ?? "").split(":").map((d) => join(d, "chromium")).find((f) => existsSync(f)),
    headless: true,
    chromiumSandbox: process.getuid?.() !== 0,
    args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
           "--disable-component-update", "--disable-sync"],
  });
  try {
    const page = context.pages()[0] ?? (await context.newPage());
    await page.goto(`http://127.0.0.1:${server.address().port}/`);
    const results = [];
    let version;
    for (const name of corpora) {
      if (!existsSync(join(corporaDir, `${name}.paths`))) {
        results.push([name, 0, null]);
        continue;
      }
      const [count, t, v] = await page.evaluate(async ([corpus, n]) => {
        const { measure: run } = await import("/measure.mjs");
        const { default: init } = await import("/sqlite-wasm/index.mjs");
        const instances = {};
        for (const build of ["simd128", "portable"]) {
          const sqlite3 = await init({ print() {}, printErr() {} });
          await (await import(`/${build}/index.mjs`)).loadWasm(sqlite3);
          instances[build] = sqlite3;
        }
        const paths = (await (await fetch(`/corpora/${corpus}.paths`)).text()).split("\n").filter((p) => p !== "");
        return [paths.length, run(instances, paths, n), instances.simd128.version.libVersion];
      }, [name, runs]);
      results.push([name, count, t]);
      version = v;
    }
    report(`Chromium ${context.browser()?.version() ?? ""} (headless)`, version, results);
  } finally {
    await context.close();
    server.close();
    rmSync(profile, { recursive: true, force: true });
  }
}
