// How the static library's callbacks reach SQLite: built with SQLITE_CORE,
// they call the one SQLite the program links, by name. LinkedSqlite offers
// the routines under the names of the API table's members, as SlotSqlite
// does for the loadable module (api_table.hpp), so that the callbacks
// (function_callbacks.hpp) are written once for both.
#pragma once

#include <sqlite3.h>

namespace quorvel {

struct LinkedSqlite {
    static int value_type(sqlite3_value* v) noexcept { return sqlite3_value_type(v); }
    static const unsigned char* value_text(sqlite3_value* v) noexcept { return sqlite3_value_text(v); }
    static void result_null(sqlite3_context* c) noexcept { sqlite3_result_null(c); }
    static void result_int64(sqlite3_context* c, sqlite3_int64 n) noexcept { sqlite3_result_int64(c, n); }
    static void result_text(sqlite3_context* c, const char* s, int n, void (*d)(void*)) noexcept {
        sqlite3_result_text(c, s, n, d);
    }
    static void result_error(sqlite3_context* c, const char* s, int n) noexcept { sqlite3_result_error(c, s, n); }
    static void result_error_nomem(sqlite3_context* c) noexcept { sqlite3_result_error_nomem(c); }
};

}  // namespace quorvel
