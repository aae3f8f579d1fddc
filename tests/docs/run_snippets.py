#!/usr/bin/python3
"""Runs the usage snippets of README.md and docs/*.md exactly as they are written there.

A snippet is a fenced code block preceded by a line

    <!-- snippet: KIND -->

and, when it prints something, followed by a line "Output:" and a fenced
block with exactly what it must print. KIND says how it runs, from the
repository root, against the release build:

    python   Debian's /usr/bin/python3 (built with extension loading); every
             sqlite3 connection still open at exit must refuse SQL's
             load_extension() ("not authorized")
    node     node, with better-sqlite3 from build/node
    node22   Node.js 22 from build/third_party/node22 (scripts/fetch-node22.sh)
    c        compiled with cc against the system SQLite, then run
    c-static compiled with cc against build/release/libquorvel_sqlite_ext.a
    shell    bash
    package  bash, after `make package` (run by `make test-package` only)
    dist     bash, after `make dist` (run by `make test-reproducible` only)
    sql      the sqlite3 shell, with the module loaded by .load
    wasm     an ES module run by node in build/wasm-test/project, where
             tests/wasm/run.sh installed the npm package and
             @sqlite.org/sqlite-wasm (run by `make test-wasm` only)

and the hosts that `make test-hosts` installs and runs (kind "hosts" runs
all of them):

    go        a main package, `go run` with Debian's Go and mattn's go-sqlite3
              (GOPATH mode, offline)
    go-static the same, built by cgo with -Iinclude and
              build/release/libquorvel_sqlite_ext.a
    java      a source file, `java -cp /usr/share/java/sqlite-jdbc.jar`
    ruby      Debian's ruby, with ruby-sqlite3
    php       a file, `php -d sqlite3.extension_dir=$PWD/build/release`
    perl      Debian's perl, with DBD::SQLite
    tcl       a file, tclsh, with Debian's libsqlite3-tcl
    bun       a file, Bun from build/third_party/bun
    deno      a file, `deno run --allow-ffi`, Deno from build/third_party/deno
    libsql    node, with libSQL's binding from build/libsql

and the frameworks of docs/frameworks.md, which `make test-frameworks`
installs, with the packages it builds installed as a user installs them
(kind "frameworks" runs all of them):

    python-frameworks  the Python of the venv build/frameworks/venv (Debian's
                       python3 with its site packages: SQLAlchemy, Django,
                       peewee, aiosqlite), the wheel installed in it
    node-frameworks    node, with the npm frameworks and the npm package
                       installed in build/frameworks/node
    php-ffi            a file, Debian's php (PDO, FFI)

and the hosts of the recipes in docs/frameworks.md that `make test-recipes`
installs (Mono, LuaJIT, R, rusqlite, OCaml, GDAL, Qt, Emacs): kinds mono,
luajit, r, rust, ocaml, gdal, qt and emacs, as tests/recipes/recipe_kinds.py
says (kind "recipes" runs all of them).

and the tools of docs/tools.md and the hosts of docs/frameworks.md that
`make test-tools` installs (ODBC, php-fpm, VisiData, sqlcipher, SpatiaLite,
sqldiff, Sequel, ActiveRecord, Lua 5.4): kinds tools, pyodbc, visidata,
ruby-orm, lua-c and lua54, as tests/tools/tool_kinds.py says (kind "tools"
runs all of them).

Usage: run_snippets.py KIND [FILE]
KIND "all" runs every snippet of FILE (default README.md) but the package,
host, framework, recipe, tool, dist and wasm ones.
Prints one line per snippet and "N passed, N failed"; exits 1 on any failure
or when FILE has no snippet of that kind.
"""
import os
import re
import signal
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tests", "recipes"))
sys.path.insert(0, os.path.join(ROOT, "tests", "tools"))
import recipe_kinds  # noqa: E402
import tool_kinds  # noqa: E402
RECIPES = recipe_kinds.KINDS
TOOLS = tool_kinds.KINDS
MODULE = "./build/release/quorvel_sqlite_ext"
HOSTS = ("go", "go-static", "java", "ruby", "php", "perl", "tcl", "bun", "deno", "libsql")
FRAMEWORKS = ("python-frameworks", "node-frameworks", "php-ffi")
# The file each host runs its snippet from (the others take it as an argument).
HOST_FILES = {"go": "main.go", "go-static": "main.go", "java": "Main.java", "php": "app.php",
              "tcl": "app.tcl", "bun": "app.js", "deno": "app.mjs", "php-ffi": "app.php"}


