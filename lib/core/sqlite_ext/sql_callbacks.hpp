// The SQLite callbacks of the extension's scalar functions server_path_ns()
// and server_path_rel(), thin wrappers around the pure parsers
// (server_path.hpp). The collation's xCompare needs no SQLite call and is
// one build of the pure compare (dirtraverse.hpp). The entry point in
// extension.cpp registers them.
//
// Built two ways: as part of the loadable module, where every SQLite call
// goes through the API table that the entry point stored, and with
// SQLITE_CORE for the static library, where the calls go to the SQLite the
// application links.
#pragma once

#include <sqlite3.h>

namespace quorvel {

// server_path_ns(TEXT): the namespace number as INTEGER, or NULL.
void server_path_ns_function(sqlite3_context* context, int argc, sqlite3_value** argv) noexcept;

// server_path_rel(TEXT): the text after the first ':', or NULL.
void server_path_rel_function(sqlite3_context* context, int argc, sqlite3_value** argv) noexcept;

}  // namespace quorvel
