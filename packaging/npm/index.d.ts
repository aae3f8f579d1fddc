// Types of quorvel-sqlite-ext (CommonJS).

/** A connection that can load an extension: better-sqlite3's Database, node:sqlite's DatabaseSync. */
export interface ExtensionLoadingConnection {
  loadExtension(path: string, entryPoint?: string): unknown;
}

/**
 * The absolute path of the module for this platform.
 * Throws an Error naming the platform and architecture where there is no build.
 */
export function getLoadablePath(): string;

/** Loads the extension: `db.loadExtension(getLoadablePath())`. */
export function load(db: ExtensionLoadingConnection): void;
