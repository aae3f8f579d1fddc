// Several SQLite libraries in one process, each handing the module its own
// API table: every connection's function calls must go to the routines of
// the table its load was handed, never to another's, however the loads
// interleave. Here each "library" is a copy of SQLite's real table whose
// routines count their calls before forwarding them, and each test loads a
// private copy of the module, whose table slots start empty.
//
// (A process with two real SQLite libraries: two_sqlites_test.cpp.)
#include "test_support.hpp"

// The definition of sqlite3_api_routines, without the macros that route
// every call through an extension's table (this is a host).
#define SQLITE_CORE 1
#include <sqlite3ext.h>

#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>
#include <utility>

namespace quorvel_test {
namespace {

// As many distinct tables as the module has slots, and one more.
constexpr std::size_t kSlots = 8;
constexpr std::size_t kTables = kSlots + 1;

const sqlite3_api_routines* g_real = nullptr;
std::array<std::atomic<int>, kTables> g_calls{};
std::array<sqlite3_api_routines, kTables> g_tables{};

// Table I's routines that the function callbacks call: each counts for I.
template <std::size_t I>
struct Counting {
    static int value_type(sqlite3_value* v) {
        ++g_calls[I];
        return g_real->value_type(v);
    }
    static const unsigned char* value_text(sqlite3_value* v) {
        ++g_calls[I];
        return g_real->value_text(v);
    }
    static void result_null(sqlite3_context* c) {
        ++g_calls[I];
        g_real->result_null(c);
    }
    static void result_int64(sqlite3_context* c, sqlite3_int64 n) {
        ++g_calls[I];
        g_real->result_int64(c, n);
    }
    static void result_text(sqlite3_context* c, const char* s, int n, void (*d)(void*)) {
        ++g_calls[I];
        g_real->result_text(c, s, n, d);
    }
    static void result_error(sqlite3_context* c, const char* s, int n) {
        ++g_calls[I];
        g_real->result_error(c, s, n);
    }
    static void result_error_nomem(sqlite3_context* c) {
        ++g_calls[I];
        g_real->result_error_nomem(c);
    }

    static sqlite3_api_routines table() {
        sqlite3_api_routines t = *g_real;
        t.value_type = value_type;
        t.value_text = value_text;
        t.result_null = result_null;
        t.result_int64 = result_int64;
        t.result_text = result_text;
        t.result_error = result_error;
        t.result_error_nomem = result_error_nomem;
        return t;
    }
};

template <std::size_t... I>
void make_tables(std::index_sequence<I...>) {
    ((g_tables[I] = Counting<I>::table()), ...);
}

class ApiSlots : public testing::Test {
protected:
    void SetUp() override {
        g_real = sqlite_api_table();
        ASSERT_NE(g_real, nullptr);
        make_tables(std::make_index_sequence<kTables>{});
        ASSERT_NE(module_.entry(), nullptr);
    }

    // Loads the private module into db with table i.
    void load(const Db& db, std::size_t i) const {
        EXPECT_EQ(module_.entry()(db, nullptr, &g_tables[i]), SQLITE_OK);
    }

    static void reset_counts() {
        for (auto& count : g_calls) count = 0;
    }

    // The functions on db answer right, and every call they made went to
    // table i.
    static void expect_calls_only_table(const Db& db, std::size_t i) {
        reset_counts();
        EXPECT_EQ(db.value("SELECT server_path_ns('7:/a') || server_path_rel('7:/a')"), "7/a");
        EXPECT_EQ(db.value("SELECT quote(server_path_ns('x')) || quote(server_path_rel(3))"), "NULLNULL");
        for (std::size_t j = 0; j < kTables; ++j) {
            if (j == i) {
                EXPECT_GT(g_calls[j], 0) << "the connection loaded with table " << i << " never called it";
            } else {
                EXPECT_EQ(g_calls[j], 0) << "the connection loaded with table " << i << " called table " << j;
            }
        }
    }

    static void expect_collation(const Db& db) {
        EXPECT_EQ(db.value("SELECT group_concat(p, ' ') FROM (SELECT p FROM (SELECT '/a/x' AS p UNION ALL "
                           "SELECT '/b' UNION ALL SELECT '/a') ORDER BY p COLLATE DIRTRAVERSE)"),
                  "/a /b /a/x");
    }

