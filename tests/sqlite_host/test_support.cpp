// Helpers for the host tests (see test_support.hpp) and their main().
#include "test_support.hpp"

#include <cstring>
#include <filesystem>
#include <iostream>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <unistd.h>
#endif

namespace quorvel_test {
namespace {
// Only main() writes these, while it parses the options and before any test runs. The tests only
// read them through the accessors below, so concurrent threads can call module_path() without a
// lock. An option that is not given leaves its string empty.
std::string g_module_path;
std::string g_probe_path;
std::string g_symbols_path;
std::string g_registers;
std::string g_second_sqlite_path;
}  // namespace

const std::string& module_path() { return g_module_path; }
const std::string& probe_path() { return g_probe_path; }
const std::string& module_symbols_path() { return g_symbols_path; }
const std::string& module_registers() { return g_registers; }
const std::string& second_sqlite_path() { return g_second_sqlite_path; }

Db::Db() : Db(":memory:") {}

// A failed open is recorded as a test failure, not thrown, so the object still exists afterwards.
// SQLite usually hands back a handle even then, and the destructor closes it.
Db::Db(const std::string& filename) {
    const int rc = sqlite3_open(filename.c_str(), &db_);
    if (rc != SQLITE_OK) {
        ADD_FAILURE() << "cannot open " << filename << ": " << sqlite3_errstr(rc);
        return;
    }
    // SQLite leaves extension loading off on a new connection; without this call both load() and
    // the probe in sqlite_api_table() would be refused.
    sqlite3_enable_load_extension(db_, 1);
}

// sqlite3_close refuses to close a connection that still has unfinalized statements, so the
// methods below that prepare one must finalize it before they return.
Db::~Db() { sqlite3_close(db_); }

int Db::load(const char* entry_point, std::string* error) const {
    char* message = nullptr;
    const int rc = sqlite3_load_extension(db_, module_path().c_str(), entry_point, &message);
    if (error != nullptr) *error = message != nullptr ? message : "";
    sqlite3_free(message);
    return rc;
}

// A failed ASSERT leaves only this function; the calling test carries on, marked as failed.
void Db::load_or_fail(const char* entry_point) const {
    std::string error;
    ASSERT_EQ(load(entry_point, &error), SQLITE_OK) << error;
}

void Db::exec(const std::string& sql) const {
    const auto error = exec_error(sql);
    ASSERT_FALSE(error.has_value()) << *error << "\nin: " << sql;
}

// Rows are discarded, and execution stops at the first statement that fails. The message is
// SQLite's allocation, so it is copied before it is freed.
std::optional<std::string> Db::exec_error(const std::string& sql) const {
    char* message = nullptr;
    const int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message);
    if (rc == SQLITE_OK) return std::nullopt;
    std::string text = message != nullptr ? message : sqlite3_errstr(rc);
    sqlite3_free(message);
    return text;
}

void Db::insert_texts(const std::string& sql, const std::vector<std::string>& values) const {
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr), SQLITE_OK) << sqlite3_errmsg(db_);
    // Without the surrounding transaction each INSERT would commit on its own, which is slow for
    // the large path sets.
    exec("BEGIN");
    for (const std::string& v : values) {
        // SQLITE_STATIC makes SQLite keep the pointer instead of copying, which works because v
        // outlives the step.
        sqlite3_bind_text(stmt, 1, v.data(), static_cast<int>(v.size()), SQLITE_STATIC);
        const int rc = sqlite3_step(stmt);
        // A stepped statement must be reset before its parameter can be bound again for the next
        // value.
        sqlite3_reset(stmt);
        if (rc != SQLITE_DONE) {
            sqlite3_finalize(stmt);
            FAIL() << sqlite3_errmsg(db_) << "\nin: " << sql;
        }
    }
    exec("COMMIT");
    sqlite3_finalize(stmt);
}

// When a step fails, the rows read so far are still returned, with the failure recorded.
std::vector<std::string> Db::column(const std::string& sql, std::optional<std::string_view> text) const {
    std::vector<std::string> rows;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << sqlite3_errmsg(db_) << "\nin: " << sql;
        return rows;
    }
    if (text) sqlite3_bind_text(stmt, 1, text->data(), static_cast<int>(text->size()), SQLITE_STATIC);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        switch (sqlite3_column_type(stmt, 0)) {
            case SQLITE_NULL: rows.emplace_back("NULL"); break;
            default: {
                // The text is fetched before its length: the fetch may convert the value, and the
                // byte count then refers to the converted form. An integer 12 gives "12" and 2
                // bytes; a text with NUL bytes keeps its full length.
                const auto* text = sqlite3_column_text(stmt, 0);
                rows.emplace_back(reinterpret_cast<const char*>(text),
                                  static_cast<std::size_t>(sqlite3_column_bytes(stmt, 0)));
            }
        }
    }
    if (rc != SQLITE_DONE) ADD_FAILURE() << sqlite3_errmsg(db_) << "\nin: " << sql;
    sqlite3_finalize(stmt);
    return rows;
}