def snippets(text, kind):
    pattern = re.compile(
        r"<!-- snippet: (?P<kind>[\w-]+) -->\n```[^\n]*\n(?P<code>.*?)```\n"
        r"(?:\s*Output:\n```[^\n]*\n(?P<output>.*?)```\n)?",
        re.S)
    for m in pattern.finditer(text):
        found = m.group("kind")
        if kind == found or (kind == "all" and found not in ("package", "dist", "wasm") + HOSTS + FRAMEWORKS + RECIPES + TOOLS) \
                or (kind == "hosts" and found in HOSTS) or (kind == "frameworks" and found in FRAMEWORKS) \
                or (kind == "recipes" and found in RECIPES) or (kind == "tools" and found in TOOLS):
            line = text.count("\n", 0, m.start()) + 1
            yield line, m.group("kind"), m.group("code"), m.group("output")


# Run before a python snippet: every sqlite3 connection the snippet opens is
# remembered (sqlite3.Connection takes no weak reference), and at exit each one still open must refuse SQL's
# load_extension() with "not authorized": a snippet that enables loading
# must close it again, or any SQL its program runs could load a module.
PYTHON_LOADING_CLOSED = """
import atexit as _q_atexit, os as _q_os, sqlite3 as _q_sqlite3, sys as _q_sys
_q_connections = []
_q_connect = _q_sqlite3.connect
def _q_remembering_connect(*args, **kwargs):
    connection = _q_connect(*args, **kwargs)
    _q_connections.append(connection)
    return connection
_q_sqlite3.connect = _q_remembering_connect
def _q_check_loading_closed():
    for connection in _q_connections:
        try:
            connection.execute("SELECT load_extension('/nonexistent/planted')")
            answer = "loaded"
        except _q_sqlite3.ProgrammingError:
            continue  # closed
        except _q_sqlite3.Error as error:
            answer = str(error)
        if answer != "not authorized":
            print("SQL load_extension() left open on a connection: " + answer, file=_q_sys.stderr)
            _q_sys.stderr.flush()
            _q_os._exit(3)
_q_atexit.register(_q_check_loading_closed)
del _q_atexit
"""


def run(kind, code):
    env = dict(os.environ)
    with tempfile.TemporaryDirectory() as tmp:
        if kind == "python":
            cmd = ["/usr/bin/python3", "-c", PYTHON_LOADING_CLOSED + code]
        elif kind == "node":
            env["NODE_PATH"] = os.path.join(ROOT, "build", "node", "node_modules")
            cmd = ["node", "-e", code]
        elif kind == "node22":
            env["NODE_NO_WARNINGS"] = "1"  # node:sqlite's ExperimentalWarning
            cmd = [os.path.join(ROOT, "build", "third_party", "node22", "linux-x64", "node"), "-e", code]
        elif kind == "wasm":
            project = os.path.join(ROOT, "build", "wasm-test", "project")
            source = os.path.join(project, "snippet.mjs")
            with open(source, "w") as f:
                f.write(code)
            cmd = ["node", source]
        elif kind in ("c", "c-static"):
            source = os.path.join(tmp, "snippet.c")
            binary = os.path.join(tmp, "snippet")
            with open(source, "w") as f:
                f.write(code)
            if kind == "c":
                build = ["cc", "-Wall", "-Werror", source, "-o", binary, "-lsqlite3"]
            else:
                build = ["cc", "-Wall", "-Werror", "-Iinclude", source, "build/release/libquorvel_sqlite_ext.a",
                         "-o", binary, "-lsqlite3"]
            compiled = subprocess.run(build, cwd=ROOT, capture_output=True, text=True)
            if compiled.returncode != 0:
                return compiled.returncode, compiled.stdout + compiled.stderr
            cmd = [binary]
        elif kind in RECIPES or kind in TOOLS:
            builds, cmd = (recipe_kinds if kind in RECIPES else tool_kinds).command(kind, code, tmp, env, ROOT)
            for build in builds:
                built = subprocess.run(build, cwd=ROOT, env=env, capture_output=True, text=True)
                if built.returncode != 0:
                    return built.returncode, built.stdout + built.stderr
        elif kind in HOSTS or kind in FRAMEWORKS:
            cmd = host_command(kind, code, tmp, env)
        elif kind in ("shell", "package", "dist"):
            cmd = ["bash", "-euo", "pipefail", "-c", code]
        elif kind == "sql":
            cmd = ["sqlite3", "-batch", ":memory:", "-cmd", ".load " + MODULE]
        else:
            raise SystemExit("unknown snippet kind: " + kind)
        try:
            result = subprocess.run(cmd, cwd=ROOT, env=env, capture_output=True, text=True,
                                    input=code if kind == "sql" else None, timeout=120)
        except subprocess.TimeoutExpired as e:
            return -1, "timed out after %d s; printed:\n%s" % (e.timeout, (e.stdout or b"").decode(errors="replace"))
        return result.returncode, result.stdout + result.stderr


