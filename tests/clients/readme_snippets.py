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

Usage: readme_snippets.py KIND [FILE]
KIND "all" runs every snippet of FILE (default README.md) but the package and
dist ones.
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


def snippets(text, kind):
    pattern = re.compile(
        r"<!-- snippet: (?P<kind>[\w-]+) -->\n```[^\n]*\n(?P<code>.*?)```\n"
        r"(?:\s*Output:\n```[^\n]*\n(?P<output>.*?)```\n)?",
        re.S)
    for m in pattern.finditer(text):
        if kind == m.group("kind") or (kind == "all" and m.group("kind") not in ("package", "dist")):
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
        elif kind in ("shell", "package", "dist"):
            cmd = ["bash", "-euo", "pipefail", "-c", code]
        elif kind == "sql":
            cmd = ["sqlite3", "-batch", ":memory:", "-cmd", ".load " + MODULE]
        else:
            raise SystemExit("unknown snippet kind: " + kind)
        result = subprocess.run(cmd, cwd=ROOT, env=env, capture_output=True, text=True,
                                input=code if kind == "sql" else None, timeout=120)
        return result.returncode, result.stdout + result.stderr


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
