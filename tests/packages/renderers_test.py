#!/usr/bin/python3
"""renderers_test.py ROOT: the package metadata that packaging/ renders,
held field by field to packaging/product.json, and packaging/platforms.sh
on malformed tables; nothing is built or installed.

  npm         package.json from packaging/npm/package.json.in: name,
              description, every keyword of both lists, license, version,
              the peer range given
  Python      pyproject.toml from packaging/python/pyproject.toml.in: the
              same fields, the module named in its package data
  Rust        Cargo.toml from packaging/rust/Cargo.toml.in: the same
              fields (the summary, built from source), at most 5 keywords
              (the gem manifest's and the Go module's are checked from the built
              gem and zip by tests/packages/check_ruby_gem.sh and
              check_go_module.sh)
  Debian      the control file of each package (packaging/debian/control.sh):
              its own synopsis, and the whole multi-line description
              and the -dev package's Depends on the runtime of its version
  synopses    each on its own package: the -dev package's names what it
              holds, the runtime's does not; both fit Debian's 80 columns
  pkg-config  quorvel_sqlite_ext.pc (cmake/PackageFiles.cmake): name,
              version, the summary in its description; the CMake version
              file's version and pointer size, the config's way up to the
              prefix from a multiarch libdir
  platforms   an empty field or a missing column fails, naming the line and
              the column; a well-formed table prints its rows
"""
import json
import os
import subprocess
import sys
import tempfile
import tomllib

ROOT = sys.argv[1] if len(sys.argv) > 1 else os.getcwd()
failures = []


def check(ok, what):
    print(("ok    " if ok else "FAIL  ") + what)
    if not ok:
        failures.append(what)


def run(*args, env=None):
    return subprocess.run(args, capture_output=True, text=True, env={**os.environ, **(env or {})})


with open(os.path.join(ROOT, "packaging", "product.json"), encoding="utf-8") as f:
    product = json.load(f)
render = [sys.executable, os.path.join(ROOT, "packaging", "product.py"), "render"]

# npm
npm = run(*render, os.path.join(ROOT, "packaging", "npm", "package.json.in"), "PROJECT_VERSION=9.8.7",
          "WASM_PEER_RANGE=3.49.1-build4 || 3.55.0-build1")
check(npm.returncode == 0, "npm: package.json renders: " + npm.stderr.strip())
if npm.returncode == 0:
    manifest = json.loads(npm.stdout)
    check(manifest["name"] == product["name"], "npm: name")
    check(manifest["version"] == "9.8.7", "npm: version")
    check(manifest["description"] == product["package_summary"], "npm: description is the package summary")
    check(manifest["keywords"] == product["keywords"] + product["npm_keywords"], "npm: every keyword of both lists")
    check(manifest["license"] == product["license"], "npm: license")
    check(manifest["peerDependencies"]["@sqlite.org/sqlite-wasm"] == "3.49.1-build4 || 3.55.0-build1",
          "npm: the peer range given")

# Python
python = run(*render, os.path.join(ROOT, "packaging", "python", "pyproject.toml.in"), "PROJECT_VERSION=9.8.7",
             "MODULE=quorvel_sqlite_ext.so")
check(python.returncode == 0, "Python: pyproject.toml renders: " + python.stderr.strip())
if python.returncode == 0:
    pyproject = tomllib.loads(python.stdout)
    project = pyproject["project"]
    check(project["name"] == product["name"], "Python: name")
    check(project["version"] == "9.8.7", "Python: version")
    check(project["description"] == product["package_summary"], "Python: description is the package summary")
    check(project["keywords"] == product["keywords"] + product["python_keywords"], "Python: every keyword of both lists")
    check(project["license"] == {"text": product["license"]}, "Python: license")
    check("quorvel_sqlite_ext.so" in pyproject["tool"]["setuptools"]["package-data"]["quorvel_sqlite_ext"],
          "Python: the module in the package data")

# Rust
cargo = run(*render, os.path.join(ROOT, "packaging", "rust", "Cargo.toml.in"), "PROJECT_VERSION=9.8.7")
check(cargo.returncode == 0, "Rust: Cargo.toml renders: " + cargo.stderr.strip())
if cargo.returncode == 0:
    package = tomllib.loads(cargo.stdout)["package"]
    check(package["name"] == product["name"], "Rust: name")
    check(package["version"] == "9.8.7", "Rust: version")
    check(package["description"] == product["summary"], "Rust: description is the summary (the crate is built from source)")
    check(package["keywords"] == product["keywords"] + product["rust_keywords"] and len(package["keywords"]) <= 5,
          "Rust: every keyword of both lists, at most 5 (crates.io's limit)")
    check(package["license"] == product["license"], "Rust: license")


# Debian: "Field: value" lines, a continuation line (" text", " ." for an
# empty one) adding to the field before it.
def control_fields(text):
    fields, name = {}, None
    for line in text.splitlines():
        if line.startswith(" "):
            fields[name].append("" if line == " ." else line[1:])
        else:
            name, value = line.split(": ", 1)
            fields[name] = [value]
    return fields


synopses = {"libsqlite3-mod-quorvel": product["debian_synopsis"],
            "libsqlite3-mod-quorvel-dev": product["debian_dev_synopsis"]}
