// server_path_ns() and server_path_rel() through SQL on a real connection.
#include "server_path_cases.hpp"
#include "test_support.hpp"

namespace quorvel_test {
namespace {

// A SQL NULL and an empty string both leave text empty, so type is what tells them apart.
struct Result {
    int type;
    std::string text;
};

// Calls both functions on one TEXT argument bound with its exact bytes.
std::pair<Result, Result> call_both(const Db& db, std::string_view text) {
    sqlite3_stmt* stmt = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, "SELECT server_path_ns(?1), server_path_rel(?1)", -1, &stmt, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(db);
    // SQLITE_STATIC makes SQLite keep the pointer without copying, so the caller's bytes must stay
    // alive until the statement is finalized. One bind serves both calls, as they share ?1.
    sqlite3_bind_text(stmt, 1, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
    EXPECT_EQ(sqlite3_step(stmt), SQLITE_ROW) << sqlite3_errmsg(db);
    auto read = [&](int i) {
        // The text is fetched before its length, so that sqlite3_column_bytes counts the UTF-8
        // form. Building the string from that length keeps embedded NUL bytes.
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
        return Result{sqlite3_column_type(stmt, i),
                      t ? std::string(t, static_cast<std::size_t>(sqlite3_column_bytes(stmt, i))) : ""};
    };
    // Both columns are copied into strings here, because finalizing the statement frees the memory
    // their pointers refer to.
    auto out = std::make_pair(read(0), read(1));
    sqlite3_finalize(stmt);
    return out;
}

void check_table(const Db& db) {
    for (const auto& c : kServerPathCases) {
        SCOPED_TRACE("text: " + std::string(c.text));
        const auto [ns, rel] = call_both(db, c.text);
        // A case without a value expects SQL NULL. Integers are compared as decimal text, so 7
        // must read back as "7".
        if (c.ns) {
            EXPECT_EQ(ns.type, SQLITE_INTEGER);
            EXPECT_EQ(ns.text, std::to_string(*c.ns));
        } else {
            EXPECT_EQ(ns.type, SQLITE_NULL) << ns.text;
        }
        if (c.rel) {
            EXPECT_EQ(rel.type, SQLITE_TEXT);
            EXPECT_EQ(rel.text, std::string(*c.rel));
        } else {
            EXPECT_EQ(rel.type, SQLITE_NULL) << rel.text;
        }
    }
}

TEST(ServerPathSql, TableOfTexts) {
    Db db;
    db.load_or_fail();
    check_table(db);
}

TEST(ServerPathSql, TableOfTextsInAUtf16Database) {
    Db db;
    db.load_or_fail();
    // The encoding can only be chosen while the database is still empty; creating the table then
    // fixes it.
    db.exec("PRAGMA encoding = 'UTF-16le'; CREATE TABLE t(x)");
    ASSERT_EQ(db.value("PRAGMA encoding"), "UTF-16le");
    check_table(db);
    db.exec("INSERT INTO t VALUES ('7:/caf\xc3\xa9')");
    EXPECT_EQ(db.value("SELECT server_path_ns(x) || ' ' || server_path_rel(x) FROM t"), "7 /caf\xc3\xa9");
}

TEST(ServerPathSql, OnlyTextIsTakenApart) {
    Db db;
    db.load_or_fail();
    // The blob literal here gives 1 below once it is cast to TEXT, so the storage class decides,
    // not the bytes.
    for (const char* arg : {"5", "-5", "1.5", "x'313a2f61'", "NULL", "zeroblob(3)", "CAST('1:/a' AS BLOB)"}) {
        SCOPED_TRACE(arg);
        EXPECT_EQ(db.value(std::string("SELECT server_path_ns(") + arg + ")"), "NULL");
        EXPECT_EQ(db.value(std::string("SELECT server_path_rel(") + arg + ")"), "NULL");
    }
    // TEXT from a conversion is text.
    EXPECT_EQ(db.value("SELECT server_path_ns(CAST(x'313a2f61' AS TEXT))"), "1");
    // Nothing follows the colon, yet the result must be TEXT rather than NULL.
    EXPECT_EQ(db.value("SELECT typeof(server_path_rel('0:'))"), "text");
}

TEST(ServerPathSql, SqliteRefusesOtherArgumentCounts) {
    Db db;
    db.load_or_fail();
    for (const char* call : {"server_path_ns()", "server_path_ns('1:/a', 2)", "server_path_rel()",
                             "server_path_rel('1:/a', '2:/b')"}) {
        // SQLite rejects a wrong count while preparing the statement, before the function could
        // run.
        const auto error = db.exec_error(std::string("SELECT ") + call);
        ASSERT_TRUE(error.has_value()) << call;
        EXPECT_NE(error->find("wrong number of arguments"), std::string::npos) << *error;
    }
}

TEST(ServerPathSql, RegisteredWithOneArgumentUtf8AndNotDeterministic) {
    QUORVEL_NEEDS_SQLITE(3030000, "pragma_function_list");
    Db db;
    db.load_or_fail();
    // 0x800 is SQLITE_DETERMINISTIC, so the 0 in each expected row means the flag is unset. An
    // extra overload would add a row and fail the comparison.
    const auto rows = db.column(
        "SELECT name || ' ' || narg || ' ' || enc || ' ' || (flags & 0x800) || ' ' || type "
        "FROM pragma_function_list WHERE name LIKE 'server_path%' ORDER BY name");
    EXPECT_EQ(rows, (std::vector<std::string>{"server_path_ns 1 utf8 0 s", "server_path_rel 1 utf8 0 s"}));
}

}  // namespace
}  // namespace quorvel_test
