// A process that carries two SQLite libraries, as many do (a runtime's own
// beside one a driver bundles): the one this program links, and a second,
// private one (--second-sqlite, the amalgamation built as a shared library
// of its own, with its own heap: SQLITE_CONFIG_HEAP). The module is loaded
// into a connection of each, in both orders. Each library's connections must
// then call only that library: a result allocated by one library and freed
// by the other corrupts a heap, and shows here as a crash or as the result's
// bytes counted in the wrong library's memory.
#include "test_support.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quorvel_test {
namespace {

// The second library's routines that the test calls, looked up by name.
struct SecondSqlite {
    int (*config)(int, ...);
    int (*initialize)();
    const char* (*libversion)();
    int (*open)(const char*, sqlite3**);
    int (*close)(sqlite3*);
    int (*enable_load_extension)(sqlite3*, int);
    int (*load_extension)(sqlite3*, const char*, const char*, char**);
    int (*prepare_v2)(sqlite3*, const char*, int, sqlite3_stmt**, const char**);
    int (*step)(sqlite3_stmt*);
    const unsigned char* (*column_text)(sqlite3_stmt*, int);
    int (*finalize)(sqlite3_stmt*);
    const char* (*errmsg)(sqlite3*);
    void (*free)(void*);
    int (*status64)(int, sqlite3_int64*, sqlite3_int64*, int);
};

template <class Function>
void look_up(const SharedLibrary& library, const char* name, Function& out) {
    out = reinterpret_cast<Function>(library.symbol(name));
    if (out == nullptr) ADD_FAILURE() << "the second SQLite has no " << name;
}

// The second library, loaded and given its own heap once for the process.
const SecondSqlite* second_sqlite() {
    static SharedLibrary library(second_sqlite_path());
    static SecondSqlite s{};
    static bool ready = false;
    if (ready) return &s;
    if (!library.loaded()) {
        ADD_FAILURE() << "cannot load the second SQLite " << second_sqlite_path();
        return nullptr;
    }
    look_up(library, "sqlite3_config", s.config);
    look_up(library, "sqlite3_initialize", s.initialize);
    look_up(library, "sqlite3_libversion", s.libversion);
    look_up(library, "sqlite3_open", s.open);
    look_up(library, "sqlite3_close", s.close);
    look_up(library, "sqlite3_enable_load_extension", s.enable_load_extension);
    look_up(library, "sqlite3_load_extension", s.load_extension);
    look_up(library, "sqlite3_prepare_v2", s.prepare_v2);
    look_up(library, "sqlite3_step", s.step);
    look_up(library, "sqlite3_column_text", s.column_text);
    look_up(library, "sqlite3_finalize", s.finalize);
    look_up(library, "sqlite3_errmsg", s.errmsg);
    look_up(library, "sqlite3_free", s.free);
    look_up(library, "sqlite3_status64", s.status64);
    if (testing::Test::HasFailure()) return nullptr;

    // A heap of its own (memsys5 in a block of ours), so that a pointer
    // from the other library's allocator is caught when freed here.
    static std::vector<std::uint64_t> heap(64u << 20 >> 3);
    if (s.config(SQLITE_CONFIG_HEAP, heap.data(), static_cast<int>(heap.size() * 8), 64) != SQLITE_OK ||
        s.initialize() != SQLITE_OK) {
        ADD_FAILURE() << "cannot give the second SQLite its own heap";
        return nullptr;
    }
    std::cout << "second SQLite " << s.libversion() << " (" << second_sqlite_path() << "), first "
              << sqlite3_libversion() << "\n";
    ready = true;
    return &s;
}

// One connection, through either library, with the same few operations.
class Connection {
public:
    virtual ~Connection() = default;
    virtual int load(const std::string& module, std::string* error) = 0;
    // The one value of a one-row query, as text; "<error: ...>" on an error.
    virtual std::string value(const std::string& sql) = 0;
    // This connection's library's memory high-water mark, reset to the bytes
    // in use now (returned) when `reset`.
    virtual std::int64_t memory_highwater(bool reset) = 0;
};

class FirstConnection : public Connection {
public:
    FirstConnection() = default;
    int load(const std::string& module, std::string* error) override {
        char* message = nullptr;
        const int rc = sqlite3_load_extension(db_, module.c_str(), nullptr, &message);
        *error = message != nullptr ? message : "";
        sqlite3_free(message);
        return rc;
    }
    std::string value(const std::string& sql) override {
        const auto rows = db_.column(sql);
        if (rows.size() == 1) return rows[0];
        return rows.empty() ? "" : "<more than one row>";
    }
    std::int64_t memory_highwater(bool reset) override {
        sqlite3_int64 current = 0, highwater = 0;
        sqlite3_status64(SQLITE_STATUS_MEMORY_USED, &current, &highwater, reset ? 1 : 0);
        return reset ? current : highwater;
    }

private:
    Db db_;
};

class SecondConnection : public Connection {
public:
    explicit SecondConnection(const SecondSqlite& s) : s_(s) {
        if (s_.open(":memory:", &db_) != SQLITE_OK) ADD_FAILURE() << "cannot open a second-SQLite connection";
        s_.enable_load_extension(db_, 1);
    }
    ~SecondConnection() override { s_.close(db_); }
    int load(const std::string& module, std::string* error) override {
        char* message = nullptr;
        const int rc = s_.load_extension(db_, module.c_str(), nullptr, &message);
        *error = message != nullptr ? message : "";
        s_.free(message);
        return rc;
    }
    std::string value(const std::string& sql) override {
        sqlite3_stmt* stmt = nullptr;
        std::string out;
        if (s_.prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
            return std::string("<error: ") + s_.errmsg(db_) + ">";
        }
        int rc = s_.step(stmt);
        if (rc == SQLITE_ROW) {
            const unsigned char* text = s_.column_text(stmt, 0);
            out = text != nullptr ? reinterpret_cast<const char*>(text) : "NULL";
            rc = s_.step(stmt);
        }
        if (rc != SQLITE_DONE) out = std::string("<error: ") + s_.errmsg(db_) + ">";
        s_.finalize(stmt);
        return out;
    }
    std::int64_t memory_highwater(bool reset) override {
        sqlite3_int64 current = 0, highwater = 0;
        s_.status64(SQLITE_STATUS_MEMORY_USED, &current, &highwater, reset ? 1 : 0);
        return reset ? current : highwater;
    }

private:
    const SecondSqlite& s_;
    sqlite3* db_ = nullptr;
};

// A text result of some 4 MB, allocated by whichever library the
// connection's callbacks call.
const char* const kLargeResult = "SELECT length(server_path_rel('1:' || hex(zeroblob(2000000))))";
constexpr std::int64_t kLargeBytes = 4000000;

struct Order {
    const char* name;
    bool first_loads_first;
};

void PrintTo(const Order& order, std::ostream* out) { *out << order.name; }

class TwoSqlites : public testing::TestWithParam<Order> {};

TEST_P(TwoSqlites, EachLibrarysConnectionsCallOnlyThatLibrary) {
    const SecondSqlite* s = second_sqlite();
    ASSERT_NE(s, nullptr);
    ModuleCopy module;  // its slots start empty, whatever ran before
    ASSERT_NE(module.entry(), nullptr);

    FirstConnection first;
    SecondConnection second(*s);
    std::vector<Connection*> in_load_order = {&first, &second};
    if (!GetParam().first_loads_first) std::swap(in_load_order[0], in_load_order[1]);
    for (Connection* c : in_load_order) {
        std::string error;
        ASSERT_EQ(c->load(module.path(), &error), SQLITE_OK) << error;
    }

    // Interleaved: each statement on one connection, then on the other.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"SELECT server_path_ns('7:/a') || server_path_rel('7:/a')", "7/a"},
        {"CREATE TABLE f(p TEXT COLLATE DIRTRAVERSE PRIMARY KEY)", ""},
        {"INSERT INTO f VALUES ('/b/z'), ('/a/x/1'), ('/a/y'), ('/c'), ('/a/x'), ('/b'), ('/a')", ""},
        {"SELECT group_concat(p, ' ') FROM (SELECT p FROM f ORDER BY p)", "/a /b /c /a/x /a/y /a/x/1 /b/z"},
        {"SELECT quote(server_path_ns('-9223372036854775808:/')) || quote(server_path_rel(5))",
         "-9223372036854775808NULL"},
        {kLargeResult, std::to_string(kLargeBytes)},
        {"PRAGMA integrity_check", "ok"},
    };
    for (const auto& [sql, expected] : cases) {
        EXPECT_EQ(first.value(sql), expected) << "first library: " << sql;
        EXPECT_EQ(second.value(sql), expected) << "second library: " << sql;
    }

    // The large result comes from the heap of the connection's own library.
    for (Connection* runs : {static_cast<Connection*>(&first), static_cast<Connection*>(&second)}) {
        Connection* other = runs == &first ? static_cast<Connection*>(&second) : &first;
        const char* name = runs == &first ? "first" : "second";
        const std::int64_t base_runs = runs->memory_highwater(true);
        const std::int64_t base_other = other->memory_highwater(true);
        EXPECT_EQ(runs->value(kLargeResult), std::to_string(kLargeBytes)) << name;
        EXPECT_GE(runs->memory_highwater(false) - base_runs, kLargeBytes)
            << "the " << name << " library's connection did not allocate its result itself";
        EXPECT_LT(other->memory_highwater(false) - base_other, kLargeBytes)
            << "the other library allocated the " << name << " library's result";
    }
}

INSTANTIATE_TEST_SUITE_P(BothLoadOrders, TwoSqlites,
                         testing::Values(Order{"linked_library_first", true}, Order{"second_library_first", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quorvel_test
