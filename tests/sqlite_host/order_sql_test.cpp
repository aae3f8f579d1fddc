// The collation inside SQLite: ORDER BY, indexes and non-UTF-8 databases,
// checked against the literal model of the order.
#include "dirtraverse_model.hpp"
#include "path_sets.hpp"
#include "test_support.hpp"

#include <algorithm>
#include <random>

namespace quorvel_test {
namespace {

// Values equal under the order may come out in any order among themselves:
// compare sequences class by class.
void expect_same_order(const std::vector<std::string>& got, const std::vector<std::string>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        ASSERT_EQ(model_compare(got[i], want[i]), 0) << "position " << i;
    }
}

TEST(OrderInSql, OrderByMatchesTheModelIncludingOddBytes) {
    Db db;
    db.load_or_fail();
    db.exec("CREATE TABLE t(p TEXT)");
    auto values = adversarial_paths(3000);
    const auto realistic = realistic_paths(2000, 5);
    values.insert(values.end(), realistic.begin(), realistic.end());
    values.push_back("");
    values.push_back("/");
    db.insert_texts("INSERT INTO t VALUES (?1)", values);

    const auto got = db.column("SELECT p FROM t ORDER BY p COLLATE DIRTRAVERSE");
    values = model_sorted(values);
    expect_same_order(got, values);
}

TEST(OrderInSql, IndexKeepsTheOrderAndFindsEveryRow) {
    Db db;
    db.load_or_fail();
    db.exec("CREATE TABLE files(path TEXT COLLATE DIRTRAVERSE PRIMARY KEY, n INTEGER)");
    auto paths = realistic_paths(4000, 11);
    const auto odd = adversarial_paths(1000, 12);
    paths.insert(paths.end(), odd.begin(), odd.end());
    // Values equal under the order would collide on the key; keep one of each.
    std::vector<std::string> unique = model_sorted(paths);
    unique.erase(std::unique(unique.begin(), unique.end(),
                             [](const std::string& a, const std::string& b) { return model_compare(a, b) == 0; }),
                 unique.end());
    std::vector<std::string> shuffled = unique;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(3));
    db.insert_texts("INSERT INTO files(path) VALUES (?1)", shuffled);

    EXPECT_EQ(db.value("PRAGMA integrity_check"), "ok");
    // The PRIMARY KEY index delivers ORDER BY path without sorting.
    expect_same_order(db.column("SELECT path FROM files ORDER BY path"), unique);
    // Every row is found through the index.
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT count(*) FROM files WHERE path = ?1", -1, &stmt, nullptr),
              SQLITE_OK);
    for (const std::string& p : shuffled) {
        sqlite3_bind_text(stmt, 1, p.data(), static_cast<int>(p.size()), SQLITE_STATIC);
        ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
        ASSERT_EQ(sqlite3_column_int(stmt, 0), 1);
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
}

TEST(OrderInSql, Utf16DatabaseSortsByTheUtf8Bytes) {
    Db db;
    db.load_or_fail();
    db.exec("PRAGMA encoding = 'UTF-16le'");
    db.exec("CREATE TABLE t(p TEXT COLLATE DIRTRAVERSE)");
    EXPECT_EQ(db.value("PRAGMA encoding"), "UTF-16le");
    // In UTF-16 code units U+FF21 (FULLWIDTH A) and U+1F600 (a surrogate
    // pair) would order otherwise; as UTF-8 bytes they follow ASCII.
    std::vector<std::string> values = {"/z/a", "/\xef\xbc\xa1", "/\xf0\x9f\x98\x80", "/a", "/Z",
                                       "/\xc3\xa9/x", "/a/\xc3\xa9", "/a/b", "/"};
    db.insert_texts("INSERT INTO t VALUES (?1)", values);
    db.exec("CREATE INDEX t_p ON t(p)");
    EXPECT_EQ(db.value("PRAGMA integrity_check"), "ok");
    values = model_sorted(values);
    EXPECT_EQ(db.column("SELECT p FROM t ORDER BY p"), values);
}

}  // namespace
}  // namespace quorvel_test
