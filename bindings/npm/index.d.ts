// Types of quorvel-sqlite-ext (CommonJS).

/**
 * A database that loads an extension synchronously: better-sqlite3's Database,
 * node:sqlite's DatabaseSync (opened with `{ allowExtension: true }`), bun:sqlite's
 * Database, libsql's Database.
 */
export interface ExtensionLoadingConnection {
  loadExtension(path: string, entryPoint?: string): unknown;
}

/** The npm package sqlite3's Database, which reports the load to a callback. */
export interface CallbackExtensionLoadingConnection {
  loadExtension(path: string, callback: (error: Error | null) => void): unknown;
  serialize(callback?: () => void): void;
  parallelize(callback?: () => void): void;
}

/** A database whose loadExtension(path) returns a promise: the npm package sqlite's Database. */
export interface PromiseExtensionLoadingConnection {
  loadExtension(path: string): PromiseLike<unknown>;
}

/**
 * The absolute path of the module for this platform.
 * Throws an Error naming the platform and architecture where there is no build.
 */
export function getLoadablePath(): string;

/**
 * Loads the extension: `db.loadExtension(getLoadablePath())`. Throws a TypeError,
 * having loaded nothing, on anything else, naming what it takes (and, for the
 * common frameworks, where their database is), and on a database that loads
 * asynchronously (use loadAsync).
 */
export function load(db: ExtensionLoadingConnection): void;

/**
 * Loads the extension into any database that load() takes, or into the npm
 * packages sqlite3's and sqlite's Database; resolves once it is loaded. Rejects
 * with the database's error, or with a TypeError on anything else.
 */
export function loadAsync(
  db: ExtensionLoadingConnection | CallbackExtensionLoadingConnection | PromiseExtensionLoadingConnection,
): Promise<void>;
