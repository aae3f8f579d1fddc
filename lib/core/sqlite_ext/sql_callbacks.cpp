// SQLite callbacks around the pure parsing functions (see
// sql_callbacks.hpp). Results are set only through SQLite's routines; text
// results are copied by SQLite at once (SQLITE_TRANSIENT).
#include "sql_callbacks.hpp"

#include <sqlite3ext.h>

#include "server_path.hpp"

#include <cstddef>

#ifndef SQLITE_CORE
SQLITE_EXTENSION_INIT3
#endif

namespace quorvel {
namespace {

// The one TEXT argument of a server path function, or null once a result
// (NULL, the argument error or out-of-memory) has been set.
const char* text_argument(sqlite3_context* context, int argc, sqlite3_value** argv) noexcept {
    if (argc != 1 || argv == nullptr) {
        sqlite3_result_error(context, "invalid arguments", -1);
        return nullptr;
    }
    if (sqlite3_value_type(argv[0]) != SQLITE_TEXT) {  // no conversions
        sqlite3_result_null(context);
        return nullptr;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    if (text == nullptr) {  // SQLite could not allocate the UTF-8 form
        sqlite3_result_error_nomem(context);
        return nullptr;
    }
    return text;
}

}  // namespace

void server_path_ns_function(sqlite3_context* context, int argc, sqlite3_value** argv) noexcept {
    const char* text = text_argument(context, argc, argv);
    if (text == nullptr) return;
    const auto number = parse_namespace(text);
    if (number) {
        sqlite3_result_int64(context, *number);
    } else {
        sqlite3_result_null(context);
    }
}

void server_path_rel_function(sqlite3_context* context, int argc, sqlite3_value** argv) noexcept {
    const char* text = text_argument(context, argc, argv);
    if (text == nullptr) return;
    const char* rest = relative_path(text);
    if (rest != nullptr) {
        sqlite3_result_text(context, rest, -1, SQLITE_TRANSIENT);
    } else {
        sqlite3_result_null(context);
    }
}

}  // namespace quorvel
