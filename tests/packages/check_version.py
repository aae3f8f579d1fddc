#!/usr/bin/python3
"""check_version.py SOURCE_DIR VERSION: what names the version names the project's.

The version is set in one place, project(... VERSION ...) in CMakeLists.txt;
each build writes it into its build manifest, which packaging/version.sh
reads for every package script, and the test passes it here. What must repeat
it is checked against it here: the newest entry of each changelog
(packaging/debian/changelog, which Debian requires to match the packages,
and CHANGELOG.md), and every package file name in README.md, docs/*.md and
the packages' READMEs, whose snippets and install lines name the files a
release holds. Prints one line per place and "N passed, N failed".
"""
import glob
import os
import re
import sys

# A package's file name up to its version: libsqlite3-mod-quorvel[-dev]_V_,
# quorvel-sqlite-ext-V.tgz, quorvel_sqlite_ext-V-PLATFORM...
FILE_NAME = re.compile(r"(?:libsqlite3-mod-quorvel(?:-dev)?_|quorvel[-_]sqlite[-_]ext-)(\d+(?:\.\d+)+)")


def read(root, name):
    with open(os.path.join(root, name), encoding="utf-8") as f:
        return f.read()


def main():
    root, version = sys.argv[1], sys.argv[2]
    checks = []
    first = read(root, "packaging/debian/changelog").split("\n", 1)[0]
    m = re.match(r"\S+ \(([^)]*)\)", first)
    checks.append(("packaging/debian/changelog: newest entry", m.group(1) if m else first, version))
    releases = re.findall(r"^## (\d+(?:\.\d+)+)\b", read(root, "CHANGELOG.md"), re.M)
    checks.append(("CHANGELOG.md: newest entry", releases[0] if releases else None, version))

    pages = ["README.md"] + sorted(glob.glob("docs/*.md", root_dir=root)) + \
        sorted(glob.glob("packaging/*/README*", root_dir=root))
    named = 0
    for page in pages:
        for number, line in enumerate(read(root, page).split("\n"), 1):
            for m in FILE_NAME.finditer(line):
                checks.append(("%s:%d: %s" % (page, number, m.group(0)), m.group(1), version))
                named += 1
    # Found nowhere, the pattern would no longer match the docs' file names.
    checks.append(("package file names found in the docs", named > 0, True))

    failed = 0
    for what, got, expected in checks:
        if got == expected:
            print("ok    %s" % what)
        else:
            print("FAIL  %s: %r, not the version of CMakeLists.txt, %r" % (what, got, expected))
            failed += 1
    print("%d passed, %d failed" % (len(checks) - failed, failed))
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
