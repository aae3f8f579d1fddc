"""How the snippets of the recipes in docs/frameworks.md run: the hosts that
`make test-recipes` installs (scripts/install-deps.sh recipes), each from
Debian's packages, from the repository root. Used by
tests/docs/run_snippets.py (kind "recipes" runs all of them):

    mono    a C# file, compiled by mcs with Mono.Data.Sqlite, run by mono
    luajit  a Lua file, run by luajit (its ffi; LuaSQL's luasql.sqlite3)
    r       an R file, run by Rscript (DBI, RSQLite)
    rust    src/main.rs of a Cargo project in build/recipes/rust that
            depends on rusqlite 0.28 with its load_extension feature, built
            by Debian's cargo offline from Debian's crate registry
            (/usr/share/cargo/registry); the project's files are in
            tests/recipes/rust
    ocaml   an OCaml file, compiled by ocamlfind ocamlopt with sqlite3
    gdal    bash, with GDAL's ogrinfo
    qt      Debian's /usr/bin/python3, with PyQt5's QtSql
    qtcpp   a C++ file with Qt 5's QtSql (qtbase5-dev), compiled by the
            project's clang++ with pkg-config's flags for Qt5Sql and sqlite3
    emacs   an Emacs Lisp file, loaded by emacs --batch (emacsql-sqlite3);
            the line that Debian's site start file prints while it loads
            ("Loading /etc/emacs/site-start.d/...") is left out
"""
import os
import shutil

KINDS = ("mono", "luajit", "r", "rust", "ocaml", "gdal", "qt", "qtcpp", "emacs")
FILES = {"mono": "App.cs", "luajit": "app.lua", "r": "app.R", "ocaml": "app.ml", "qtcpp": "app.cpp", "emacs": "app.el"}
HERE = os.path.dirname(os.path.abspath(__file__))


def llvm_version(root):
    """The LLVM release of the project's one compiler (cmake/llvm.version)."""
    with open(os.path.join(root, "cmake", "llvm.version")) as f:
        return next(line.strip() for line in f if line.strip().isdigit())


def command(kind, code, tmp, env, root):
    """The command that runs the snippet CODE of KIND; None where it has to be
    built first and the build failed (then the second value is its output)."""
    if kind in FILES:
        source = os.path.join(tmp, FILES[kind])
        with open(source, "w") as f:
            f.write(code)
    if kind == "mono":
        exe = os.path.join(tmp, "App.exe")
        return [["mcs", "-nologo", "-r:Mono.Data.Sqlite.dll", "-r:System.Data.dll", "-out:" + exe, source]], ["mono", exe]
    if kind == "luajit":
        return [], ["luajit", source]
    if kind == "r":
        return [], ["Rscript", "--vanilla", source]
    if kind == "rust":
        project = os.path.join(root, "build", "recipes", "rust")
        # Debian's cargo, with a CARGO_HOME of its own (no user's settings)
        # whose configuration points it at Debian's crate registry.
        cargo_home = os.path.join(root, "build", "recipes", "cargo-home")
        os.makedirs(os.path.join(project, "src"), exist_ok=True)
        os.makedirs(cargo_home, exist_ok=True)
        shutil.copyfile(os.path.join(HERE, "rust", "Cargo.toml"), os.path.join(project, "Cargo.toml"))
        shutil.copyfile(os.path.join(HERE, "rust", "config.toml"), os.path.join(cargo_home, "config.toml"))
        with open(os.path.join(project, "src", "main.rs"), "w") as f:
            f.write(code)
        env.update(CARGO_HOME=cargo_home)
        manifest = os.path.join(project, "Cargo.toml")
        return ([["/usr/bin/cargo", "build", "--quiet", "--offline", "--manifest-path", manifest]],
                [os.path.join(project, "target", "debug", "recipe")])
    if kind == "ocaml":
        binary = os.path.join(tmp, "app")
        return [["ocamlfind", "ocamlopt", "-package", "sqlite3", "-linkpkg", source, "-o", binary]], [binary]
    if kind == "gdal":
        return [], ["bash", "-euo", "pipefail", "-c", code]
    if kind == "qt":
        env.update(QT_QPA_PLATFORM="offscreen")
        return [], ["/usr/bin/python3", "-c", code]
    if kind == "qtcpp":
        binary = os.path.join(tmp, "app")
        env.update(QT_QPA_PLATFORM="offscreen")
        flags = "$(pkg-config --cflags --libs Qt5Sql sqlite3)"
        return [["bash", "-c", 'clang++-"$1" -std=c++17 -fPIC -Wall -Werror "$2" -o "$3" ' + flags + " -ldl",
                 "qtcpp", llvm_version(root), source, binary]], [binary]
    if kind == "emacs":
        return [], ["bash", "-c", 'emacs --batch -l "$1" 2>&1 | grep -v "^Loading /etc/emacs/site-start.d/"; exit ${PIPESTATUS[0]}',
                    "emacs", source]
    raise SystemExit("unknown recipe kind: " + kind)
