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

load() takes a connection of the standard sqlite3 module or of apsw;
load_async() also takes an aiosqlite connection (await it). Every connection
that reads or writes a DIRTRAVERSE index needs the extension: with a
framework's pool, load it in the hook that runs for each new connection
(docs/frameworks.md in the sources).
"""
import inspect
import os
import sqlite3
import sys

__all__ = ["loadable_path", "load", "load_async"]
__version__ = "@PROJECT_VERSION@"

# The module's file name on the wheel's platform, written when the wheel is
# built.
_MODULE = "@MODULE@"
_TAKES = ("load() takes a sqlite3.Connection (or a subclass) or an apsw.Connection; "
          "load_async() also takes an aiosqlite Connection")


def loadable_path():
    """The absolute path of the extension module in this package."""
    return os.path.join(os.path.dirname(os.path.abspath(__file__)), _MODULE)


def _method(conn, *names):
    for name in names:
        method = getattr(conn, name, None)
        if callable(method):
            return method
    return None


def _methods(conn):
    # sqlite3 and newer apsw: enable_load_extension / load_extension;
    # apsw before 3.42: enableloadextension / loadextension.
    return (_method(conn, "enable_load_extension", "enableloadextension"),
            _method(conn, "load_extension", "loadextension"))


def _is_async(method):
    return inspect.iscoroutinefunction(method) or inspect.iscoroutinefunction(getattr(method, "__func__", None))


def _name(obj):
    """What obj is, for a message: "None", or "a"/"an" and its class's full name."""
    if obj is None:
        return "None"
    name = "%s.%s" % (type(obj).__module__, type(obj).__qualname__)
    return ("an " if name[0] in "aeiouAEIOU" else "a ") + name


def _hint(conn):
    """Where the connection is, for the frameworks that wrap one; or None."""
    module = type(conn).__module__ or ""
    if hasattr(conn, "run_async") and hasattr(conn, "driver_connection"):
        return ("this is SQLAlchemy's adapter of an asyncio driver's connection: in the pool's "
                "'connect' event, dbapi_connection.run_async(quorvel_sqlite_ext.load_async)")
    if module.split(".")[0] == "sqlalchemy":
        return ("load every connection that the engine's pool opens, in its 'connect' event: "
                "@event.listens_for(engine, 'connect') def on_connect(dbapi_connection, record): "
                "quorvel_sqlite_ext.load(dbapi_connection)")
    if module.split(".")[0] == "django":
        return ("Django's connection holds the sqlite3 one as connection.connection once it is open: "
                "load(connection.connection) in a handler of the connection_created signal")
    if module.split(".")[0] in ("peewee", "playhouse"):
        return ("peewee loads an extension into every connection it opens: "
                "db.load_extension(quorvel_sqlite_ext.loadable_path())")
    enable, load_extension = _methods(conn)
    if _is_async(enable) or _is_async(load_extension):
        return "it loads asynchronously (aiosqlite): await quorvel_sqlite_ext.load_async(conn)"
    return None


def _refuse(call, conn):
    hint = _hint(conn)
    return TypeError("quorvel_sqlite_ext.%s got %s%s. %s." % (call, _name(conn), "; " + hint if hint else "", _TAKES))


def _not_awaitable(result, conn):
    if inspect.isawaitable(result):
        if inspect.iscoroutine(result):
            result.close()  # never run: nothing was loaded
        raise TypeError("quorvel_sqlite_ext.load() got %s, which returned an awaitable: it loads "
                        "asynchronously, so nothing was loaded: await quorvel_sqlite_ext.load_async(conn). %s."
                        % (_name(conn), _TAKES))
    return result


def load(conn):
    """Loads the extension into conn, a sqlite3 or apsw connection.

    Extension loading is enabled for the load and disabled again afterwards,
    whether or not the load succeeds. Raises TypeError, having loaded
    nothing, on anything else (naming, for the common frameworks, where
    their connection is; an aiosqlite connection takes load_async()), and
    RuntimeError when the connection's SQLite wrapper was built without
    extension loading.
    """
    _load(conn, "load()")


def _load(conn, call):
    enable, load_extension = _methods(conn)
    if isinstance(conn, sqlite3.Connection) and enable is None:
        raise RuntimeError(
            "quorvel_sqlite_ext.load: this %s.%s cannot load extensions: its Python "
            "(%s) was built without SQLite extension loading (no enable_load_extension). "
            "Use a Python built with it (Debian's /usr/bin/python3 is), or apsw."
            % (type(conn).__module__, type(conn).__name__, sys.executable))
    if enable is None or load_extension is None or _is_async(enable) or _is_async(load_extension):
        raise _refuse(call, conn)
    _not_awaitable(enable(True), conn)
    try:
        load_extension(loadable_path())
    finally:
        enable(False)


async def load_async(conn):
    """Loads the extension into conn, an aiosqlite connection, or any
    connection that load() takes; await it. Extension loading is enabled for
    the load and disabled again afterwards. Raises as load() does on
    anything else.
    """
    enable, load_extension = _methods(conn)
    if not (_is_async(enable) and _is_async(load_extension)):
        _load(conn, "load_async()")
        return
    await enable(True)
    try:
        await load_extension(loadable_path())
    finally:
        await enable(False)
