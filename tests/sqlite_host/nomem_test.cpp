// server_path_ns() and server_path_rel() when SQLite cannot allocate the
// UTF-8 form of their argument.
#include "test_support.hpp"

// The definition of sqlite3_api_routines, without the macros that route
// every call through an extension's table (this is a host).
#define SQLITE_CORE 1
#include <sqlite3ext.h>

namespace quorvel_test {
namespace {

// SQLite gives a null text pointer for a TEXT value when it cannot allocate
// the UTF-8 form. The functions must then report out-of-memory, not return
// as if there were no result. A copy of SQLite's API table whose value_text
// always fails shows what the module does with that.
const sqlite3_api_routines* g_real_api = nullptr;
int g_nomem_reports = 0;

TEST(ServerPathSql, NullTextIsReportedAsOutOfMemory) {
    g_real_api = sqlite_api_table();
    ASSERT_NE(g_real_api, nullptr);
    // One object for the process, as a library's table is.
    static sqlite3_api_routines failing;
    failing = *g_real_api;
    failing.value_text = [](sqlite3_value*) -> const unsigned char* { return nullptr; };
    failing.result_error_nomem = [](sqlite3_context* context) {
        ++g_nomem_reports;
        g_real_api->result_error_nomem(context);
    };
    SharedLibrary module(module_path());
    auto entry = reinterpret_cast<EntryPoint>(module.symbol("sqlite3_quorvelsqliteext_init"));
    ASSERT_NE(entry, nullptr);

    Db db;
    ASSERT_EQ(entry(db, nullptr, &failing), SQLITE_OK);
    for (const char* sql : {"SELECT server_path_ns('1:/a')", "SELECT server_path_rel('1:/a')"}) {
        g_nomem_reports = 0;
        sqlite3_stmt* stmt = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr), SQLITE_OK);
        EXPECT_EQ(sqlite3_step(stmt), SQLITE_NOMEM) << sql;
        sqlite3_finalize(stmt);
        EXPECT_EQ(g_nomem_reports, 1) << sql;
    }
    // Non-text arguments never ask for the text.
    EXPECT_EQ(db.value("SELECT server_path_ns(5)"), "NULL");

    // Loaded with the real table, the functions call the real routines.
    EXPECT_EQ(entry(db, nullptr, g_real_api), SQLITE_OK);
    EXPECT_EQ(db.value("SELECT server_path_ns('1:/a')"), "1");
}

}  // namespace
}  // namespace quorvel_test
