#!/usr/bin/python3
"""lay_sources.py DIR

The C++ sources of the static library for the source packages (the Go
module, the Rust crate), which compile them with their own build tools
(cgo, the cc crate) instead of CMake, laid out in DIR (emptied first):

  DIR/include/quorvel_sqlite_ext.h    the header
  DIR/lib/order/, lib/server_path/    the pure sources, as in lib/
  DIR/lib/sqlite/entry_point.cpp and the glue's headers
  DIR/compare/PROCESSOR/              for each processor of
                                      packaging/sources/arches.tsv, the
                                      units of its builds of the compare and
                                      their builds.tsv, which
                                      cmake/CompareSources.cmake writes from
                                      the one table of builds
  DIR/LICENSE

Compiled with SQLITE_CORE, -std=c++20, DIR/lib, DIR/include and the folder
of the processor's compare_build_list.hpp on the include path, and each
unit with its options of builds.tsv. Every file is written with mode 644
and nothing else of the tree (no time, no path) goes into them.
"""
import os
import shutil
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
LIB = ("order", "server_path")
GLUE = ("entry_point.cpp", "function_callbacks.hpp", "linked_sqlite.hpp")


def arches():
    """The rows of packaging/sources/arches.tsv: (processor, go, rust)."""
    rows = []
    with open(os.path.join(ROOT, "packaging", "sources", "arches.tsv"), encoding="utf-8") as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            fields = line.rstrip("\n").split("\t")
            if len(fields) != 3 or not all(fields):
                sys.exit("packaging/sources/arches.tsv: malformed line: %r" % line)
            if fields[0] != "processor":
                rows.append(tuple(fields))
    return rows


def builds(out, processor):
    """The builds of PROCESSOR in OUT, fastest first: (name, options, list_dir)."""
    rows = []
    with open(os.path.join(out, "compare", processor, "builds.tsv"), encoding="utf-8") as f:
        for line in f:
            name, options, list_dir = line.rstrip("\n").split("\t")
            rows.append((name, options.split(), list_dir))
    return rows


def copy(src, dst):
    os.makedirs(os.path.dirname(dst), exist_ok=True)
    shutil.copyfile(src, dst)
    os.chmod(dst, 0o644)


def lay(out):
    if os.path.exists(out):
        shutil.rmtree(out)
    copy(os.path.join(ROOT, "include", "quorvel_sqlite_ext.h"), os.path.join(out, "include", "quorvel_sqlite_ext.h"))
    for part in LIB:
        for name in sorted(os.listdir(os.path.join(ROOT, "lib", part))):
            if name.endswith((".cpp", ".hpp")):
                copy(os.path.join(ROOT, "lib", part, name), os.path.join(out, "lib", part, name))
    for name in GLUE:
        copy(os.path.join(ROOT, "lib", "sqlite", name), os.path.join(out, "lib", "sqlite", name))
    copy(os.path.join(ROOT, "LICENSE"), os.path.join(out, "LICENSE"))
    processors = ";".join(row[0] for row in arches())
    subprocess.run(["cmake", "-DOUT=" + os.path.join(out, "compare"), "-DPROCESSORS=" + processors,
                    "-P", os.path.join(ROOT, "cmake", "CompareSources.cmake")], check=True)
    for top, _, files in os.walk(out):
        for name in files:
            os.chmod(os.path.join(top, name), 0o644)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    lay(sys.argv[1])
