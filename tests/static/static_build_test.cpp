// The static build (libquorvel_sqlite_ext.a, SQLITE_CORE) linked into a
// program the way an application does it, and the callbacks' own argument
// check, which SQLite never lets through to the registered functions.
// The callbacks as the static library builds them, calling the SQLite the
// program links.
#define SQLITE_CORE 1
#include "quorvel_sqlite_ext.h"
#include "sqlite/function_callbacks.hpp"
#include "sqlite/linked_sqlite.hpp"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// Runs the statement up to its first row and returns column 0 as text. "<error>" stands for a
// failed prepare or step and also for a query that yields no row; SQL NULL comes back as "NULL",
// the same as that text would.
std::string one_value(sqlite3* db, const char* sql, std::string* error = nullptr) {
    sqlite3_stmt* stmt = nullptr;
    std::string out = "<error>";
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW) {
        const auto* t = sqlite3_column_text(stmt, 0);
        // The text belongs to the statement, so it is copied into `out` before the finalize below
        // frees it.
        out = t ? reinterpret_cast<const char*>(t) : "NULL";
    } else if (error != nullptr) {
        *error = sqlite3_errmsg(db);
    }
    sqlite3_finalize(stmt);
    return out;
}

TEST(StaticBuild, AutoExtensionRegistersOnEveryNewConnection) {
    // The list of automatic extensions is process-wide and takes a `void (*)(void)`, hence the
    // cast; SQLite calls the entry point with its real arguments at each open.
    ASSERT_EQ(sqlite3_auto_extension(reinterpret_cast<void (*)(void)>(sqlite3_quorvelsqliteext_init)),
              SQLITE_OK);
    for (int i = 0; i < 2; ++i) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
        // Plain byte order would give "/a /a/b /b"; the collation puts both shallower paths ahead
        // of "/a/b".
        EXPECT_EQ(one_value(db, "WITH t(p) AS (VALUES ('/a/b'), ('/b'), ('/a')) SELECT group_concat(p, ' ') "
                                "FROM (SELECT p FROM t ORDER BY p COLLATE DIRTRAVERSE)"),
                  "/a /b /a/b");
        EXPECT_EQ(one_value(db, "SELECT server_path_ns('-3:/x') || server_path_rel('-3:/x')"), "-3/x");
        sqlite3_close(db);
    }
    // Empties the process-wide list, so connections opened by later tests start without the
    // extension.
    sqlite3_reset_auto_extension();
}

TEST(StaticBuild, EntryPointOnOneConnectionAcceptsNullArguments) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    // Neither an error message slot nor an API routine table is passed; the functions must still
    // register on `db`.
    EXPECT_EQ(sqlite3_quorvelsqliteext_init(db, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(one_value(db, "SELECT server_path_ns('9:/')"), "9");
    sqlite3_close(db);
}

TEST(Callbacks, AnyOtherArgumentCountIsInvalidArguments) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    // Registered for any number of arguments, so that SQLite passes 0 and 2.
    ASSERT_EQ(sqlite3_create_function(db, "test_ns", -1, SQLITE_UTF8, nullptr,
                                      quorvel::server_path_ns_function<quorvel::LinkedSqlite>, nullptr, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_create_function(db, "test_rel", -1, SQLITE_UTF8, nullptr,
                                      quorvel::server_path_rel_function<quorvel::LinkedSqlite>, nullptr, nullptr),
              SQLITE_OK);
    for (const char* sql : {"SELECT test_ns()", "SELECT test_ns('1:/a', 2)", "SELECT test_rel()",
                            "SELECT test_rel('1:/a', '2:/b')", "SELECT test_ns(1, 2, 3)"}) {
        std::string error;
        // A count of -1 lets these calls prepare, so the failure comes from the callback during
        // the step.
        EXPECT_EQ(one_value(db, sql, &error), "<error>") << sql;
        EXPECT_EQ(error, "invalid arguments") << sql;
    }
    // With one argument the same registrations work: 5 joined to "/a" gives "5/a".
    EXPECT_EQ(one_value(db, "SELECT test_ns('5:/a') || test_rel('5:/a')"), "5/a");
    sqlite3_close(db);
}

}  // namespace
