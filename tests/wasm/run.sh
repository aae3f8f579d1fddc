#!/usr/bin/env bash
# run.sh TARBALL
#
# The WebAssembly tests of `make test-wasm`: the npm package, from its
# TARBALL, and the newest pinned @sqlite.org/sqlite-wasm are installed into a
# scratch project (build/wasm-test/project) as a user would (npm install
# --offline); then Node's test runner runs tests/wasm/*.test.mjs (the side
# module in each pinned release against the model and the fixtures, the
# loader's contract, also on Node.js 22, the declarations, the browser test
# in Debian's Chromium), and the Node snippets of docs/wasm.md run in that
# project.
set -euo pipefail
tarball=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
root=$(cd "$(dirname "$0")/../.." && pwd)
newest=$(tail -n 1 "$root/build/third_party/sqlite-wasm/versions.txt")
project=$root/build/wasm-test/project
rm -rf "$project"
mkdir -p "$project"
cd "$project"
echo '{ "name": "scratch", "private": true, "type": "module" }' >package.json
npm install --offline --no-audit --no-fund --loglevel=error "$tarball" \
  "$root/build/third_party/sqlite-wasm/$newest"/sqlite.org-sqlite-wasm-*.tgz

cd "$root"
export QUORVEL_WASM_PROJECT=$project QUORVEL_WASM_TARBALL=$tarball NODE_NO_WARNINGS=1
status=0
# (The files named: Node.js 22 takes a folder argument for a module to run.)
node --test tests/wasm/*.test.mjs || status=1
# The loader on Node.js 22 as well, which the newest release declares
# (scripts/fetch-node22.sh).
"$root/build/third_party/node22/linux-x64/node" --test tests/wasm/load.test.mjs || status=1
[ ! -f docs/wasm.md ] || /usr/bin/python3 tests/docs/run_snippets.py wasm docs/wasm.md || status=1
exit $status
