// SQLite callbacks around the pure order and parsing functions (see
// sql_callbacks.hpp). Results are set only through SQLite's routines; text
// results are copied by SQLite at once (SQLITE_TRANSIENT).
#include "sql_callbacks.hpp"

#include <sqlite3ext.h>

#include "dirtraverse.hpp"
#include "server_path.hpp"

#include <cstddef>

#ifndef SQLITE_CORE
SQLITE_EXTENSION_INIT3
#endif

namespace quorvel {
namespace {

// SQLite never passes a negative length; should one come, it counts as an
// empty value rather than as a huge size. Out of line: one test of both
// lengths is all the usual call pays for it.
[[gnu::noinline, gnu::cold]] int compare_with_negative_length(int len_a, const void* a, int len_b,
                                                               const void* b) noexcept {
    return dirtraverse_compare(static_cast<const unsigned char*>(a), len_a > 0 ? static_cast<std::size_t>(len_a) : 0,
                               static_cast<const unsigned char*>(b), len_b > 0 ? static_cast<std::size_t>(len_b) : 0);
}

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

int dirtraverse_collation(void*, int len_a, const void* a, int len_b, const void* b) noexcept {
    if ((len_a | len_b) < 0) [[unlikely]] return compare_with_negative_length(len_a, a, len_b, b);
    return dirtraverse_compare(static_cast<const unsigned char*>(a), static_cast<std::size_t>(len_a),
                               static_cast<const unsigned char*>(b), static_cast<std::size_t>(len_b));
}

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
