// The module under out-of-memory: SQLite's allocator is replaced by one that
// fails the 1st, 2nd, ... allocation (once, or from then on), and the whole
// scenario (load, sort, index insert, both functions) is repeated for every
// failure point until a run completes with no failure injected.
//
// An error is accepted only where an injected failure explains it: out of
// memory from a statement during which a failure was injected, and "no such
// collation sequence" / "no such function" for the module's own objects
// after a failure was injected during the load (the entry point does not
// report a lost registration). In the final run nothing is injected, and
// every statement must give its right result. A wrong value is always a
// failure. Memory is checked after every run (sqlite3_memory_used) and at
// exit by LeakSanitizer in the sanitizer build.
#include "test_support.hpp"

#include <array>
#include <atomic>
#include <cstring>

namespace quorvel_test {
namespace {

sqlite3_mem_methods g_system;
std::atomic<long> g_calls{0};
std::atomic<long> g_fail_at{0};  // 0: never fail
std::atomic<bool> g_persistent{false};
std::atomic<long> g_injected{0};  // failures injected in this run

bool should_fail() {
    const long at = g_fail_at.load();
    if (at == 0) return false;
    const long call = ++g_calls;
    if (call == at || (g_persistent.load() && call > at)) {
        ++g_injected;
        return true;
    }
    return false;
}

void* failing_malloc(int n) { return should_fail() ? nullptr : g_system.xMalloc(n); }
void* failing_realloc(void* p, int n) { return should_fail() ? nullptr : g_system.xRealloc(p, n); }

// Installs the failing allocator around the system one, for this test only.
class FailingAllocator {
public:
    FailingAllocator() {
        sqlite3_shutdown();
        sqlite3_config(SQLITE_CONFIG_GETMALLOC, &g_system);
        sqlite3_mem_methods failing = g_system;
        failing.xMalloc = failing_malloc;
        failing.xRealloc = failing_realloc;
        sqlite3_config(SQLITE_CONFIG_MALLOC, &failing);
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 1);
        sqlite3_initialize();
    }
    ~FailingAllocator() {
        g_fail_at = 0;
        sqlite3_shutdown();
        sqlite3_config(SQLITE_CONFIG_MALLOC, &g_system);
        sqlite3_initialize();
    }
};

bool contains(const char* text, const char* part) { return std::strstr(text, part) != nullptr; }

// Whether an injected failure explains the error: `injected_here` failures
// were injected while the statement ran, and `load_hit` tells whether one was
// injected during the load.
bool explained(sqlite3* db, int code, long injected_here, bool load_hit) {
    const char* message = sqlite3_errmsg(db);
    if (injected_here > 0 && (code == SQLITE_NOMEM || contains(message, "out of memory"))) return true;
    return load_hit && (contains(message, "no such collation sequence: DIRTRAVERSE") ||
                        contains(message, "no such function: server_path_"));
}

// Runs one statement; its rows' first columns joined by ' ' must be
// `expected` (null: the statement returns no rows to check). Returns false
// when it failed in a way an injected failure explains (the run stops
// there), and fails the test on a wrong result or any other error.
bool step_ok(sqlite3* db, const char* sql, const char* expected, long fail_at, bool load_hit) {
    const long injected_before = g_injected.load();
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    std::string got;
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            const auto* text = sqlite3_column_text(stmt, 0);
            if (!got.empty()) got += ' ';
            got += text ? reinterpret_cast<const char*>(text) : "NULL";
        }
        if (rc == SQLITE_DONE) rc = SQLITE_OK;
    }
    const int code = rc == SQLITE_OK ? SQLITE_OK : sqlite3_errcode(db);
    if (code != SQLITE_OK && !explained(db, code, g_injected.load() - injected_before, load_hit)) {
        ADD_FAILURE() << "failing allocation " << fail_at << " (" << g_injected.load()
                      << " injected so far in this run): " << sql << ": " << sqlite3_errmsg(db);
    }
    sqlite3_finalize(stmt);
    if (code != SQLITE_OK) return false;
    if (expected != nullptr) {
        EXPECT_EQ(got, expected) << "wrong result with failing allocation " << fail_at << ": " << sql;
    }
    return true;
}

