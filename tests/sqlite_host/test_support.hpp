// Helpers for the host tests: where the module under test is, an owned
// connection, one-value queries, and the platform's dynamic loader.
#pragma once

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The sqlite3.h of 3.8 and older does not name the API table; the host suite is also
// built against older headers (make test-sqlite-versions).
struct sqlite3_api_routines;

namespace quorvel_test {

// Set by main() from --module=PATH and --probe=PATH.
const std::string& module_path();
const std::string& probe_path();
// From --symbols=PATH: the toolchain's nm list of the module's symbols.
const std::string& module_symbols_path();
// From --registers=BUILD: the build of the compare the module must register
// ("portable" for the test module that registers it); empty: the build for
// this CPU.
const std::string& module_registers();
// From --second-sqlite=PATH: a SQLite library of its own, beside the one
// the tests link, for the tests of a process that carries two.
const std::string& second_sqlite_path();

class Db {
public:
    // A fresh in-memory connection with extension loading enabled.
    Db();
    explicit Db(const std::string& filename);
    ~Db();
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

    sqlite3* get() const { return db_; }
    operator sqlite3*() const { return db_; }

    // Loads the module under test; entry_point may be null. Returns the
    // result code and, through error, SQLite's message.
    int load(const char* entry_point = nullptr, std::string* error = nullptr) const;
    void load_or_fail(const char* entry_point = nullptr) const;

    // Runs the one-parameter statement once per value, binding each as TEXT
    // with its exact bytes (NUL bytes included), in one transaction.
    void insert_texts(const std::string& sql, const std::vector<std::string>& values) const;

    // Runs SQL; fails the test on an error.
    void exec(const std::string& sql) const;
    // Runs SQL and returns SQLite's error message, or nullopt on success.
    std::optional<std::string> exec_error(const std::string& sql) const;

    // The single value of a one-row, one-column query, rendered as text:
    // "NULL" for NULL, the integer, or the text itself. Fails on errors.
    std::string value(const std::string& sql) const;
    // The first column of every row, as text; with `text`, bound as ?1 with
    // its exact bytes (NUL bytes included).
    std::vector<std::string> column(const std::string& sql,
                                    std::optional<std::string_view> text = std::nullopt) const;

private:
    sqlite3* db_ = nullptr;
};

// The platform's dynamic loader, for calling the module's entry points
// directly.
class SharedLibrary {
public:
    explicit SharedLibrary(const std::string& path);
    ~SharedLibrary();
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;
    bool loaded() const { return handle_ != nullptr; }
    void* symbol(const char* name) const;

private:
    void* handle_ = nullptr;
};

using EntryPoint = int (*)(sqlite3*, char**, const sqlite3_api_routines*);

// A private instance of the module under test: a copy of its file under a
// name of its own in the temporary folder, loaded by the platform's loader,
// so that its state (the API tables it has seen) starts empty whatever the
// rest of the process has loaded. The copy is removed afterwards.
class ModuleCopy {
public:
    ModuleCopy();
    ~ModuleCopy();
    ModuleCopy(const ModuleCopy&) = delete;
    ModuleCopy& operator=(const ModuleCopy&) = delete;
    const std::string& path() const { return path_; }
    // Its sqlite3_quorvelsqliteext_init, or null (a failure is reported).
    EntryPoint entry() const { return entry_; }

private:
    std::string path_;
    std::optional<SharedLibrary> library_;
    EntryPoint entry_ = nullptr;
};

// SQLite's API table, handed over by the test-only probe extension.
const sqlite3_api_routines* sqlite_api_table();

// Skips the rest of the test, naming the feature, on a SQLite older than
// VERSION (as SQLITE_VERSION_NUMBER counts: 3016000 is 3.16.0). For the few
// tests that need SQL or pragmas newer than the oldest SQLite tested.
#define QUORVEL_NEEDS_SQLITE(version, feature)                                                             \
    if (sqlite3_libversion_number() < (version))                                                        \
    GTEST_SKIP() << feature << " needs SQLite " << (version) / 1000000 << '.' << (version) / 1000 % 1000 \
                 << "; this is " << sqlite3_libversion()

}  // namespace quorvel_test
