// What the entry point registers, seen through a recording copy of SQLite's
// API table: which objects, in which order, with which parameters; that a
// registration SQLite refuses stops neither the later ones nor the load; and
// the function callbacks called directly with arguments SQLite never passes;
// and which build of the compare the collation is.
#include "dirtraverse_model.hpp"
#include "path_sets.hpp"
#include "test_support.hpp"

// The definition of sqlite3_api_routines, without the macros that route
// every call through an extension's table (this is a host).
#define SQLITE_CORE 1
#include <sqlite3ext.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#if defined(__arm__) && defined(__linux__)
#include <sys/auxv.h>  // getauxval, and glibc's HWCAP_ARM_NEON
#endif

namespace quorvel_test {
namespace {

using Compare = int (*)(void*, int, const void*, int, const void*);
using ScalarFunction = void (*)(sqlite3_context*, int, sqlite3_value**);
using FinalFunction = void (*)(sqlite3_context*);

// One registration call as the module made it.
struct Registration {
    std::string name;
    int n_arg = -1;  // -1: a collation
    int text_rep = 0;
    void* user_data = nullptr;
    Compare compare = nullptr;
    ScalarFunction x_func = nullptr;
    ScalarFunction x_step = nullptr;
    FinalFunction x_final = nullptr;
};

// The recording table's routines cannot carry a pointer of their own, so
// the recorder is one object for the process.
struct Recorder {
    const sqlite3_api_routines* real = nullptr;
    std::vector<Registration> calls;
    std::string refuse;  // the object to refuse, by name
    int refuse_with = SQLITE_OK;

    int answer(const std::string& name) const { return name == refuse ? refuse_with : SQLITE_OK; }
} g_recorder;

int record_collation(sqlite3* db, const char* name, int text_rep, void* user_data, Compare compare) {
    g_recorder.calls.push_back({name, -1, text_rep, user_data, compare});
    const int refused = g_recorder.answer(name);
    return refused ? refused : g_recorder.real->create_collation(db, name, text_rep, user_data, compare);
}

int record_function(sqlite3* db, const char* name, int n_arg, int text_rep, void* user_data,
                    ScalarFunction x_func, ScalarFunction x_step, FinalFunction x_final) {
    g_recorder.calls.push_back({name, n_arg, text_rep, user_data, nullptr, x_func, x_step, x_final});
    const int refused = g_recorder.answer(name);
    return refused ? refused
                   : g_recorder.real->create_function(db, name, n_arg, text_rep, user_data, x_func, x_step, x_final);
}

// Calls the module's entry point with a copy of SQLite's table whose two
// registration routines record. The copy is one object for the process, as
// a library's table is: the module keeps a slot for each table it sees.
class RecordedLoad : public testing::Test {
protected:
    void SetUp() override {
        g_recorder = Recorder{};
        g_recorder.real = sqlite_api_table();
        ASSERT_NE(g_recorder.real, nullptr);
        g_table = *g_recorder.real;
        g_table.create_collation = record_collation;
        g_table.create_function = record_function;
        ASSERT_TRUE(module_.loaded()) << module_path();
        entry_ = reinterpret_cast<EntryPoint>(module_.symbol("sqlite3_quorvelsqliteext_init"));
        ASSERT_NE(entry_, nullptr);
    }
    // Loads through the recording table; the error slot must stay untouched.
    void load(const Db& db) {
        char sentinel[] = "sentinel";
        char* slot = sentinel;
        EXPECT_EQ(entry_(db, &slot, &g_table), SQLITE_OK);
        EXPECT_EQ(slot, sentinel);
    }

    // The names of the recorded calls, in order.
    static std::vector<std::string> names() {
        std::vector<std::string> out;
        for (const auto& call : g_recorder.calls) out.push_back(call.name);
        return out;
    }

