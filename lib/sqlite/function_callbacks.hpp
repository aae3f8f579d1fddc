// The SQLite callbacks of the extension's scalar functions server_path_ns()
// and server_path_rel(), thin wrappers around the pure parsers
// (server_path/server_path.hpp). The collation's xCompare needs no SQLite call and is
// one build of the pure compare (order/dirtraverse.hpp). The entry point in
// entry_point.cpp registers them.
//
// Each is a template over the way it reaches SQLite: in
// the loadable module, one instance per API table slot, calling through
// that slot's table (SlotSqlite, api_table.hpp); in the static library,
// one instance calling the SQLite the program links (LinkedSqlite,
// linked_sqlite.hpp). Results are set only through SQLite's routines; text
// results are copied by SQLite at once (SQLITE_TRANSIENT).
#pragma once

#include "server_path/server_path.hpp"

#include <sqlite3ext.h>

namespace quorvel {

// The one TEXT argument of a server path function, or null once a result
// (NULL, the argument error or out-of-memory) has been set.
template <class Sqlite>
const char* text_argument(sqlite3_context* context, int argc, sqlite3_value** argv) noexcept {
    if (argc != 1 || argv == nullptr) {
        Sqlite::result_error(context, "invalid arguments", -1);
        return nullptr;
    }
    if (Sqlite::value_type(argv[0]) != SQLITE_TEXT) {  // no conversions
        Sqlite::result_null(context);
        return nullptr;
    }
    const auto* text = reinterpret_cast<const char*>(Sqlite::value_text(argv[0]));
    if (text == nullptr) {  // SQLite could not allocate the UTF-8 form
        Sqlite::result_error_nomem(context);
        return nullptr;
    }
    return text;
}

// server_path_ns(TEXT): the namespace number as INTEGER, or NULL.
template <class Sqlite>
void server_path_ns_function(sqlite3_context* context, int argc, sqlite3_value** argv) noexcept {
    const char* text = text_argument<Sqlite>(context, argc, argv);
    if (text == nullptr) return;
    const auto number = parse_namespace(text);
    if (number) {
        Sqlite::result_int64(context, *number);
    } else {
        Sqlite::result_null(context);
    }
}

// server_path_rel(TEXT): the text after the first ':', or NULL.
template <class Sqlite>
void server_path_rel_function(sqlite3_context* context, int argc, sqlite3_value** argv) noexcept {
    const char* text = text_argument<Sqlite>(context, argc, argv);
    if (text == nullptr) return;
    const char* rest = relative_path(text);
    if (rest != nullptr) {
        Sqlite::result_text(context, rest, -1, SQLITE_TRANSIENT);
    } else {
        Sqlite::result_null(context);
    }
}

}  // namespace quorvel
