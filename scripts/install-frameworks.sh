#!/usr/bin/env bash
# install-frameworks.sh
#
# What `make test-frameworks` runs the snippets of docs/frameworks.md with:
#   Debian's packages   scripts/install-deps.sh clients frameworks (SQLAlchemy,
#                       Django, peewee, aiosqlite, the Python build tools,
#                       PHP with PDO and FFI)
#   the npm frameworks  the tree of tests/frameworks/npm (TypeORM, knex,
#                       Kysely, drizzle-orm, Sequelize, sqlite3, sqlite,
#                       Prisma's better-sqlite3 adapter, better-sqlite3) in
#                       build/frameworks/node, by `npm ci` from its lockfile:
#                       every version pinned, every tarball checked against
#                       the lockfile's integrity hash before it is unpacked.
# No install script of the tree runs. Its two native modules are built here:
# better-sqlite3's is the one scripts/install-node-client.sh builds for
# `make test` (the same version, for the same Node.js), copied; sqlite3's is
# built by node-gyp against Debian's SQLite (libsqlite3-dev), as sqlite3's
# own build option --sqlite=/usr does, instead of compiling the amalgamation
# it carries. Not committed; idempotent (the tree is laid anew when the
# lockfile changes).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh clients frameworks
scripts/install-node-client.sh

prefix=build/frameworks/node
lock=tests/frameworks/npm/package-lock.json
stamp=$(sha256sum "$lock" | cut -d' ' -f1)
better=node_modules/better-sqlite3/build/Release/better_sqlite3.node
sqlite3=node_modules/sqlite3/build/Release/node_sqlite3.node
if [ "$(cat "$prefix/.installed" 2>/dev/null)" = "$stamp" ] && [ -f "$prefix/$better" ] && [ -f "$prefix/$sqlite3" ]; then
  exit 0
fi
rm -rf "$prefix"
mkdir -p "$prefix"
cp tests/frameworks/npm/package.json "$lock" "$prefix/"
echo "installing the npm frameworks of $lock into $prefix (npm ci)"
(cd "$prefix" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error)

version() { node -p "require('./$1/package.json').version"; }
[ "$(cd "$prefix" && version node_modules/better-sqlite3)" = "$(cd build/node && version node_modules/better-sqlite3)" ] ||
  { echo "better-sqlite3 in $prefix is not the version of build/node" >&2; exit 1; }
mkdir -p "$(dirname "$prefix/$better")"
cp "build/node/$better" "$prefix/$better"

# node-gyp needs the headers of the Node.js that runs it, beside it (as in
# scripts/install-node-client.sh).
node_prefix=$(dirname "$(dirname "$(readlink -f "$(command -v node)")")")
[ -f "$node_prefix/include/node/common.gypi" ] ||
  { echo "no Node.js headers in $node_prefix/include/node (scripts/install-deps.sh installs them)" >&2; exit 1; }
echo "building sqlite3's native module against the system SQLite"
(cd "$prefix/node_modules/sqlite3" &&
  ../.bin/node-gyp rebuild --nodedir="$node_prefix" --sqlite=/usr -j "$(nproc)" >"../../node-gyp.log" 2>&1) ||
  { cat "$prefix/node-gyp.log" >&2; exit 1; }
(cd "$prefix" && node -e '
  require("better-sqlite3")(":memory:").close();
  new (require("sqlite3").Database)(":memory:").close();')
echo "$stamp" >"$prefix/.installed"