// A connection of the given encoding with the module loaded, through the
// steps; stops at the first step that fails in an explained way.
void run_connection(long fail_at, const char* encoding, const std::vector<std::array<const char*, 2>>& steps) {
    sqlite3* db = nullptr;
    const long injected_before_open = g_injected.load();
    if (sqlite3_open(":memory:", &db) != SQLITE_OK) {
        EXPECT_GT(g_injected.load(), injected_before_open) << "sqlite3_open failed with nothing injected";
    } else {
        sqlite3_enable_load_extension(db, 1);
        const std::string pragma = std::string("PRAGMA encoding = '") + encoding + "'";
        if (step_ok(db, pragma.c_str(), nullptr, fail_at, false)) {
            char* error = nullptr;
            const long injected_before_load = g_injected.load();
            const int rc = sqlite3_load_extension(db, module_path().c_str(), nullptr, &error);
            const bool load_hit = g_injected.load() > injected_before_load;
            if (rc != SQLITE_OK) {
                EXPECT_TRUE(load_hit && (rc == SQLITE_NOMEM || rc == SQLITE_ERROR))
                    << "load failed with " << rc << ": " << (error ? error : "");
            }
            sqlite3_free(error);
            // Whether or not the load reported a failure, every statement
            // must be right or fail in an explained way.
            for (const auto& step : steps) {
                if (!step_ok(db, step[0], step[1], fail_at, load_hit)) break;
            }
        }
    }
    EXPECT_EQ(sqlite3_close(db), SQLITE_OK);
}

void run_scenario(long fail_at) {
    // A UTF-16 database: SQLite converts every value to UTF-8 for the
    // collation and for the functions' arguments, so those conversions can
    // fail too.
    run_connection(fail_at, "UTF-16le",
                   {{"CREATE TABLE t(p TEXT, sp TEXT)", nullptr},
                    {"INSERT INTO t VALUES ('/b/z', '7:/b/z'), ('/a', '-2:/a'), ('/a/x', '18446744073709551615:/'), "
                     "('/c', 'x:/y'), ('/a/x/1', '9:')",
                     nullptr},
                    {"SELECT p FROM t ORDER BY p COLLATE DIRTRAVERSE", "/a /c /a/x /a/x/1 /b/z"},
                    {"CREATE INDEX t_p ON t(p COLLATE DIRTRAVERSE)", nullptr},
                    {"INSERT INTO t VALUES ('/a/', '0:/a/')", nullptr},
                    {"SELECT p FROM t ORDER BY p COLLATE DIRTRAVERSE", "/a /c /a/ /a/x /a/x/1 /b/z"},
                    {"PRAGMA integrity_check", "ok"},
                    {"SELECT server_path_ns(sp) FROM t ORDER BY rowid", "7 -2 -1 NULL 9 0"},
                    {"SELECT quote(server_path_rel(sp)) FROM t ORDER BY rowid", "'/b/z' '/a' '/' '/y' '' '/a/'"}});
}

void run_until_no_failure(bool persistent) {
    FailingAllocator allocator;
    g_persistent = persistent;
    long fail_at = 1;
    for (; fail_at < 100000; ++fail_at) {
        g_calls = 0;
        g_injected = 0;
        g_fail_at = fail_at;
        run_scenario(fail_at);
        g_fail_at = 0;
        EXPECT_EQ(sqlite3_memory_used(), 0) << "memory left after failing allocation " << fail_at;
        if (testing::Test::HasFailure()) return;
        if (g_injected == 0) break;  // the whole scenario ran without a failure
    }
    std::printf("%s failures: %ld failure points, then a clean run\n", persistent ? "persistent" : "single",
                fail_at - 1);
    EXPECT_GT(fail_at, 50) << "the scenario allocated suspiciously little";
}

TEST(OutOfMemory, EveryAllocationFailingOnce) { run_until_no_failure(false); }

TEST(OutOfMemory, EveryAllocationFailingFromThenOn) { run_until_no_failure(true); }

}  // namespace
}  // namespace quorvel_test