def host_command(kind, code, tmp, env):
    if kind in HOST_FILES:
        source = os.path.join(tmp, HOST_FILES[kind])
        with open(source, "w") as f:
            f.write(code)
    if kind in ("go", "go-static"):
        env.update(GO111MODULE="off", GOPATH="/usr/share/gocode", GOFLAGS="",
                   GOCACHE=os.path.join(ROOT, "build", "hosts", "gocache"))
        if kind == "go-static":
            env.update(CGO_CFLAGS="-I" + os.path.join(ROOT, "include"),
                       CGO_LDFLAGS=os.path.join(ROOT, "build", "release", "libquorvel_sqlite_ext.a"))
        return ["go", "run", source]
    if kind == "java":
        return ["java", "-cp", "/usr/share/java/sqlite-jdbc.jar", source]
    if kind == "ruby":
        return ["ruby", "-e", code]
    if kind == "php":
        return ["php", "-d", "sqlite3.extension_dir=" + os.path.join(ROOT, "build", "release"), source]
    if kind == "php-ffi":
        return ["php", source]
    if kind == "python-frameworks":
        return [os.path.join(ROOT, "build", "frameworks", "venv", "bin", "python"), "-c", code]
    if kind == "node-frameworks":
        env["NODE_PATH"] = os.path.join(ROOT, "build", "frameworks", "node", "node_modules")
        return ["node", "-e", code]
    if kind == "perl":
        return ["perl", "-e", code]
    if kind == "tcl":
        return ["tclsh", source]
    if kind == "bun":
        return [os.path.join(ROOT, "build", "third_party", "bun", "bun"), source]
    if kind == "deno":
        env.update(DENO_DIR=os.path.join(tmp, "deno"), DENO_NO_UPDATE_CHECK="1", NO_COLOR="1")
        return [os.path.join(ROOT, "build", "third_party", "deno", "deno"), "run", "--allow-ffi", source]
    env["NODE_PATH"] = os.path.join(ROOT, "build", "libsql", "node_modules")
    return ["node", "-e", code]


def describe_status(status, kind):
    """How a snippet's process ended, in words: "exit status 1", or for one
    killed by a signal (a negative status from subprocess) "killed by signal
    11 (segmentation fault)". bash, which runs the shell kinds, exits with
    128 + N when a command it ran was killed by signal N."""
    if status > 128 and kind in ("shell", "package", "dist"):
        return "exit status %d: a command in it was %s" % (status, describe_status(128 - status, kind))
    if status >= 0:
        return "exit status %d" % status
    number = -status
    try:
        name = signal.strsignal(number)
    except ValueError:
        name = None
    if not name or name.startswith("Unknown signal"):
        return "killed by signal %d" % number
    return "killed by signal %d (%s)" % (number, name[0].lower() + name[1:])


def main():
    kind = sys.argv[1]
    path = os.path.abspath(sys.argv[2] if len(sys.argv) > 2 else os.path.join(ROOT, "README.md"))
    name = os.path.relpath(path, ROOT)
    with open(path, encoding="utf-8") as f:
        text = f.read()
    passed = failed = 0
    for line, snippet_kind, code, expected in snippets(text, kind):
        status, output = run(snippet_kind, code)
        ok = status == 0 and (expected is None or output.rstrip() == expected.rstrip())
        print(("ok    " if ok else "FAIL  ") + "%s:%d (%s)" % (name, line, snippet_kind))
        if not ok:
            print("  %s; printed:%s" % (describe_status(status, snippet_kind), ("\n" + output) if output else " nothing"))
            if expected is not None:
                print("  expected:\n%s" % expected)
        passed += ok
        failed += not ok
    print("%d passed, %d failed" % (passed, failed))
    sys.exit(0 if failed == 0 and passed > 0 else 1)


if __name__ == "__main__":
    main()
