// The module under threads: concurrent loads into separate connections
// (the one shared write is the stored API table), and SQLite's sorter
// calling the compare from its worker threads. Run under ThreadSanitizer
// by `make test-sanitize`.
#include "dirtraverse_model.hpp"
#include "path_sets.hpp"
#include "test_support.hpp"

#include <atomic>
#include <mutex>
#include <set>
#include <thread>

namespace quorvel_test {
namespace {

TEST(Threads, ConnectionsLoadAndSortConcurrently) {
    constexpr int kThreads = 8;
    const auto paths = realistic_paths(3000, 21);
    const auto expected = model_sorted(paths);
    std::atomic<int> ready{0};
    std::atomic<int> good{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            Db db;
            ready.fetch_add(1);
            while (ready.load() < kThreads) std::this_thread::yield();  // load at once
            if (db.load() != SQLITE_OK) return;
            if (db.load("sqlite3_extension_init") != SQLITE_OK) return;
            db.exec("CREATE TABLE t(p TEXT)");
            db.insert_texts("INSERT INTO t VALUES (?1)", paths);
            db.exec("CREATE INDEX t_p ON t(p COLLATE DIRTRAVERSE)");
            const bool sorted = db.column("SELECT p FROM t ORDER BY p COLLATE DIRTRAVERSE") == expected;
            const bool intact = db.value("PRAGMA integrity_check") == "ok";
            const bool functions = db.value("SELECT server_path_ns('4:/x')") == "4";
            if (sorted && intact && functions) good.fetch_add(1);
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(good.load(), kThreads);
}

TEST(Threads, SorterWorkerThreadsCallTheCompare) {
    // A sort larger than the sorter's memory, with worker threads allowed:
    // SQLite then sorts and merges spilled runs on its worker threads.
    QUORVEL_NEEDS_SQLITE(3008007, "the sorter's worker threads (PRAGMA threads)");
    Db db("");  // a temporary on-disk database, so that the sort spills to files
    db.load_or_fail();
    db.exec("PRAGMA threads = 4; PRAGMA cache_size = 50; CREATE TABLE t(p TEXT)");
    const auto paths = realistic_paths(120000, 22);
    db.insert_texts("INSERT INTO t VALUES (?1)", paths);
    EXPECT_EQ(db.value("PRAGMA threads"), "4");

    // The setup really sorts on several threads: a collation of the test's
    // own, with the same order, records where it is called from.
    struct Calls {
        std::mutex mutex;
        std::set<std::thread::id> threads;
    } calls;
    auto probe = [](void* data, int la, const void* a, int lb, const void* b) -> int {
        auto* c = static_cast<Calls*>(data);
        {
            std::lock_guard<std::mutex> lock(c->mutex);
            c->threads.insert(std::this_thread::get_id());
        }
        return model_compare({static_cast<const char*>(a), static_cast<std::size_t>(la)},
                             {static_cast<const char*>(b), static_cast<std::size_t>(lb)});
    };
    ASSERT_EQ(sqlite3_create_collation(db, "PROBE", SQLITE_UTF8, &calls, probe), SQLITE_OK);
    EXPECT_EQ(db.column("SELECT p FROM t ORDER BY p COLLATE PROBE").size(), paths.size());
    EXPECT_GT(calls.threads.size(), 1u) << "the sort did not use worker threads";

    EXPECT_EQ(db.column("SELECT p FROM t ORDER BY p COLLATE DIRTRAVERSE"), model_sorted(paths));
    db.exec("CREATE INDEX t_p ON t(p COLLATE DIRTRAVERSE)");
    EXPECT_EQ(db.value("PRAGMA integrity_check"), "ok");
}

}  // namespace
}  // namespace quorvel_test
