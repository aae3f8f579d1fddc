#!/usr/bin/env bash
# check_frameworks.sh
#
# The frameworks and ORMs of docs/frameworks.md, with the packages as users
# install them. Builds, from the release module as packaging/stage.sh
# stages it, the npm package and the manylinux x86_64 wheel into
# build/frameworks/packages; installs the tarball beside the frameworks in
# build/frameworks/node (npm install --offline) and the wheel into
# build/frameworks/venv, a venv of Debian's /usr/bin/python3 with its site
# packages (pip install --no-index). Then the loaders' refusals of each
# framework's objects (refusals.py, refusals.js) and every snippet of
# docs/frameworks.md.
# Needs scripts/install-frameworks.sh (make test-frameworks runs it first).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
out=build/frameworks/packages
packaging/stage.sh release >/dev/null
tags=$(packaging/platforms.sh build=release wheels)
tarball=$(packaging/npm/build-npm.sh "$out" release)
wheel=$(packaging/python/build-wheels.sh "$out" "$(tr , '\n' <<<"$tags" | grep -m1 '^manylinux_')")

(cd build/frameworks/node &&
  npm install --offline --no-save --no-audit --no-fund --loglevel=error "$tarball" >/dev/null)
venv=build/frameworks/venv
[ -x "$venv/bin/pip" ] || /usr/bin/python3 -m venv --system-site-packages "$venv"
"$venv/bin/pip" install --quiet --no-index --force-reinstall "$wheel"

fail=0
"$venv/bin/python" tests/frameworks/refusals.py || fail=1
NODE_PATH=$root/build/frameworks/node/node_modules node tests/frameworks/refusals.js || fail=1
/usr/bin/python3 tests/docs/run_snippets.py frameworks docs/frameworks.md || fail=1
exit $fail
