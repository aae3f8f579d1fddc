// Values of tens of megabytes and paths of a million components, through
// the loaded module: compared correctly, with no length arithmetic that
// overflows (the same code runs in the 32-bit Windows build).
#include "test_support.hpp"

namespace quorvel_test {
namespace {

// Compares two values with DIRTRAVERSE in SQL; -1, 0 or 1.
int sql_compare(const Db& db, const std::string& a, const std::string& b) {
    sqlite3_stmt* stmt = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, "SELECT (?1 > ?2 COLLATE DIRTRAVERSE) - (?1 < ?2 COLLATE DIRTRAVERSE)",
                                 -1, &stmt, nullptr),
              SQLITE_OK);
    sqlite3_bind_text(stmt, 1, a.data(), static_cast<int>(a.size()), SQLITE_STATIC);
    sqlite3_bind_text(stmt, 2, b.data(), static_cast<int>(b.size()), SQLITE_STATIC);
    EXPECT_EQ(sqlite3_step(stmt), SQLITE_ROW) << sqlite3_errmsg(db);
    const int result = sqlite3_column_int(stmt, 0);
    sqlite3_finalize(stmt);
    return result;
}

TEST(LargeValues, TensOfMegabytesInOneComponent) {
    Db db;
    db.load_or_fail();
    std::string a = "/" + std::string(40u << 20, 'n');
    std::string b = a;
    EXPECT_EQ(sql_compare(db, a, b), 0);
    b.back() = 'o';
    EXPECT_EQ(sql_compare(db, a, b), -1);
    EXPECT_EQ(sql_compare(db, b, a), 1);
    // A shared NUL far from the difference still ends the name comparison.
    a[1] = '\0';
    b[1] = '\0';
    EXPECT_EQ(sql_compare(db, a, b), 0);
    // A separator at the very end makes the first go deeper.
    a = "/" + std::string(40u << 20, 'n');
    b = a + "/";
    EXPECT_EQ(sql_compare(db, b, a + "z"), 1);
}

TEST(LargeValues, AMillionComponents) {
    Db db;
    db.load_or_fail();
    std::string deep;
    for (int i = 0; i < 1000000; ++i) deep += "/c";
    std::string other = deep;
    other[other.size() - 1] = 'd';
    EXPECT_EQ(sql_compare(db, deep, other), -1);
    EXPECT_EQ(sql_compare(db, deep, deep), 0);
    // Ending one level earlier sorts first, whatever the name.
    EXPECT_EQ(sql_compare(db, deep.substr(0, deep.size() - 2) + "zzz", deep), -1);
    // An empty component a million levels down.
    std::string empty_at_depth = deep.substr(0, deep.size() - 1) + "/c";
    EXPECT_EQ(sql_compare(db, empty_at_depth, deep), 1);
}

}  // namespace
}  // namespace quorvel_test
