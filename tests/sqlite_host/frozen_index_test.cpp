// The frozen fixtures through SQLite, with today's module loaded: the frozen
// list of values (tests/fixtures/frozen_order.txt) sorted and indexed in
// exactly its committed order, and a database made once with an index on a
// DIRTRAVERSE column (tests/fixtures/frozen_index.db, opened read-only)
// still intact and searchable, in the order it was stored in.
#include "frozen_order.hpp"
#include "test_support.hpp"

#include <algorithm>
#include <random>

namespace quorvel_test {
namespace {

TEST(FrozenOrder, SqliteSortsAndIndexesTheListInItsCommittedOrder) {
    const auto frozen = read_frozen_order();
    ASSERT_GT(frozen.size(), 2000u) << "cannot read " << frozen_fixture("frozen_order.txt");
    auto shuffled = frozen;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
    Db db;
    db.load_or_fail();
    db.exec("CREATE TABLE t(p TEXT)");
    db.insert_texts("INSERT INTO t VALUES (?1)", shuffled);
    EXPECT_TRUE(db.column("SELECT p FROM t ORDER BY p COLLATE DIRTRAVERSE") == frozen) << "the sorter's order";
    // Every value of the list is distinct under the order: a UNIQUE index
    // takes them all, and walking it gives the list.
    db.exec("CREATE UNIQUE INDEX t_p ON t(p COLLATE DIRTRAVERSE)");
    EXPECT_EQ(db.value("PRAGMA integrity_check"), "ok");
    EXPECT_TRUE(db.column("SELECT p FROM t INDEXED BY t_p WHERE p COLLATE DIRTRAVERSE >= '' "
                          "ORDER BY p COLLATE DIRTRAVERSE") == frozen)
        << "the index's order";
}

TEST(FrozenIndex, StoredIndexIsIntactInTodaysOrder) {
    sqlite3* raw = nullptr;
    const std::string path = frozen_fixture("frozen_index.db");
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK) << path;
    sqlite3_enable_load_extension(raw, 1);
    char* error = nullptr;
    ASSERT_EQ(sqlite3_load_extension(raw, module_path().c_str(), nullptr, &error), SQLITE_OK) << error;

    auto query = [&](const char* sql) {
        sqlite3_stmt* stmt = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(raw, sql, -1, &stmt, nullptr), SQLITE_OK) << sqlite3_errmsg(raw);
        return stmt;
    };
    sqlite3_stmt* check = query("PRAGMA integrity_check");
    ASSERT_EQ(sqlite3_step(check), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)), "ok");
    sqlite3_finalize(check);

    // Walking the index gives the stored ranks in increasing order.
    const auto frozen = read_frozen_order();
    sqlite3_stmt* walk = query("SELECT path, rank FROM files ORDER BY path");
    std::vector<std::string> paths;
    sqlite3_int64 previous = -1;
    while (sqlite3_step(walk) == SQLITE_ROW) {
        const sqlite3_int64 rank = sqlite3_column_int64(walk, 1);
        EXPECT_GT(rank, previous);
        previous = rank;
        std::string p(reinterpret_cast<const char*>(sqlite3_column_text(walk, 0)),
                      static_cast<std::size_t>(sqlite3_column_bytes(walk, 0)));
        ASSERT_LT(static_cast<std::size_t>(rank), frozen.size());
        EXPECT_EQ(p, frozen[static_cast<std::size_t>(rank)]);
        paths.push_back(std::move(p));
    }
    sqlite3_finalize(walk);
    EXPECT_EQ(paths.size(), 800u);

    // Every stored path is found through the index.
    sqlite3_stmt* find = query("SELECT rank FROM files WHERE path = ?1");
    for (const auto& p : paths) {
        sqlite3_bind_text(find, 1, p.data(), static_cast<int>(p.size()), SQLITE_STATIC);
        ASSERT_EQ(sqlite3_step(find), SQLITE_ROW) << "not found through the index";
        sqlite3_reset(find);
    }
    sqlite3_finalize(find);
    sqlite3_close(raw);
}

}  // namespace
}  // namespace quorvel_test
