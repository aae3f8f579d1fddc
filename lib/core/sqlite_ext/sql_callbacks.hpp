// The SQLite callbacks of the extension: the DIRTRAVERSE collation and the
// scalar functions server_path_ns() and server_path_rel(). Each is a thin
// wrapper around a pure function (dirtraverse.hpp, server_path.hpp); the
// entry point in extension.cpp registers them.
//
// Built two ways: as part of the loadable module, where every SQLite call
// goes through the API table that the entry point stored, and with
// SQLITE_CORE for the static library, where the calls go to the SQLite the
// application links.
#pragma once

#include <sqlite3.h>

namespace quorvel {

// xCompare of the collation: (user data, len1, s1, len2, s2) -> -1, 0 or 1.
int dirtraverse_collation(void* unused, int len_a, const void* a, int len_b, const void* b) noexcept;

// server_path_ns(TEXT): the namespace number as INTEGER, or NULL.
void server_path_ns_function(sqlite3_context* context, int argc, sqlite3_value** argv) noexcept;

// server_path_rel(TEXT): the text after the first ':', or NULL.
void server_path_rel_function(sqlite3_context* context, int argc, sqlite3_value** argv) noexcept;

}  // namespace quorvel
