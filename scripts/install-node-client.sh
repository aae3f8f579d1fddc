#!/usr/bin/env bash
# install-node-client.sh [typescript]
#
# Installs better-sqlite3 at the version pinned in scripts/better-sqlite3.sha256
# (12.x: it supports Node.js 20; version 13 needs Node.js 22), its tarball
# checked against it,
# from the npm registry into QUORVEL_NODE_CLIENT_DIR (default build/node),
# for the Node client test; with the argument typescript, also TypeScript
# at the version pinned in scripts/npm-tools.sha256, its tarball checked
# against it, into build/npm-tools, for the npm package's declarations. Not
# committed; idempotent.
#
# The native module is built for the Node.js on PATH, the one the tests run:
# by the npm beside that Node.js (its own node-gyp), run on that Node.js,
# against the headers installed with it where it has them. Debian's npm is
# not used for it: its node-gyp links native modules to Debian's libnode
# (Node.js 18), and such a module crashes in any other Node.js. The built
# module is checked, on every run, before it is kept: it must need no
# libnode, and that Node.js must open a database with it; one that fails is
# built again.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/progress.sh
command -v node >/dev/null && command -v npm >/dev/null || scripts/install-deps.sh clients
version=$(scripts/pinned.sh scripts/better-sqlite3.sha256 better-sqlite3)
prefix=${QUORVEL_NODE_CLIENT_DIR:-build/node}
addon=$prefix/node_modules/better-sqlite3/build/Release/better_sqlite3.node

node=$(readlink -f "$(command -v node)")
node_bin=$(dirname "$node")
node_prefix=$(dirname "$node_bin")
# The npm that came with this Node.js, else the one on PATH.
npm=$node_bin/npm
[ -x "$npm" ] || npm=$(command -v npm)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

typescript=$(scripts/pinned.sh scripts/npm-tools.sha256 typescript)
if [ "${1:-}" = typescript ] &&
   [ "$(node -p 'require("./build/npm-tools/node_modules/typescript/package.json").version' 2>/dev/null)" != "$typescript" ]; then
  run_logged "downloading typescript@$typescript" \
    scripts/npm-pack-verified.sh typescript "$typescript" scripts/npm-tools.sha256 "$work"
  # (TypeScript has no dependencies: nothing else comes from the registry.)
  run_logged "installing typescript@$typescript into build/npm-tools" \
    env PATH="$node_bin:$PATH" "$npm" install --prefix build/npm-tools --no-save --no-audit --no-fund \
      --loglevel=http --offline "$work/typescript-$typescript.tgz"
fi

# built_for_node: why the module in $addon does not serve $node, or nothing.
built_for_node() {
  [ -f "$addon" ] || { echo "not built"; return; }
  local libnode
  libnode=$(readelf -d "$addon" 2>/dev/null | sed -n 's/.*(NEEDED).*\[\(libnode[^]]*\)\].*/\1/p')
  if [ -n "$libnode" ]; then
    echo "it needs $libnode ($(sed -n 's/.*"-Dnode_gyp_dir=\([^"]*\)".*/built by the node-gyp in \1/p' \
      "$prefix/node_modules/better-sqlite3/build/Makefile" 2>/dev/null | head -n 1))"
    return
  fi
  if ! NODE_PATH="$prefix/node_modules" "$node" -e '
      const Database = require("better-sqlite3");
      new Database(":memory:").prepare("SELECT 1").get();' >/dev/null 2>&1; then
    echo "Node.js $("$node" --version) cannot open a database with it"
  fi
}

problem=$(built_for_node)
[ -n "$problem" ] || exit 0
[ "$problem" = "not built" ] || echo "better-sqlite3 in $prefix does not serve $node: $problem; building it again"
rm -rf "$prefix"
mkdir -p "$prefix"
run_logged "downloading better-sqlite3@$version" \
  scripts/npm-pack-verified.sh better-sqlite3 "$version" scripts/better-sqlite3.sha256 "$work"
nodedir=()
[ ! -f "$node_prefix/include/node/common.gypi" ] || nodedir=(--nodedir="$node_prefix")
# Its install script tries a prebuilt download first (refused here), then
# compiles SQLite and the binding with node-gyp: about a minute on two cores.
run_logged "installing better-sqlite3@$version into $prefix: $(basename "$npm") $(env PATH="$node_bin:$PATH" "$npm" --version) on Node.js $("$node" --version) builds its native module" \
  env PATH="$node_bin:$PATH" "$npm" install --prefix "$prefix" --no-save --no-audit --no-fund --loglevel=http \
    --foreground-scripts "${nodedir[@]}" "$work/better-sqlite3-$version.tgz"
problem=$(built_for_node)
if [ -n "$problem" ]; then
  echo "better-sqlite3 was built, but not for $node: $problem" >&2
  exit 1
fi
echo "better-sqlite3 $version in $prefix, built for Node.js $("$node" --version) ($node)"
