// quorvel_sqlite_ext: a loadable SQLite extension that adds, to each
// connection it is loaded into,
//
//   COLLATE DIRTRAVERSE     absolute '/'-separated paths in directory-
//                           traversal order (rules in dirtraverse.hpp)
//   server_path_ns(p)       namespace number of a server path "123:/a/b"
//   server_path_rel(p)      the text after its first ':'
//
// Usage, in the sqlite3 shell:
//
//   .load ./build/release/quorvel_sqlite_ext
//   SELECT p FROM t ORDER BY p COLLATE DIRTRAVERSE;
//
// or from SQL: SELECT load_extension('quorvel_sqlite_ext');
//
// The module exports exactly two entry points. sqlite3_extension_init is
// the name SQLite tries first when the host names none;
// sqlite3_quorvelsqliteext_init is the name it derives from the file name
// "quorvel_sqlite_ext". Both do the same. Built with SQLITE_CORE (the static
// library) only the second exists, so that several static extensions can be
// linked into one program.
//
// The entry point always returns SQLITE_OK and never writes *pzErrMsg, even
// when SQLite refuses a registration: reporting failure makes SQLite unmap
// the library at once while the registrations it already accepted stay on
// the connection, pointing into unmapped code. A registration refused
// because it would replace an object in use (a second load through SELECT
// load_extension() runs while a statement is active, and SQLite answers
// SQLITE_BUSY) leaves the first, identical, registration in place.
#include "dirtraverse.hpp"
#include "sql_callbacks.hpp"

#include <sqlite3ext.h>

#include <atomic>

#ifdef SQLITE_CORE
#include "quorvel_sqlite_ext.h"  // keeps the public declaration in step
#else
SQLITE_EXTENSION_INIT1
#endif

#if defined(_WIN32)
#define QUORVEL_ENTRY_POINT extern "C" __declspec(dllexport)
#else
#define QUORVEL_ENTRY_POINT extern "C" __attribute__((visibility("default")))
#endif

namespace quorvel {
namespace {

// Stores SQLite's API table for the callbacks. Every load stores it, and
// loads may run on several threads at once (one connection each). With one
// SQLite in the process they all carry the same table, so the pointer is
// written only when it differs, through an atomic operation: concurrent
// loads then never write the same location unsynchronised, and a thread
// that finds the table already stored has acquired it before its callbacks
// read the pointer (plainly, through SQLite's macros).
void bind_api_table(const sqlite3_api_routines* api) noexcept {
#ifndef SQLITE_CORE
    std::atomic_ref<const sqlite3_api_routines*> slot(sqlite3_api);
    const sqlite3_api_routines* seen = slot.load(std::memory_order_acquire);
    while (seen != api &&
           !slot.compare_exchange_weak(seen, api, std::memory_order_acq_rel,
                                       std::memory_order_acquire)) {
    }
#else
    (void)api;
#endif
}

// The collation's xCompare: the build of the compare for this CPU, asked
// once a load. A test build of the module (never shipped) may be made to
// register the portable build instead, so that the tests run it on CPUs
// that have a faster one; nothing at run time can make that choice.
Collation collation_for_this_load() noexcept {
#if defined(QUORVEL_TEST_PORTABLE_COMPARE)
    return dirtraverse_collation_portable;
#else
    return dirtraverse_collation_for_cpu();
#endif
}

// Registers the three SQL objects, in this order. Results are deliberately
// not examined: a refused registration neither stops the later ones nor
// fails the load (see the top of this file).
void register_sql_objects(sqlite3* db) noexcept {
    sqlite3_create_collation(db, "DIRTRAVERSE", SQLITE_UTF8, nullptr, collation_for_this_load());
    sqlite3_create_function(db, "server_path_ns", 1, SQLITE_UTF8, nullptr,
                            server_path_ns_function, nullptr, nullptr);
    sqlite3_create_function(db, "server_path_rel", 1, SQLITE_UTF8, nullptr,
                            server_path_rel_function, nullptr, nullptr);
}

int initialise(sqlite3* db, const sqlite3_api_routines* api) noexcept {
    bind_api_table(api);
    register_sql_objects(db);
    return SQLITE_OK;
}

}  // namespace
}  // namespace quorvel

// Both entry points call the internal initialise() rather than each other,
// so that neither call can be bound to a same-named symbol of the host.
QUORVEL_ENTRY_POINT int sqlite3_quorvelsqliteext_init(sqlite3* db, char** /*pzErrMsg*/,
                                                      const sqlite3_api_routines* pApi) noexcept {
    return quorvel::initialise(db, pApi);
}

#ifndef SQLITE_CORE
QUORVEL_ENTRY_POINT int sqlite3_extension_init(sqlite3* db, char** /*pzErrMsg*/,
                                               const sqlite3_api_routines* pApi) noexcept {
    return quorvel::initialise(db, pApi);
}
#endif
