#!/usr/bin/python3
"""Runs the usage snippets of README.md and docs/*.md exactly as they are written there.

A snippet is a fenced code block preceded by a line

    <!-- snippet: KIND -->

and, when it prints something, followed by a line "Output:" and a fenced
block with exactly what it must print. KIND says how it runs, from the
repository root, against the release build:

    python   Debian's /usr/bin/python3 (built with extension loading)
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

Usage: readme_snippets.py KIND [FILE]
KIND "all" runs every snippet of FILE (default README.md) but the package,
the host, the dist and the wasm ones.
Prints one line per snippet and "N passed, N failed"; exits 1 on any failure
or when FILE has no snippet of that kind.
"""
import os
import re
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
MODULE = "./build/release/quorvel_sqlite_ext"
HOSTS = ("go", "go-static", "java", "ruby", "php", "perl", "tcl", "bun", "deno", "libsql")
# The file each host runs its snippet from (the others take it as an argument).
HOST_FILES = {"go": "main.go", "go-static": "main.go", "java": "Main.java", "php": "app.php",
              "tcl": "app.tcl", "bun": "app.js", "deno": "app.mjs"}


def snippets(text, kind):
    pattern = re.compile(
        r"<!-- snippet: (?P<kind>[\w-]+) -->\n```[^\n]*\n(?P<code>.*?)```\n"
        r"(?:\s*Output:\n```[^\n]*\n(?P<output>.*?)```\n)?",
        re.S)
    for m in pattern.finditer(text):
        found = m.group("kind")
        if kind == found or (kind == "all" and found not in ("package", "dist", "wasm") and found not in HOSTS) \
                or (kind == "hosts" and found in HOSTS):
            line = text.count("\n", 0, m.start()) + 1
            yield line, m.group("kind"), m.group("code"), m.group("output")


def run(kind, code):
    env = dict(os.environ)
    with tempfile.TemporaryDirectory() as tmp:
        if kind == "python":
            cmd = ["/usr/bin/python3", "-c", code]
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
        elif kind in HOSTS:
            cmd = host_command(kind, code, tmp, env)
        elif kind in ("shell", "package", "dist"):
            cmd = ["bash", "-euo", "pipefail", "-c", code]
        elif kind == "sql":
            cmd = ["sqlite3", "-batch", ":memory:", "-cmd", ".load " + MODULE]
        else:
            raise SystemExit("unknown snippet kind: " + kind)
        result = subprocess.run(cmd, cwd=ROOT, env=env, capture_output=True, text=True,
                                input=code if kind == "sql" else None, timeout=120)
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
            print("  exit status %d; printed:\n%s" % (status, output))
            if expected is not None:
                print("  expected:\n%s" % expected)
        passed += ok
        failed += not ok
    print("%d passed, %d failed" % (passed, failed))
    sys.exit(0 if failed == 0 and passed > 0 else 1)


if __name__ == "__main__":
    main()
