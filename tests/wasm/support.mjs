// Shared by the WebAssembly tests (tests/wasm/run.sh sets the environment):
// the pinned releases of @sqlite.org/sqlite-wasm, the installed loader, the
// model's cases (the model program under Node's WASI) and the fixtures.
import { closeSync, mkdtempSync, openSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { WASI } from "node:wasi";

export const root = join(dirname(fileURLToPath(import.meta.url)), "..", "..");
const env = (name) => {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set: run tests/wasm/run.sh`);
  return value;
};
// The scratch project with the package installed from its tarball, and the
// newest @sqlite.org/sqlite-wasm.
export const project = env("QUORVEL_WASM_PROJECT");
export const sqliteWasmDir = join(root, "build", "third_party", "sqlite-wasm");
export const releases = readFileSync(join(sqliteWasmDir, "versions.txt"), "utf8").trim().split("\n");
export const newest = releases[releases.length - 1];
export const loaderPath = join(project, "node_modules", "quorvel-sqlite-ext", "wasm", "index.mjs");

export async function loader() {
  return import(pathToFileURL(loaderPath).href);
}

// The package's two modules, as the loader picks them.
export const builds = {
  simd128: join(project, "node_modules", "quorvel-sqlite-ext", "wasm", "quorvel_sqlite_ext_simd128.wasm"),
  portable: join(project, "node_modules", "quorvel-sqlite-ext", "wasm", "quorvel_sqlite_ext.wasm"),
};

// loadWasm(sqlite3) with the build named: "portable" as on an engine
// without SIMD128 (WebAssembly.validate() refuses everything while it
// loads). Fails unless the loader compiled exactly that build's file.
export async function loadBuild(sqlite3, build) {
  const { loadWasm } = await loader();
  const { validate, compile } = WebAssembly;
  const compiled = [];
  WebAssembly.compile = (bytes) => {
    compiled.push(Buffer.from(bytes));
    return compile(bytes);
  };
  if (build === "portable") WebAssembly.validate = () => false;
  try {
    await loadWasm(sqlite3);
  } finally {
    Object.assign(WebAssembly, { validate, compile });
  }
  const expected = readFileSync(builds[build]);
  if (compiled.length !== 1 || !compiled[0].equals(expected)) {
    throw new Error(`the loader compiled ${compiled.length} modules, not ${builds[build]} alone`);
  }
}

// A new SQLite instance of the release: what its Node entry point's
// sqlite3InitModule() resolves to.
export async function sqliteInstance(release) {
  const dir = join(sqliteWasmDir, release, "package");
  const manifest = JSON.parse(readFileSync(join(dir, "package.json"), "utf8"));
  const entry = manifest.exports["."].node;
  const { default: sqlite3InitModule } = await import(pathToFileURL(join(dir, entry)).href);
  return sqlite3InitModule({ print: () => {}, printErr: () => {} });
}

// 'x' and hex (tests/fixtures/frozen_order.txt) to bytes and back.
export const fromHex = (text) => Uint8Array.from(Buffer.from(text.slice(1), "hex"));
export const toHex = (bytes) => "x" + Buffer.from(bytes).toString("hex");

export function frozenOrder() {
  return readFileSync(join(root, "tests", "fixtures", "frozen_order.txt"), "utf8")
    .split("\n")
    .map((line) => line.replace(/\r$/, ""))
    .filter((line) => line !== "" && !line.startsWith("#"))
    .map(fromHex);
}

// What the model programs (build/wasm/tests/quorvel_wasm_model*.wasm, the
// model and the test sets for wasm32-wasi, each with one module's compare)
// print, parsed: see model_cases.cpp. Both print the same cases; each
// checks its own compare against the model on every pair of the sets.
export async function modelCases() {
  let cases;
  for (const program of ["quorvel_wasm_model.wasm", "quorvel_wasm_model_simd128.wasm"]) {
    cases = await runModel(join(root, "build", "wasm", "tests", program));
    // The program's own checks: the compare built beside the model agrees
    // with it on every pair of the sets, and the build's scanning
    // primitives (SIMD128 or the register words) keep their contracts.
    const { complete, status, check, scan } = cases;
    const blocks = program.includes("simd128") ? "simd128" : "words";
    if (!complete || status !== 0 || !(check?.pairs > 100000) || check.differing !== 0 ||
        scan?.blocks !== blocks || scan.count !== 0) {
      throw new Error(`${program} failed: exit status ${status}, check ${JSON.stringify(check)}, ` +
                      `scanning primitives ${JSON.stringify(scan)}`);
    }
  }
  return cases;
}

async function runModel(program) {
  const dir = mkdtempSync(join(tmpdir(), "quorvel-model-"));
  const out = join(dir, "cases.txt");
  const fd = openSync(out, "w");
  let status;
  try {
    const wasi = new WASI({ version: "preview1", args: ["model"], env: {}, stdout: fd, returnOnExit: true });
    const instance = await WebAssembly.instantiate(await WebAssembly.compile(readFileSync(program)),
                                                   wasi.getImportObject());
    status = wasi.start(instance);
  } finally {
    closeSync(fd);
  }
  const lines = readFileSync(out, "utf8").split("\n");
  rmSync(dir, { recursive: true });
  const cases = { status, check: null, scan: null, sets: [], functions: [], complete: false };
  let set = null;
  for (const line of lines) {
    const [kind, ...fields] = line.split(" ");
    if (kind === "check") cases.check = { pairs: Number(fields[0]), differing: Number(fields[1]) };
    else if (kind === "scan") cases.scan = { blocks: fields[0], count: Number(fields[1]), failures: [] };
    else if (kind === "scan-failure") cases.scan.failures.push(Buffer.from(fromHex(fields[0])).toString("latin1"));
    else if (kind === "set") cases.sets.push((set = { name: fields[0], count: Number(fields[1]), values: [], sorted: [], pairs: [] }));
    else if (kind === "v") set.values.push(fromHex(fields[0]));
    else if (kind === "sorted") set.sorted = fields.map(Number);
    else if (kind === "p") set.pairs.push(fields.map(Number));
    else if (kind === "fn") {
      const [text, ns, rel] = fields;
      cases.functions.push({ text: fromHex(text), ns: ns === "null" ? null : ns, rel: rel === "null" ? null : fromHex(rel) });
    } else if (kind === "end") cases.complete = true;
  }
  return cases;
}

// Values of a query's first column, as an array.
export const column = (db, sql, bind) => db.selectValues(sql, bind);
