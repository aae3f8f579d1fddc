"""quorvel_sqlite_ext: a SQLite extension for server paths, prebuilt.

Loaded into a connection it adds the collation DIRTRAVERSE (absolute
'/'-separated paths in directory-traversal order: at every level a
directory's entries before the contents of its subdirectories) and the
functions server_path_ns() and server_path_rel(), which split a server path
such as '123:/a/b' into its namespace number and its path.

    import sqlite3
    import quorvel_sqlite_ext

    conn = sqlite3.connect("files.db")
    quorvel_sqlite_ext.load(conn)

load() takes a connection of the standard sqlite3 module or of apsw. Every
connection that reads or writes a DIRTRAVERSE index needs the extension.
"""
import os
import sys

__all__ = ["loadable_path", "load"]
__version__ = "@PROJECT_VERSION@"

_MODULE = "quorvel_sqlite_ext" + (".dll" if sys.platform == "win32" else ".so")


def loadable_path():
    """The absolute path of the extension module in this package."""
    return os.path.join(os.path.dirname(os.path.abspath(__file__)), _MODULE)


def _method(conn, *names):
    for name in names:
        method = getattr(conn, name, None)
        if method is not None:
            return method
    return None


def load(conn):
    """Loads the extension into conn, a sqlite3 or apsw connection.

    Extension loading is enabled for the load and disabled again afterwards,
    whether or not the load succeeds. Raises RuntimeError when the
    connection's SQLite wrapper was built without extension loading.
    """
    # sqlite3 and newer apsw: enable_load_extension / load_extension;
    # apsw before 3.42: enableloadextension / loadextension.
    enable = _method(conn, "enable_load_extension", "enableloadextension")
    load_extension = _method(conn, "load_extension", "loadextension")
    if enable is None or load_extension is None:
        raise RuntimeError(
            "quorvel_sqlite_ext.load: this %s.%s cannot load extensions: its Python "
            "(%s) was built without SQLite extension loading (no enable_load_extension). "
            "Use a Python built with it (Debian's /usr/bin/python3 is), or apsw."
            % (type(conn).__module__, type(conn).__name__, sys.executable))
    enable(True)
    try:
        load_extension(loadable_path())
    finally:
        enable(False)