    ModuleCopy module_;
};

TEST_F(ApiSlots, EveryConnectionCallsTheTableItsLoadWasHanded) {
    std::array<Db, kSlots> dbs;
    for (std::size_t i = 0; i < kSlots; ++i) load(dbs[i], i);
    // Interleaved, in an order unlike that of the loads, twice.
    for (int round = 0; round < 2; ++round) {
        for (std::size_t i : {7u, 0u, 3u, 1u, 6u, 2u, 5u, 4u}) {
            SCOPED_TRACE("connection " + std::to_string(i));
            expect_calls_only_table(dbs[i], i);
            expect_collation(dbs[i]);
        }
    }
    // A later load of a table already seen, on a new connection, and again
    // on a connection that has one.
    Db again;
    load(again, 2);
    expect_calls_only_table(again, 2);
    load(dbs[5], 5);
    expect_calls_only_table(dbs[5], 5);
}

TEST_F(ApiSlots, PastTheLastSlotAConnectionHasTheCollationAndNoFunctions) {
    std::array<Db, kSlots> dbs;
    for (std::size_t i = 0; i < kSlots; ++i) load(dbs[i], i);

    Db extra;
    load(extra, kSlots);
    expect_collation(extra);
    for (const char* name : {"server_path_ns", "server_path_rel"}) {
        EXPECT_EQ(extra.exec_error(std::string("SELECT ") + name + "('1:/a')"),
                  std::string("no such function: ") + name);
    }
    // The tables that have slots keep them.
    for (std::size_t i = 0; i < kSlots; ++i) expect_calls_only_table(dbs[i], i);
}

TEST_F(ApiSlots, ConcurrentLoadsOfOneTableTakeOneSlot) {
    // Many threads load tables 0 and 1 at once; each must then hold one
    // slot, whichever load claimed it, so that six more tables get the last
    // six slots and the ninth gets none.
    constexpr int kThreads = 8;
    constexpr int kLoadsEach = 16;
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    std::vector<std::unique_ptr<Db>> dbs(kThreads * kLoadsEach);
    for (auto& db : dbs) db = std::make_unique<Db>();
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            while (!go) std::this_thread::yield();
            for (int n = 0; n < kLoadsEach; ++n) {
                const std::size_t k = static_cast<std::size_t>(t * kLoadsEach + n);
                module_.entry()(*dbs[k], nullptr, &g_tables[k % 2]);
            }
        });
    }
    go = true;
    for (auto& thread : threads) thread.join();

    for (std::size_t k = 0; k < dbs.size(); k += 7) expect_calls_only_table(*dbs[k], k % 2);
    std::array<Db, kSlots - 2> more;
    for (std::size_t i = 0; i < more.size(); ++i) {
        load(more[i], i + 2);
        expect_calls_only_table(more[i], i + 2);
    }
    Db extra;
    load(extra, kSlots);
    EXPECT_TRUE(extra.exec_error("SELECT server_path_ns('1:/a')").has_value())
        << "a table beyond the slots got the functions: tables 0 and 1 held one slot between them";
}

TEST(ApiSlotClaims, LoadsOfDistinctTablesReleasedAtOnceEachGetTheirOwnSlot) {
    // Each round a fresh copy of the module, so that every slot starts
    // empty, and one thread per slot, each loading its own table the moment
    // all are released: the loads race for the first free slot. A claim
    // that checked the slot and then stored into it would let two tables
    // take one slot, and one of those connections would call the other's
    // routines. A race is not lost every round; many rounds make it near
    // certain that a faulty claim shows.
    constexpr int kRounds = 200;
    g_real = sqlite_api_table();
    ASSERT_NE(g_real, nullptr);
    make_tables(std::make_index_sequence<kTables>{});
    for (int round = 0; round < kRounds; ++round) {
        ModuleCopy module;
        ASSERT_NE(module.entry(), nullptr);
        std::array<Db, kSlots> dbs;
        std::atomic<std::size_t> ready{0};
        std::atomic<bool> go{false};
        std::vector<std::thread> threads;
        for (std::size_t i = 0; i < kSlots; ++i) {
            threads.emplace_back([&, i] {
                ++ready;
                while (!go.load(std::memory_order_acquire)) {
                }
                module.entry()(dbs[i], nullptr, &g_tables[i]);
            });
        }
        while (ready != kSlots) std::this_thread::yield();
        go.store(true, std::memory_order_release);
        for (auto& thread : threads) thread.join();

        for (std::size_t i = 0; i < kSlots; ++i) {
            for (auto& count : g_calls) count = 0;
            ASSERT_EQ(dbs[i].value("SELECT server_path_ns('7:/a') || server_path_rel('7:/a')"), "7/a");
            for (std::size_t j = 0; j < kTables; ++j) {
                if (j != i) {
                    ASSERT_EQ(g_calls[j], 0) << "round " << round << ": the connection loaded with table " << i
                                             << " called table " << j;
                }
            }
            ASSERT_GT(g_calls[i], 0) << "round " << round << ": table " << i << " never called";
        }
    }
}

TEST_F(ApiSlots, ANullTableRegistersNothing) {
    Db db;
    EXPECT_EQ(module_.entry()(db, nullptr, nullptr), SQLITE_OK);
    EXPECT_TRUE(db.exec_error("SELECT server_path_ns('1:/a')").has_value());
    EXPECT_TRUE(db.exec_error("SELECT 'a' < 'b' COLLATE DIRTRAVERSE").has_value());
    // And took no slot: eight tables still get theirs.
    std::array<Db, kSlots> dbs;
    for (std::size_t i = 0; i < kSlots; ++i) {
        load(dbs[i], i);
        expect_calls_only_table(dbs[i], i);
    }
}

}  // namespace
}  // namespace quorvel_test
