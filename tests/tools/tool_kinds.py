"""How the snippets of the tools in docs/tools.md and of the Ruby ORMs, the
Lua 5.4 C module and php-fpm in docs/frameworks.md run: the tools that
`make test-tools` installs (scripts/install-deps.sh tools), each from
Debian's packages, from the repository root. Used by
tests/docs/run_snippets.py (kind "tools" runs all of them):

    tools         bash, with the tools on PATH (unixODBC's isql and the
                  SQLite ODBC driver, php-fpm and cgi-fcgi, sqlcipher,
                  SpatiaLite, sqldiff, VisiData)
    pyodbc        Debian's /usr/bin/python3, with pyodbc and the SQLite
                  ODBC driver
    visidata      a ~/.visidatarc: VisiData (vd) reads it from a HOME of its
                  own, and opens the table files of a database of the seven
                  paths (a WITHOUT ROWID table keyed by a DIRTRAVERSE
                  column, made with the module) in batch mode:
                  `vd -b -f sqlite files.db +:files:: -o -`, which prints the
                  table as TSV (its progress lines on standard error
                  shown only when it fails)
    ruby-orm      Debian's ruby, with Sequel and ActiveRecord (ruby-sequel,
                  ruby-activerecord, ruby-sqlite3)
    lua-c         a C file, built as the Lua 5.4 C module
                  build/tools/lua/quorvel.so against the static library:
                  `cc -shared -fPIC -I/usr/include/lua5.4 -Iinclude FILE
                  build/release/libquorvel_sqlite_ext.a -lsqlite3`
    lua54         a Lua file, run by lua5.4 (LuaSQL's luasql.sqlite3), with
                  build/tools/lua on package.cpath (after a lua-c snippet)
"""
import os

KINDS = ("tools", "pyodbc", "visidata", "ruby-orm", "lua-c", "lua54")
FILES = {"pyodbc": "app.py", "visidata": ".visidatarc", "ruby-orm": "app.rb", "lua-c": "quorvel.c", "lua54": "app.lua"}
SEVEN = "('/b/z'), ('/a/x/1'), ('/a/y'), ('/c'), ('/a/x'), ('/b'), ('/a')"


def command(kind, code, tmp, env, root):
    """The builds, then the command, that run the snippet CODE of KIND."""
    if kind in FILES:
        source = os.path.join(tmp, FILES[kind])
        with open(source, "w") as f:
            f.write(code)
    if kind == "tools":
        return [], ["bash", "-euo", "pipefail", "-c", code]
    if kind == "pyodbc":
        return [], ["/usr/bin/python3", source]
    if kind == "visidata":
        env.update(HOME=tmp)
        db = os.path.join(tmp, "files.db")
        make = ["sqlite3", "-bail", db, "-cmd", ".load ./build/release/quorvel_sqlite_ext",
                "CREATE TABLE files(path TEXT COLLATE DIRTRAVERSE PRIMARY KEY) WITHOUT ROWID;"
                "INSERT INTO files VALUES %s;" % SEVEN]
        # Its progress lines ("opening ...", "saving ...") go to standard
        # error, which is shown only when it fails.
        return [make], ["bash", "-c", 'vd -b -f sqlite "$1" +:files:: -o - 2>"$2" || { status=$?; cat "$2"; exit $status; }',
                        "vd", db, os.path.join(tmp, "vd.log")]
    if kind == "ruby-orm":
        return [], ["ruby", source]
    if kind == "lua-c":
        out = os.path.join(root, "build", "tools", "lua")
        os.makedirs(out, exist_ok=True)
        return [], ["cc", "-shared", "-fPIC", "-Wall", "-Werror", "-I/usr/include/lua5.4", "-Iinclude", source,
                    "build/release/libquorvel_sqlite_ext.a", "-lsqlite3", "-o", os.path.join(out, "quorvel.so")]
    if kind == "lua54":
        env.update(LUA_CPATH=os.path.join(root, "build", "tools", "lua", "?.so") + ";;")
        return [], ["lua5.4", source]
    raise SystemExit("unknown tool kind: " + kind)
