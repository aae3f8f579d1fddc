#!/usr/bin/env bash
# check_python_wheels.sh DIST_DIR
#
# The wheels as a user meets them. This machine's manylinux one is
# installed with `pip install --no-index` into a venv made from Debian's
# /usr/bin/python3 (with its site packages, for apsw), where load() must
# work with sqlite3 and apsw connections and leave extension loading off; a
# Python built without extension loading (the pyenv python3 here is one)
# must get load()'s clear error, and anything else that load() cannot load
# its TypeError (an aiosqlite-like connection: load_async()). Every wheel of
# packaging/platforms.tsv: its tag, its module built for that platform (as
# file(1) sees it), and for manylinux_X_Y no glibc symbol newer than X.Y;
# the manylinux wheels of other processors' modules in their builds' SQL
# runners under qemu-user.
# Each musllinux wheel carries the very module of the manylinux wheel of its
# platform, which needs only libc.so.6 and only symbols musl's libc defines
# (Debian's x86-64 musl; the C names are the same on aarch64, for which
# Debian has no musl toolchain). check_musl.sh runs the x86-64 one in a musl
# host.
set -euo pipefail
dist=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
failed() { echo "FAILED: $*" >&2; fail=1; }
version=$("$here/../../packaging/version.sh")
rows=$("$here/../../packaging/platforms.sh" build triple module file wheels)

# wheel_check PLATFORM MODULE FILE_DESCRIPTION [MANYLINUX_TWIN]
wheel_check() {
  local whl=$dist/quorvel_sqlite_ext-$version-py3-none-$1.whl
  [ -f "$whl" ] || { failed "no wheel $whl"; return; }
  local tag
  tag=$(unzip -p "$whl" "quorvel_sqlite_ext-$version.dist-info/WHEEL" | sed -n 's/^Tag: //p')
  [ "$tag" = "py3-none-$1" ] || failed "$1 wheel tagged $tag"
  unzip -p "$whl" "quorvel_sqlite_ext-$version.dist-info/WHEEL" | grep -qx 'Root-Is-Purelib: false' ||
    failed "$1 wheel claims to be pure"
  unzip -q -o "$whl" "quorvel_sqlite_ext/$2" -d "$work/$1" || { failed "$1 wheel has no $2"; return; }
  file -b "$work/$1/quorvel_sqlite_ext/$2" | grep -q "^$3" ||
    failed "$1 wheel's $2 is $(file -b "$work/$1/quorvel_sqlite_ext/$2")"
  case "$1" in manylinux_*)
    local newest glibc
    glibc=$(sed 's/^manylinux_\([0-9]*\)_\([0-9]*\)_.*/\1.\2/' <<<"$1")
    newest=$(readelf -W --dyn-syms "$work/$1/quorvel_sqlite_ext/$2" | grep -o '@GLIBC_[0-9.]*' | sed 's/@GLIBC_//' | sort -uV | tail -1)
    [ "$(printf '%s\n%s\n' "$newest" "$glibc" | sort -V | tail -1)" = "$glibc" ] ||
      failed "$1 wheel's module needs glibc $newest"
  esac
  case "$1" in musllinux_*)
    local twin=$work/${4:-}/quorvel_sqlite_ext/$2 module=$work/$1/quorvel_sqlite_ext/$2
    [ -n "${4:-}" ] || failed "$1 wheel has no manylinux wheel of its platform beside it"
    [ -z "${4:-}" ] || cmp -s "$module" "$twin" || failed "$1 wheel's module differs from $4's"
    local needed missing
    needed=$(readelf -d "$module" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | tr '\n' ' ')
    [ "$needed" = "libc.so.6 " ] || failed "$1 wheel's module needs $needed"
    # Strong undefined symbols of the module; symbols musl's libc defines.
    missing=$(comm -23 <(readelf -W --dyn-syms "$module" | awk '$7 == "UND" && $5 == "GLOBAL" {sub(/@.*/, "", $8); print $8}' | sort -u) \
                       <(readelf -W --dyn-syms "$musl_libc" | awk '$7 != "UND" && $8 != "" {print $8}' | sort -u) | tr '\n' ' ')
    [ -z "$missing" ] || failed "$1 wheel's module needs symbols musl lacks: $missing"
  esac
  echo "ok    $(basename "$whl")"
}
musl_libc=/lib/x86_64-linux-musl/libc.so
host_wheel=""
# foreign_run BUILD TRIPLE PLATFORM MODULE: the module of a manylinux wheel
# of another processor loaded by its build's SQL runner under qemu-user,
# the SQL files' collation checks (armhf's also as a CPU without NEON).
foreign_run() {
  local qemu=qemu-${2%%-*} cpus=("") cpu
  [ "$2" != arm-linux-gnueabihf ] || cpus=(cortex-a15 "cortex-a15,neon=off")
  for cpu in "${cpus[@]}"; do
    if "$qemu" ${cpu:+-cpu "$cpu"} -L "/usr/$2" "$here/../../build/$1/tests/quorvel_sql_runner" \
         "$work/$3/quorvel_sqlite_ext/$4" "$here/../sql/collation.sql" >"$work/foreign.txt" 2>&1; then
      echo "ok    the $3 wheel's module in build/$1's SQL runner under $qemu${cpu:+ -cpu $cpu}"
    else
      failed "the $3 wheel's module under $qemu${cpu:+ -cpu $cpu}: $(head -3 "$work/foreign.txt")"
    fi
  done
}
while IFS=$'\t' read -r build triple module description wheels; do
  # manylinux sorts first: a musllinux wheel is compared with it.
  manylinux=""
  for tag in $(tr , '\n' <<<"$wheels" | sort); do
    case "$tag" in manylinux_*) manylinux=${manylinux:-$tag} ;; esac
    wheel_check "$tag" "$module" "$description" "$([[ $tag == musllinux_* ]] && echo "$manylinux")"
  done
  if [ "$triple" = "$(gcc -dumpmachine)" ]; then
    host_wheel=$manylinux
  elif [ -n "$manylinux" ]; then
    foreign_run "$build" "$triple" "$manylinux" "$module"
  fi
