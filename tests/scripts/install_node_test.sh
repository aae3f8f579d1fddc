#!/usr/bin/env bash
# install_node_test.sh MODULE: the install path of the Node client test,
# for real, from the npm registry, into a scratch folder (nothing is
# installed on the machine; apt-get, dpkg-query and sudo are stand-ins, and
# a stand-in node on PATH says it is Node.js 18, as Debian's is):
#
#   - scripts/install-deps.sh clients puts the checked Node.js 22 and npm 10
#     into QUORVEL_NODE_PREFIX, with Node.js's headers; that npm reads the
#     system's npm configuration (QUORVEL_SYSTEM_NPMRC, as /etc/npmrc)
#   - Node.js 22 is downloaded once: scripts/fetch-node22.sh then finds the
#     tarball that install-deps.sh had it download
#   - scripts/install-node-client.sh, with that Node.js first on PATH,
#     builds better-sqlite3 with the npm and node-gyp installed beside it,
#     against its headers: the native module needs no libnode, and Node.js
#     22 opens a database with it and loads MODULE (the README's Node
#     snippet); run again, it keeps it
#   - a better-sqlite3 built for another Node.js (one that needs Debian's
#     libnode.so.108, as Debian's node-gyp builds it) is built again
#
# Needs the network and a C++ compiler; a few minutes on two cores.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
module=$(readlink -f "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
real_node=$(command -v node)
real_npm=$(command -v npm)
. "$root/tests/scripts/check.sh"
prefix=$work/prefix client=$work/node-client
checksums=$root/scripts/node22.sha256
version=$(sed -n 's/^[0-9a-f]*  node-linux-x64-\(.*\)\.tgz$/\1/p' "$checksums")
npm_version=$(sed -n 's/^[0-9a-f]*  npm-\(.*\)\.tgz$/\1/p' "$checksums")
export QUORVEL_NODE22_DIR=$work/node22 npm_config_cache=$work/npm-cache

# Stand-ins: everything is installed; sudo runs the command; node says 18
# when asked for its version and is the real one otherwise; npm records
# what it packs and is the real one.
fakes=$work/bin
mkdir -p "$fakes"
printf '#!/bin/sh\necho "apt-get $*" >>"%s/apt-calls"\n' "$work" >"$fakes/apt-get"
printf '#!/bin/sh\nprintf "install ok installed"\n' >"$fakes/dpkg-query"
printf '#!/bin/sh\nexec "$@"\n' >"$fakes/sudo"
cat >"$fakes/node" <<SH
#!/usr/bin/env bash
case "\$*" in *process.versions.node*) echo 18 ;; *) exec "$real_node" "\$@" ;; esac
SH
cat >"$fakes/npm" <<SH
#!/usr/bin/env bash
[ "\$1" != pack ] || echo "\$*" >>"$work/packed"
exec "$real_npm" "\$@"
SH
chmod +x "$fakes"/*

# run COMMAND...: its status and output in $status and $output.
run() { output=$("$@" 2>&1); status=$?; }

# The system's npm configuration (as /etc/npmrc): a setting only it has.
printf 'maxsockets=7\n' >"$work/system-npmrc"
run env PATH="$fakes:$PATH" QUORVEL_NODE_PREFIX="$prefix" QUORVEL_SYSTEM_NPMRC="$work/system-npmrc" \
  "$root/scripts/install-deps.sh" clients
check "install-deps.sh with Node.js 18 on PATH: the checked Node.js $version in the prefix, with its headers" \
  '[ $status -eq 0 ] && [ "$("$prefix/bin/node" --version)" = "v$version" ] && [ -f "$prefix/include/node/common.gypi" ] &&
   [ ! -e "$work/apt-calls" ]'
check "... and the checked npm $npm_version beside it, which runs on it" \
  '[ "$(PATH="$prefix/bin:$PATH" "$prefix/bin/npm" --version)" = "$npm_version" ] &&
   [ "$(readlink -f "$prefix/bin/npm")" = "$prefix/lib/node_modules/npm/bin/npm-cli.js" ]'
check "... which reads the system's npm configuration (its cafile or proxy behind a TLS-intercepting proxy)" \
  '[ "$(PATH="$prefix/bin:$PATH" "$prefix/bin/npm" config get maxsockets)" = 7 ]'

run env PATH="$fakes:$PATH" "$root/scripts/fetch-node22.sh" linux-x64
check "Node.js 22 downloaded once: fetch-node22.sh takes the tarball install-deps.sh had it fetch" \
  '[ $status -eq 0 ] && [ "$(grep -c "node-linux-x64@" "$work/packed")" -eq 1 ] &&
   [ "$("$work/node22/linux-x64/node" --version)" = "v$version" ]'

# The Node client test's install, with the prefix's Node.js first on PATH,
# as on a machine where install-deps.sh installed it into /usr/local.
client_install() {
  run env PATH="$prefix/bin:$PATH" QUORVEL_NODE_CLIENT_DIR="$client" "$root/scripts/install-node-client.sh"
}
addon=$client/node_modules/better-sqlite3/build/Release/better_sqlite3.node
needed() { readelf -d "$addon" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | tr '\n' ' '; }
# served: Node.js 22 opens a database with the module, loads MODULE into it
# and runs the README's query.
served() {
  NODE_PATH="$client/node_modules" "$prefix/bin/node" -e '
    const Database = require("better-sqlite3");
    const db = new Database(":memory:");
    db.loadExtension(process.argv[1]);
    console.log(JSON.stringify(db.prepare("SELECT server_path_ns(\x27-5:/tmp\x27) AS ns, server_path_rel(\x27-5:/tmp\x27) AS rel").get()));
  ' "$module"
}
client_install
# node-gyp's generated Makefile names the node-gyp and the Node.js headers
# that built the module.
makefile=$client/node_modules/better-sqlite3/build/Makefile
check "better-sqlite3 built by the node-gyp of the npm beside Node.js 22, against its headers" \
  '[ $status -eq 0 ] && grep -q "\"-Dnode_gyp_dir=$prefix/lib/node_modules/npm/node_modules/node-gyp\"" "$makefile" &&
   grep -q "\"-Dnode_root_dir=$prefix\"" "$makefile"'
check "... needing no libnode ($(needed))" '[ -f "$addon" ] && ! needed | grep -q libnode'
check "... and Node.js 22 opens a database with it and loads the module" \
  '[ "$(served 2>&1)" = "{\"ns\":-5,\"rel\":\"/tmp\"}" ]'

touch -d @1000000000 "$addon"
client_install
check "run again, it keeps the module it built" '[ $status -eq 0 ] && [ "$(stat -c %Y "$addon")" = 1000000000 ]'

# A module as Debian's node-gyp links it: it needs Debian's libnode.
echo 'int quorvel_stand_in;' >"$work/stub.c"
cc -shared -fPIC -Wl,-soname,libnode.so.108 -o "$work/libnode.so.108" "$work/stub.c" &&
  cc -shared -fPIC -Wl,--no-as-needed -o "$addon" "$work/stub.c" "$work/libnode.so.108"
client_install
check "one that needs libnode.so.108 is named and built again, for Node.js 22" \
  '[ $status -eq 0 ] && grep -q "needs libnode.so.108" <<<"$output" && ! needed | grep -q libnode &&
   [ "$(served 2>&1)" = "{\"ns\":-5,\"rel\":\"/tmp\"}" ]'

finish