    static inline sqlite3_api_routines g_table{};
    SharedLibrary module_{module_path()};
    EntryPoint entry_ = nullptr;
};

const std::vector<std::string> kOrder = {"DIRTRAVERSE", "server_path_ns", "server_path_rel"};

TEST_F(RecordedLoad, RegistersTheThreeObjectsInOrderWithTheirParameters) {
    Db db;
    load(db);
    ASSERT_EQ(names(), kOrder);

    const Registration& collation = g_recorder.calls[0];
    EXPECT_EQ(collation.n_arg, -1) << "DIRTRAVERSE must be a collation";
    EXPECT_EQ(collation.text_rep, SQLITE_UTF8);
    EXPECT_EQ(collation.user_data, nullptr);
    ASSERT_NE(collation.compare, nullptr);
    EXPECT_EQ(collation.compare(nullptr, 2, "/b", 4, "/a/b"), -1);

    for (std::size_t i : {1u, 2u}) {
        const Registration& function = g_recorder.calls[i];
        SCOPED_TRACE(function.name);
        EXPECT_EQ(function.n_arg, 1);
        EXPECT_EQ(function.text_rep, SQLITE_UTF8) << "no flags besides the encoding";
        EXPECT_EQ(function.user_data, nullptr);
        EXPECT_NE(function.x_func, nullptr);
        EXPECT_EQ(function.x_step, nullptr);
        EXPECT_EQ(function.x_final, nullptr);
    }
    EXPECT_NE(g_recorder.calls[1].x_func, g_recorder.calls[2].x_func);

    // Forwarded to SQLite, the registrations work.
    EXPECT_EQ(db.value("SELECT server_path_ns('12:/a') || server_path_rel('12:/a')"), "12/a");
    EXPECT_EQ(db.value("SELECT '/b' < '/a/b' COLLATE DIRTRAVERSE"), "1");
}

// Which build of the compare the module registers, from the module's own
// symbol list (nm, written beside it at build time): the build whose
// xCompare lies as far from the exported entry point as the registered
// pointer does. Known without looking at the CPU through the product's code.
std::string build_for_this_cpu() {
#if defined(__aarch64__) || defined(_M_ARM64)
    return "neon";
#elif (defined(__x86_64__) || defined(_M_X64)) && defined(__GNUC__)
    // The compiler's own CPU probe, which also asks whether the operating
    // system saves the 256-bit registers.
    return __builtin_cpu_supports("avx2") ? "avx2" : "sse2";
#elif defined(__i386__) && defined(__GNUC__)
    return __builtin_cpu_supports("sse2") ? "sse2" : "portable";
#elif defined(__arm__) && defined(__linux__)
    // What the kernel reports to this process, read here with the C
    // library's own definition of the bit.
    return (getauxval(AT_HWCAP) & HWCAP_ARM_NEON) != 0 ? "neon" : "portable";
#else
    return "portable";
#endif
}

// Offsets from the entry point of each build's xCompare in the module,
// by build name: the functions quorvel::dirtraverse_collation_NAME, as nm
// lists their mangled names.
std::map<std::string, std::intptr_t> offsets_from_entry(const std::string& symbols_path) {
    std::ifstream in(symbols_path);
    std::map<std::string, std::intptr_t> address;
    std::intptr_t entry = 0;
    bool has_entry = false;
    const std::regex collation("dirtraverse_collation_([a-z0-9]+)E");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string hex, type, name;
        if (!(fields >> hex >> type >> name)) continue;
        const auto at = static_cast<std::intptr_t>(std::stoull(hex, nullptr, 16));
        // The entry point; 32-bit Windows symbols carry a leading '_'.
        if (name == "sqlite3_quorvelsqliteext_init" || name == "_sqlite3_quorvelsqliteext_init") {
            entry = at;
            has_entry = true;
        }
        std::smatch build;
        if (std::regex_search(name, build, collation)) address[build[1]] = at;
    }
    std::map<std::string, std::intptr_t> offsets;
    if (!has_entry) return offsets;
    for (const auto& [build, at] : address) offsets[build] = at - entry;
    return offsets;
}

TEST_F(RecordedLoad, RegistersTheCompareBuiltForThisCpu) {
    Db db;
    load(db);
    ASSERT_EQ(names(), kOrder);
    const Compare registered = g_recorder.calls[0].compare;
    ASSERT_NE(registered, nullptr);

    ASSERT_FALSE(module_symbols_path().empty()) << "run with --symbols=MODULE.symbols";
    const auto offsets = offsets_from_entry(module_symbols_path());
    ASSERT_FALSE(offsets.empty()) << "no compare in the symbols " << module_symbols_path();
    const auto offset = reinterpret_cast<std::intptr_t>(registered) -
                        reinterpret_cast<std::intptr_t>(module_.symbol("sqlite3_quorvelsqliteext_init"));
    std::string found = "none of the builds";
    for (const auto& [build, at] : offsets) {
        if (at == offset) found = build;
    }
    const std::string expected = module_registers().empty() ? build_for_this_cpu() : module_registers();
    EXPECT_EQ(found, expected) << "the collation registered by " << module_path();

    // And, called as SQLite calls it, it is the order of the model.
    auto values = realistic_paths(150, 9);
    const auto odd = adversarial_paths(150, 11);
    values.insert(values.end(), odd.begin(), odd.end());
    values.push_back("");
    int disagreements = 0;
    for (const auto& a : values) {
        for (const auto& b : values) {
            const int got = registered(nullptr, static_cast<int>(a.size()), a.data(), static_cast<int>(b.size()),
                                       b.data());
            if (got != model_compare(a, b) && ++disagreements <= 5) {
                ADD_FAILURE() << "compare(\"" << a << "\", \"" << b << "\") = " << got;
            }
        }
    }
    EXPECT_EQ(disagreements, 0);
}

// Each registration refused in turn, as SQLite refuses for lack of memory
// or while statements run.
struct Refusal {
    const char* name;
    int code;
};

void PrintTo(const Refusal& refusal, std::ostream* out) {
    *out << refusal.name << " refused with " << sqlite3_errstr(refusal.code);
}

class RefusedRegistration : public RecordedLoad, public testing::WithParamInterface<Refusal> {};

TEST_P(RefusedRegistration, StopsNeitherTheLaterOnesNorTheLoad) {
    g_recorder.refuse = GetParam().name;
    g_recorder.refuse_with = GetParam().code;
    Db db;
    load(db);  // still SQLITE_OK, no message
    EXPECT_EQ(names(), kOrder);

    const bool collation = g_recorder.refuse != "DIRTRAVERSE";
    const bool ns = g_recorder.refuse != "server_path_ns";
    const bool rel = g_recorder.refuse != "server_path_rel";
    auto answers = [&](const char* sql, bool present, const char* expected) {
        if (present) {
            EXPECT_EQ(db.value(sql), expected) << sql;
        } else {
            const auto error = db.exec_error(sql);
            ASSERT_TRUE(error.has_value()) << sql;
            EXPECT_NE(error->find("no such"), std::string::npos) << *error;
        }
    };
    answers("SELECT '/b' < '/a/b' COLLATE DIRTRAVERSE", collation, "1");
    answers("SELECT server_path_ns('12:/a')", ns, "12");
    answers("SELECT server_path_rel('12:/a')", rel, "/a");
}

INSTANTIATE_TEST_SUITE_P(EachObject, RefusedRegistration,
                         testing::Values(Refusal{"DIRTRAVERSE", SQLITE_NOMEM}, Refusal{"DIRTRAVERSE", SQLITE_BUSY},
                                         Refusal{"server_path_ns", SQLITE_NOMEM},
                                         Refusal{"server_path_ns", SQLITE_BUSY},
                                         Refusal{"server_path_rel", SQLITE_NOMEM},
                                         Refusal{"server_path_rel", SQLITE_BUSY}),
                         [](const auto& info) {
                             return std::string(info.param.name) +
                                    (info.param.code == SQLITE_NOMEM ? "_nomem" : "_busy");
                         });

// A direct call of a function callback with arguments SQLite's own calls
// never have: a host SQL function hands the module's callback its real
// context, with the argument count and array of the case.
struct DirectCall {
    ScalarFunction callback;
    int argc;
    bool null_argv;
};

void call_module_callback(sqlite3_context* context, int, sqlite3_value** argv) {
    const auto* call = static_cast<const DirectCall*>(sqlite3_user_data(context));
    call->callback(context, call->argc, call->null_argv ? nullptr : argv);
}

TEST_F(RecordedLoad, CallbacksRefuseArgumentsSqliteNeverPasses) {
    Db db;
    load(db);
    ASSERT_EQ(names(), kOrder);
    for (std::size_t i : {1u, 2u}) {
        for (const auto& [argc, null_argv] : {std::pair{1, true}, std::pair{0, true}, std::pair{0, false},
                                              std::pair{2, false}}) {
            SCOPED_TRACE(g_recorder.calls[i].name + " argc " + std::to_string(argc) +
                         (null_argv ? ", argv null" : ""));
            DirectCall call{g_recorder.calls[i].x_func, argc, null_argv};
            ASSERT_EQ(sqlite3_create_function(db, "direct_call", -1, SQLITE_UTF8, &call, call_module_callback,
                                              nullptr, nullptr),
                      SQLITE_OK);
            const auto error = db.exec_error("SELECT direct_call('1:/a', '2:/b')");
            ASSERT_TRUE(error.has_value());
            EXPECT_EQ(*error, "invalid arguments");
        }
    }
    // The same path with the right arguments gives the right result.
    DirectCall call{g_recorder.calls[1].x_func, 1, false};
    sqlite3_create_function(db, "direct_call", -1, SQLITE_UTF8, &call, call_module_callback, nullptr, nullptr);
    EXPECT_EQ(db.value("SELECT direct_call('3:/c')"), "3");
}

}  // namespace
}  // namespace quorvel_test
