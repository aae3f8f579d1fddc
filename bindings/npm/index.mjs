// quorvel-sqlite-ext for ES modules: the same functions as index.js.
//
//   import { load, loadAsync, getLoadablePath } from "quorvel-sqlite-ext";
import { createRequire } from "node:module";

const require = createRequire(import.meta.url);
const loader = require("./index.js");

export const getLoadablePath = loader.getLoadablePath;
export const load = loader.load;
export const loadAsync = loader.loadAsync;
export default loader;
