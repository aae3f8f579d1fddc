#!/usr/bin/env bash
# install-node-client.sh [typescript]
#
# Installs better-sqlite3 12.11.1 (it supports Node.js 20; version 13 needs
# Node.js 22) from the npm registry into build/node, for the Node client
# test; with the argument typescript, also TypeScript 5.9.3 into
# build/npm-tools, for the npm package's declarations. Not committed;
# idempotent.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v npm >/dev/null || scripts/install-deps.sh clients
if [ "${1:-}" = typescript ] && [ ! -x build/npm-tools/node_modules/.bin/tsc ]; then
  npm install --prefix build/npm-tools --no-save --no-audit --no-fund --loglevel=error typescript@5.9.3
fi
prefix=build/node
if [ -f "$prefix/node_modules/better-sqlite3/build/Release/better_sqlite3.node" ]; then exit 0; fi
mkdir -p "$prefix"
# The native module builds against the headers of the Node.js that runs it,
# where that Node.js has them beside it (scripts/install-deps.sh installs
# them with the Node.js it installs).
node_prefix=$(dirname "$(dirname "$(readlink -f "$(command -v node)")")")
[ ! -f "$node_prefix/include/node/common.gypi" ] || export npm_config_nodedir=$node_prefix
echo "installing better-sqlite3@12.11.1 into $prefix (builds its native module)"
npm install --prefix "$prefix" --no-save --no-audit --no-fund --loglevel=error better-sqlite3@12.11.1
test -f "$prefix/node_modules/better-sqlite3/build/Release/better_sqlite3.node"