for package, synopsis in synopses.items():
    control = run(os.path.join(ROOT, "packaging", "debian", "control.sh"), package, "9.8.7", "amd64",
                  "Maintainer <m@example.org>", "40", env={"QUORVEL_GLIBC_NEEDED": "2.14"})
    check(control.returncode == 0, f"Debian {package}: control renders: " + control.stderr.strip())
    if control.returncode != 0:
        continue
    fields = control_fields(control.stdout)
    description = fields["Description"]
    check(fields["Package"] == [package], f"Debian {package}: Package")
    check(fields["Source"] == [product["debian_source"]], f"Debian {package}: Source")
    check(fields["Version"] == ["9.8.7"], f"Debian {package}: Version")
    check(description[0] == synopsis, f"Debian {package}: its own synopsis")
    check(description[1:1 + len(product["description"])] == product["description"],
          f"Debian {package}: the whole description, line by line")
    rest = description[1 + len(product["description"]):]
    check(rest[:1] == [""] and len(rest) > 1, f"Debian {package}: then what the package holds, after an empty line")
    if package.endswith("-dev"):
        check(fields["Depends"] == ["libsqlite3-dev, libsqlite3-mod-quorvel (= 9.8.7)"],
              f"Debian {package}: Depends on libsqlite3-dev and the runtime package of its version")
check("static library" in product["debian_dev_synopsis"] and "static library" not in product["debian_synopsis"],
      "Debian: the -dev package's synopsis names its static library, the runtime's does not")
check(all(len(s) <= 80 for s in synopses.values()), "Debian: each synopsis fits 80 columns")

# The pkg-config file and the CMake package, as build-debs.sh writes them.
with tempfile.TemporaryDirectory() as work:
    written = run("cmake", "-DDIR=" + work, "-DLIBDIR=lib/x86_64-linux-gnu", "-DINCLUDEDIR=include",
                  "-DVERSION=9.8.7", "-DPOINTER_SIZE=4", "-DMODULE=quorvel_sqlite_ext.so",
                  "-DSUMMARY=" + product["summary"], "-P", os.path.join(ROOT, "cmake", "PackageFiles.cmake"))
    check(written.returncode == 0, "pkg-config, CMake: the files are written: " + written.stderr.strip())
    if written.returncode == 0:
        with open(os.path.join(work, "pkgconfig", "quorvel_sqlite_ext.pc"), encoding="utf-8") as f:
            pc = dict(line.split(": ", 1) for line in f.read().splitlines() if ": " in line and not line.startswith("#"))
        check(pc.get("Name") == "quorvel_sqlite_ext", "pkg-config: Name")
        check(pc.get("Version") == "9.8.7", "pkg-config: Version")
        check(pc.get("Description", "").startswith(product["summary"] + ";"), "pkg-config: the summary in Description")
        config_dir = os.path.join(work, "cmake", "quorvel_sqlite_ext")
        with open(os.path.join(config_dir, "quorvel_sqlite_ext-config-version.cmake"), encoding="utf-8") as f:
            version = f.read()
        check('set(PACKAGE_VERSION "9.8.7")' in version, "CMake: the version file's version")
        check('if(NOT CMAKE_SIZEOF_VOID_P STREQUAL "4")' in version, "CMake: the version file's pointer size")
        with open(os.path.join(config_dir, "quorvel_sqlite_ext-config.cmake"), encoding="utf-8") as f:
            config = f.read()
        check('"${CMAKE_CURRENT_LIST_DIR}/../../../.." ABSOLUTE' in config and work not in config,
              "CMake: the prefix four folders up from a multiarch libdir's config, no absolute path")

# platforms.sh on tables of its columns.
header = "build\tnpm\twheels\tdeb\tzip\n"
tables = {
    "well-formed": (header + "release\tlinux-x64\tmanylinux_2_17_x86_64\tamd64\t-\n", 0, "release\tamd64"),
    "an empty field": (header + "# a comment\nrelease\t\tmanylinux_2_17_x86_64\tamd64\t-\n", 2, "line 3 has an empty npm"),
    "a blank field": (header + "release\tlinux-x64\t \tamd64\t-\n", 2, "line 2 has an empty wheels"),
    "a missing column": (header + "release\tlinux-x64\tmanylinux_2_17_x86_64\tamd64\n", 2, "line 2 has no zip"),
    "an extra field": (header + "release\tlinux-x64\tmanylinux_2_17_x86_64\tamd64\t-\tx\n", 2, "line 2 has 6 fields"),
}
with tempfile.TemporaryDirectory() as work:
    for what, (text, status, expected) in tables.items():
        path = os.path.join(work, "platforms.tsv")
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        result = run(os.path.join(ROOT, "packaging", "platforms.sh"), "build", "deb",
                     env={"QUORVEL_PLATFORMS_TABLE": path})
        said = result.stdout if status == 0 else result.stderr
        check(result.returncode == status and expected in said and (status == 0 or result.stdout == ""),
              f"platforms.sh, {what}: status {result.returncode}, {said.strip()!r}")

print(f"{0 if failures else 1} passed, {1 if failures else 0} failed")
sys.exit(1 if failures else 0)
