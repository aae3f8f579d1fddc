// Types of quorvel-sqlite-ext/wasm. They describe only what the loader uses
// of @sqlite.org/sqlite-wasm, so that any release of it fits.

/**
 * What loadWasm() needs of the object that sqlite3InitModule() resolves to
 * (the package's own types leave out some of it, such as wasm.memory).
 */
export interface Sqlite3Instance {
  wasm: { exports: unknown };
}

/** An open connection of that instance: an oo1.DB (or a subclass), or a sqlite3* pointer. */
export type Connection = { readonly pointer?: number } | number;

/**
 * Loads the extension into the SQLite instance once (later calls reuse that
 * load), registers it as an auto extension, so that every connection opened
 * afterwards has COLLATE DIRTRAVERSE, server_path_ns() and server_path_rel(),
 * and, given `db`, registers the three on that connection too.
 * Rejects with a TypeError when `sqlite3` or `db` is not what it takes, and
 * with an Error naming the SQLite version found when `sqlite3` is a release
 * older than @sqlite.org/sqlite-wasm 3.49.1-build4 (SQLite 3.49.1).
 */
export function loadWasm(sqlite3: Sqlite3Instance, db?: Connection | null): Promise<void>;

declare const loader: { loadWasm: typeof loadWasm };
export default loader;
