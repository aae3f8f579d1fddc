"""The wheel's load() and load_async() given the objects of the Python
frameworks that are not a connection it can load: each must raise a
TypeError that names what it takes and where that framework's connection
is, having loaded nothing. Run by check_frameworks.sh in the venv that
holds the installed wheel and sees Debian's frameworks.

Prints one line per case and "N passed, N failed"; exits 1 on any failure.
"""
import asyncio
import os
import sqlite3
import tempfile

import aiosqlite
import django
import peewee
import quorvel_sqlite_ext
from django.conf import settings
from sqlalchemy import create_engine, event
from sqlalchemy.ext.asyncio import create_async_engine

TAKES = "takes a sqlite3.Connection (or a subclass) or an apsw.Connection"
results = []


def expect_refusal(name, call, says):
    try:
        call()
    except TypeError as e:
        ok = TAKES in str(e) and says in str(e)
        results.append((name, ok, "" if ok else str(e)))
        return
    except Exception as e:  # noqa: BLE001 - any other error is a failure of the check
        results.append((name, False, "%s: %s" % (type(e).__name__, e)))
        return
    results.append((name, False, "no error"))


def collation_missing(conn):
    """True when conn has no DIRTRAVERSE collation: nothing was loaded."""
    try:
        conn.execute("SELECT 'a' < 'b' COLLATE DIRTRAVERSE")
    except sqlite3.OperationalError as e:
        return "no such collation sequence" in str(e)
    return False


path = os.path.join(tempfile.mkdtemp(), "files.db")

engine = create_engine("sqlite:///" + path)
expect_refusal("SQLAlchemy Engine", lambda: quorvel_sqlite_ext.load(engine), "'connect' event")
with engine.connect() as conn:
    expect_refusal("SQLAlchemy Connection", lambda: quorvel_sqlite_ext.load(conn), "load(dbapi_connection)")
    raw = conn.connection.dbapi_connection
    results.append(("SQLAlchemy Connection: nothing loaded into its DBAPI connection", collation_missing(raw), ""))

settings.configure(DATABASES={"default": {"ENGINE": "django.db.backends.sqlite3", "NAME": path}})
django.setup()
from django.db import connection, connections  # noqa: E402 - after settings

connection.ensure_connection()
expect_refusal("Django connection", lambda: quorvel_sqlite_ext.load(connection), "connection.connection")
expect_refusal("Django connections['default']", lambda: quorvel_sqlite_ext.load(connections["default"]),
               "connection_created")
results.append(("Django: nothing loaded into connection.connection", collation_missing(connection.connection), ""))

db = peewee.SqliteDatabase(path)
expect_refusal("peewee SqliteDatabase", lambda: quorvel_sqlite_ext.load(db), "db.load_extension(quorvel_sqlite_ext.loadable_path())")


async def aiosqlite_cases():
    async with aiosqlite.connect(path) as conn:
        expect_refusal("aiosqlite Connection, load()", lambda: quorvel_sqlite_ext.load(conn),
                       "await quorvel_sqlite_ext.load_async(conn)")
        try:
            await conn.execute("SELECT 'a' < 'b' COLLATE DIRTRAVERSE")
            results.append(("aiosqlite: nothing loaded by load()", False, "the collation is there"))
        except sqlite3.OperationalError as e:
            results.append(("aiosqlite: nothing loaded by load()", "no such collation sequence" in str(e), str(e)))
        await quorvel_sqlite_ext.load_async(conn)
        async with conn.execute("SELECT server_path_ns('5:/x')") as rows:
            results.append(("aiosqlite: load_async()", (await rows.fetchone()) == (5,), ""))

    # SQLAlchemy's asyncio engine hands its adapter of the aiosqlite connection to the event.
    async_engine = create_async_engine("sqlite+aiosqlite:///" + path)

    @event.listens_for(async_engine.sync_engine, "connect")
    def on_connect(dbapi_connection, record):
        expect_refusal("SQLAlchemy's aiosqlite adapter", lambda: quorvel_sqlite_ext.load(dbapi_connection),
                       "dbapi_connection.run_async(quorvel_sqlite_ext.load_async)")

    async with async_engine.connect():
        pass
    await async_engine.dispose()


asyncio.run(aiosqlite_cases())
if not any(name == "SQLAlchemy's aiosqlite adapter" for name, _, _ in results):
    results.append(("SQLAlchemy's aiosqlite adapter", False, "the connect event did not run"))
expect_refusal("object()", lambda: quorvel_sqlite_ext.load(object()), "got a builtins.object")

failed = 0
for name, ok, detail in results:
    print(("ok    " if ok else "FAIL  ") + name + ("" if ok or not detail else ": " + detail))
    failed += not ok
print("%d passed, %d failed" % (len(results) - failed, failed))
raise SystemExit(1 if failed or not results else 0)
