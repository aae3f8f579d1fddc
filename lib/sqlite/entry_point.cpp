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
// Each SQLite library in the process hands the module its own API table,
// and each library's connections must call only that library: the
// functions are registered with callbacks bound to the table of the load
// (api_table.hpp). Past eight distinct libraries, a connection gets the
// collation but not the functions.
//
// The entry point always returns SQLITE_OK and never writes *pzErrMsg, even
// when SQLite refuses a registration: reporting failure makes SQLite unmap
// the library at once while the registrations it already accepted stay on
// the connection, pointing into unmapped code. A registration refused
// because it would replace an object in use (a second load through SELECT
// load_extension() runs while a statement is active, and SQLite answers
// SQLITE_BUSY) leaves the first, identical, registration in place.
#include "function_callbacks.hpp"
#include "order/compare_builds.hpp"
#include "order/dirtraverse.hpp"

#include <sqlite3ext.h>

#include <array>
#include <cstddef>
#include <utility>

#ifdef SQLITE_CORE
#include "linked_sqlite.hpp"
#include "quorvel_sqlite_ext.h"  // keeps the public declaration in step
#else
#include "api_table.hpp"
#endif

// The DLL exports its entry points (the .def file names them too); the
// static library, linked into a program, exports nothing of its own.
#if defined(_WIN32) && defined(SQLITE_CORE)
#define QUORVEL_ENTRY_POINT extern "C"
#elif defined(_WIN32)
#define QUORVEL_ENTRY_POINT extern "C" __declspec(dllexport)
#else
#define QUORVEL_ENTRY_POINT extern "C" __attribute__((visibility("default")))
#endif

namespace quorvel {
namespace {

using ScalarFunction = void (*)(sqlite3_context*, int, sqlite3_value**);

// The two function callbacks of one way of reaching SQLite.
struct FunctionCallbacks {
    ScalarFunction server_path_ns;
    ScalarFunction server_path_rel;
};

template <class Sqlite>
constexpr FunctionCallbacks callbacks_calling() {
    return {server_path_ns_function<Sqlite>, server_path_rel_function<Sqlite>};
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

using CreateCollation = decltype(sqlite3_api_routines::create_collation);
using CreateFunction = decltype(sqlite3_api_routines::create_function);

// Registers the three SQL objects, in this order, through one SQLite's
// registration routines; the functions only when there are callbacks for
// them. Results are deliberately not examined: a refused registration
// neither stops the later ones nor fails the load (see the top of this
// file).
void register_sql_objects(sqlite3* db, CreateCollation create_collation, CreateFunction create_function,
                          const FunctionCallbacks* functions) noexcept {
    create_collation(db, "DIRTRAVERSE", SQLITE_UTF8, nullptr, collation_for_this_load());
    if (functions == nullptr) return;
    create_function(db, "server_path_ns", 1, SQLITE_UTF8, nullptr, functions->server_path_ns, nullptr, nullptr);
    create_function(db, "server_path_rel", 1, SQLITE_UTF8, nullptr, functions->server_path_rel, nullptr, nullptr);
}

#ifdef SQLITE_CORE

int initialise(sqlite3* db, const sqlite3_api_routines* /*api*/) noexcept {
    static constexpr FunctionCallbacks functions = callbacks_calling<LinkedSqlite>();
    register_sql_objects(db, sqlite3_create_collation, sqlite3_create_function, &functions);
    return SQLITE_OK;
}

#else

// The callbacks of every slot, slot N's calling through the table in slot N.
template <std::size_t... Slot>
constexpr std::array<FunctionCallbacks, sizeof...(Slot)> slot_callbacks(std::index_sequence<Slot...>) {
    return {callbacks_calling<SlotSqlite<Slot>>()...};
}
constexpr auto callbacks_of_slot = slot_callbacks(std::make_index_sequence<api_slot_count>{});

// Registers through the table the load was handed: the collation, which
// calls no SQLite routine, whatever the slots say; the functions with the
// callbacks bound to this table's slot, if it has one.
int initialise(sqlite3* db, const sqlite3_api_routines* api) noexcept {
    if (api == nullptr) return SQLITE_OK;  // no table: nothing can be called
    const auto slot = api_slot_for(api);
    register_sql_objects(db, api->create_collation, api->create_function,
                         slot ? &callbacks_of_slot[*slot] : nullptr);
    return SQLITE_OK;
}

#endif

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