// A statement without rows, such as CREATE TABLE, counts as a failure here; use exec() for those.
std::string Db::value(const std::string& sql) const {
    const auto rows = column(sql);
    if (rows.size() != 1) {
        ADD_FAILURE() << rows.size() << " rows from: " << sql;
        return "<no single row>";
    }
    return rows[0];
}

#if defined(_WIN32)
SharedLibrary::SharedLibrary(const std::string& path)
    : handle_(reinterpret_cast<void*>(LoadLibraryA(path.c_str()))) {}
SharedLibrary::~SharedLibrary() {
    if (handle_ != nullptr) FreeLibrary(static_cast<HMODULE>(handle_));
}
void* SharedLibrary::symbol(const char* name) const {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
}
#else
// RTLD_NOW resolves the symbols at load, so an unresolved one shows as loaded() being false
// instead of failing in a later call.
SharedLibrary::SharedLibrary(const std::string& path) : handle_(dlopen(path.c_str(), RTLD_NOW)) {}
SharedLibrary::~SharedLibrary() {
    if (handle_ != nullptr) dlclose(handle_);
}
void* SharedLibrary::symbol(const char* name) const { return dlsym(handle_, name); }
#endif

ModuleCopy::ModuleCopy() {
    namespace fs = std::filesystem;
    static int copies = 0;
    const fs::path original(module_path());
    // The loader returns the instance it already has when the same file is opened again, so the
    // copy needs its own path. The process id separates test processes running side by side and
    // the counter separates copies within one, as in quorvel_module_copy_4242_1.so.
    const fs::path copy = fs::temp_directory_path() /
                          ("quorvel_module_copy_" + std::to_string(
#if defined(_WIN32)
                                                        GetCurrentProcessId()
#else
                                                        getpid()
#endif
                                                            ) +
                           "_" + std::to_string(++copies) + original.extension().string());
    std::error_code error;
    fs::copy_file(original, copy, fs::copy_options::overwrite_existing, error);
    if (error) {
        ADD_FAILURE() << "cannot copy " << original << " to " << copy << ": " << error.message();
        return;
    }
    // Set only once the copy exists, so the destructor removes nothing after a failed copy.
    path_ = copy.string();
    library_.emplace(path_);
    entry_ = reinterpret_cast<EntryPoint>(library_->symbol("sqlite3_quorvelsqliteext_init"));
    if (entry_ == nullptr) ADD_FAILURE() << "cannot load the copy " << path_;
}

ModuleCopy::~ModuleCopy() {
    // Unload first: Windows does not delete a library that is still loaded, and the member's own
    // destructor would run only after the removal.
    library_.reset();
    if (!path_.empty()) {
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }
}

const sqlite3_api_routines* sqlite_api_table() {
    // Loading the probe into a connection makes SQLite hand it the table;
    // the probe keeps it for us to read back.
    Db db;
    char* message = nullptr;
    if (sqlite3_load_extension(db, probe_path().c_str(), "quorvel_probe_init", &message) != SQLITE_OK) {
        ADD_FAILURE() << "cannot load the probe " << probe_path() << ": "
                      << (message != nullptr ? message : "");
        sqlite3_free(message);
        return nullptr;
    }
    // Opened while db still holds the probe, so this is the same instance that received the table.
    // Being static, it keeps the probe loaded after db closes and releases its own reference.
    static SharedLibrary probe(probe_path());
    using Getter = const sqlite3_api_routines* (*)();
    auto get = reinterpret_cast<Getter>(probe.symbol("quorvel_probe_api_table"));
    if (get == nullptr) {
        ADD_FAILURE() << "the probe has no quorvel_probe_api_table";
        return nullptr;
    }
    return get();
}

}  // namespace quorvel_test

int main(int argc, char** argv) {
    // GoogleTest takes its own flags out of argv here, so the loop sees only what remains.
    testing::InitGoogleTest(&argc, argv);
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // rfind with position 0 tests for a prefix, and the substr offset is the prefix's length:
        // 9 for "--module=", so "--module=/x/m.so" gives "/x/m.so". A repeated option overrides
        // the earlier one, and unknown arguments are ignored.
        if (arg.rfind("--module=", 0) == 0) quorvel_test::g_module_path = arg.substr(9);
        if (arg.rfind("--probe=", 0) == 0) quorvel_test::g_probe_path = arg.substr(8);
        if (arg.rfind("--symbols=", 0) == 0) quorvel_test::g_symbols_path = arg.substr(10);
        if (arg.rfind("--registers=", 0) == 0) quorvel_test::g_registers = arg.substr(12);
        if (arg.rfind("--second-sqlite=", 0) == 0) quorvel_test::g_second_sqlite_path = arg.substr(16);
    }
    // Listing the cases (CTest does, to run each on its own) needs no module.
    if (quorvel_test::g_module_path.empty() && !GTEST_FLAG_GET(list_tests)) {
        std::cerr << "usage: " << argv[0] << " --module=PATH [--probe=PATH] [--symbols=PATH]"
                     " [--registers=BUILD] [--second-sqlite=PATH] [gtest flags]\n";
        return 2;
    }
    std::cout << "SQLite " << sqlite3_libversion() << ", module " << quorvel_test::g_module_path << "\n";
    return RUN_ALL_TESTS();
}
