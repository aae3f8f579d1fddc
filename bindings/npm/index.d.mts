// Types of quorvel-sqlite-ext (ES module): those of index.d.ts, whose
// functions index.mjs re-exports, and the same functions as the default
// export.
import * as loader from "./index.js";

export * from "./index.js";
export default loader;