done <<<"$rows"
[ -n "$host_wheel" ] || { failed "no manylinux wheel for this machine ($(gcc -dumpmachine)) in packaging/platforms.tsv"; exit 1; }

# Installed into a venv of Debian's Python, and used.
/usr/bin/python3 -m venv --system-site-packages "$work/venv"
"$work/venv/bin/pip" install --quiet --no-index "$dist/quorvel_sqlite_ext-$version-py3-none-$host_wheel.whl"
cat >"$work/use.py" <<'PY'
import sqlite3
import sys

import apsw
import quorvel_sqlite_ext

assert quorvel_sqlite_ext.loadable_path().startswith(sys.prefix), quorvel_sqlite_ext.loadable_path()
query = ("WITH t(p) AS (VALUES ('/a/x'), ('/b'), ('/a')) "
         "SELECT (SELECT group_concat(p, ' ') FROM (SELECT p FROM t ORDER BY p COLLATE DIRTRAVERSE)), "
         "server_path_ns('12:/a'), server_path_rel('12:/a')")

conn = sqlite3.connect(":memory:")
quorvel_sqlite_ext.load(conn)
print("sqlite3", conn.execute(query).fetchone())
try:
    conn.execute("SELECT load_extension('x')")
    print("sqlite3 extension loading left on")
except sqlite3.OperationalError as e:
    print("sqlite3 afterwards:", e)

db = apsw.Connection(":memory:")
quorvel_sqlite_ext.load(db)
print("apsw", next(db.cursor().execute(query)))
try:
    db.cursor().execute("SELECT load_extension('x')").fetchall()
    print("apsw extension loading left on")
except apsw.Error as e:
    print("apsw afterwards:", e)

class NoLoading(sqlite3.Connection):  # sqlite3 of a Python built without extension loading
    enable_load_extension = None
try:
    quorvel_sqlite_ext.load(sqlite3.connect(":memory:", factory=NoLoading))
except RuntimeError as e:
    print("no loading:", "without SQLite extension loading" in str(e))

class AsyncConnection:  # aiosqlite's Connection: both methods are coroutines
    def __init__(self):
        self.calls = []
    async def enable_load_extension(self, on):
        self.calls.append(("enable", on))
    async def load_extension(self, path):
        self.calls.append(("load", path == quorvel_sqlite_ext.loadable_path()))

class SyncLooking:  # methods that look synchronous but return coroutines
    def __init__(self):
        self.inner = AsyncConnection()
    def enable_load_extension(self, on):
        return self.inner.enable_load_extension(on)
    def load_extension(self, path):
        return self.inner.load_extension(path)

# load() on what it cannot load: a TypeError naming what it takes, and
# what it says of that kind of value; nothing run.
for name, conn, says in [
    ("object()", object(), None),
    ("None", None, None),
    ("a module", sqlite3, None),
    ("an aiosqlite-like connection", AsyncConnection(), "await quorvel_sqlite_ext.load_async(conn)"),
    ("methods returning coroutines", SyncLooking(), "returned an awaitable"),
]:
    try:
        quorvel_sqlite_ext.load(conn)
        print("refused", name, "no error")
    except TypeError as e:
        text = str(e)
        named = "sqlite3.Connection" in text and "apsw.Connection" in text and "load_async()" in text
        print("refused", name, named and (says is None or says in text),
              getattr(conn, "calls", getattr(getattr(conn, "inner", None), "calls", [])))

# load_async(): an aiosqlite-like connection awaited in order; a sqlite3 one loaded.
import asyncio
conn = AsyncConnection()
asyncio.run(quorvel_sqlite_ext.load_async(conn))
print("load_async aiosqlite-like", conn.calls)
plain = sqlite3.connect(":memory:")
asyncio.run(quorvel_sqlite_ext.load_async(plain))
print("load_async sqlite3", plain.execute("SELECT server_path_ns('3:/')").fetchone())
try:
    asyncio.run(quorvel_sqlite_ext.load_async(object()))
except TypeError as e:
    print("load_async object()", "quorvel_sqlite_ext.load_async() got a builtins.object" in str(e))
PY
expected="sqlite3 ('/a /b /a/x', 12, '/a')
sqlite3 afterwards: not authorized
apsw ('/a /b /a/x', 12, '/a')
apsw afterwards: SQLError: not authorized
no loading: True
refused object() True []
refused None True []
refused a module True []
refused an aiosqlite-like connection True []
refused methods returning coroutines True []
load_async aiosqlite-like [('enable', True), ('load', True), ('enable', False)]
load_async sqlite3 (3,)
load_async object() True"
got=$(cd "$work" && "$work/venv/bin/python" use.py 2>&1) || true
if [ "$got" = "$expected" ]; then echo "ok    installed in a venv of /usr/bin/python3: sqlite3 and apsw"; else
  failed "in the venv:"$'\n'"$got"; fi

# A Python without extension loading, if this machine has one on PATH
# (its sqlite3.Connection lacks enable_load_extension: the check exits 0).
other=$(command -v python3)
if [ "$(readlink -f "$other")" != "$(readlink -f /usr/bin/python3)" ] &&
   "$other" -c 'import sqlite3, sys; sys.exit(hasattr(sqlite3.Connection, "enable_load_extension"))'; then
  "$other" -m venv "$work/other"
  "$work/other/bin/pip" install --quiet --no-index "$dist/quorvel_sqlite_ext-$version-py3-none-$host_wheel.whl"
  got=$("$work/other/bin/python" -c '
import sqlite3, quorvel_sqlite_ext
try:
    quorvel_sqlite_ext.load(sqlite3.connect(":memory:"))
    print("loaded")
except RuntimeError as e:
    print(e)' 2>&1) || true
  case "$got" in *"sqlite3.Connection cannot load extensions"*"built without SQLite extension loading"*)
    echo "ok    $("$other" --version) without extension loading: $got" ;;
    *) failed "$other without extension loading: $got" ;; esac
else
  echo "skip  no Python without extension loading on PATH (checked above with a stand-in connection)"
fi

if [ $fail -eq 0 ]; then echo "1 passed, 0 failed"; else echo "0 passed, 1 failed"; fi
exit $fail
