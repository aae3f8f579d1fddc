// Shared by the benchmarks: the compares under test, the corpus files, and
// a SQLite connection with the module loaded and a byte-compare custom
// collation registered the same way as DIRTRAVERSE.
#pragma once

#include "floor_compare.hpp"
#include "order/compare_builds.hpp"
#include "order/dirtraverse.hpp"

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel_bench {

// A compare the benchmarks call: a collation's xCompare, as SQLite calls it.
using RawCompare = quorvel::Collation;

inline int call(RawCompare compare, std::string_view a, std::string_view b) {
    return compare(nullptr, static_cast<int>(a.size()), a.data(), static_cast<int>(b.size()), b.data());
}

inline int dirtraverse(std::string_view a, std::string_view b) {
    return call(quorvel::dirtraverse_collation_for_cpu(), a, b);
}

inline int bytes(std::string_view a, std::string_view b) { return call(bytes_collation, a, b); }

// The compares the benchmarks can name: dirtraverse (what the collation
// registers on this CPU), each build of compare_builds.hpp, and bytes (the
// floor); nullptr for another name or a build this CPU cannot run.
inline RawCompare named_compare(std::string_view which) {
    if (which == "dirtraverse") return quorvel::dirtraverse_collation_for_cpu();
    if (which == "bytes") return bytes_collation;
    for (const quorvel::CompareBuild& build : quorvel::kCompareBuilds) {
        if (which == build.name) return build.runs_here() ? build.collation : nullptr;
    }
    return nullptr;
}

inline const char* const kCompareNames = "dirtraverse|bytes|a build of the compare (portable, sse2, neon, ...)";

// A corpus file (bench/corpora.sh): one value a line, every byte but '\n'
// kept as it is; the newline after the last line is optional. Exits on a
// file that cannot be read.
inline std::vector<std::string> read_corpus(const char* file) {
    std::FILE* f = std::fopen(file, "rb");
    if (f == nullptr) {
        std::fprintf(stderr, "cannot read the corpus %s\n", file);
        std::exit(1);
    }
    std::string all;
    char buffer[1 << 16];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) all.append(buffer, got);
    std::fclose(f);
    std::vector<std::string> values;
    std::size_t start = 0;
    while (start < all.size()) {
        std::size_t end = all.find('\n', start);
        if (end == std::string::npos) end = all.size();
        values.emplace_back(all, start, end - start);
        start = end + 1;
    }
    return values;
}

[[noreturn]] inline void die(sqlite3* db, const char* what) {
    std::fprintf(stderr, "%s: %s\n", what, db ? sqlite3_errmsg(db) : "");
    std::exit(1);
}

inline void exec(sqlite3* db, const std::string& sql) {
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) die(db, sql.c_str());
}

// A connection (in memory, or to the database FILE) with the module loaded
// (MODULE, default the one built here: QUORVEL_BENCH_MODULE) and the
// collation BYTES, and a table t(p) holding the values.
inline sqlite3* open_with_table(const std::vector<std::string>& values, const char* table = "t",
                                const char* file = ":memory:", const char* module = QUORVEL_BENCH_MODULE) {
    sqlite3* db = nullptr;
    if (sqlite3_open(file, &db) != SQLITE_OK) die(db, "open");
    sqlite3_enable_load_extension(db, 1);
    char* error = nullptr;
    if (sqlite3_load_extension(db, module, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "load %s: %s\n", module, error ? error : "");
        std::exit(1);
    }
    sqlite3_create_collation(db, "BYTES", SQLITE_UTF8, nullptr, bytes_collation);
    exec(db, "PRAGMA cache_size = -1000000");  // sorts stay in memory
    exec(db, std::string("CREATE TABLE ") + table + "(p TEXT)");
    sqlite3_stmt* insert = nullptr;
    const std::string sql = std::string("INSERT INTO ") + table + " VALUES (?1)";
    sqlite3_prepare_v2(db, sql.c_str(), -1, &insert, nullptr);
    exec(db, "BEGIN");
    for (const std::string& v : values) {
        sqlite3_bind_text(insert, 1, v.data(), static_cast<int>(v.size()), SQLITE_STATIC);
        if (sqlite3_step(insert) != SQLITE_DONE) die(db, "insert");
        sqlite3_reset(insert);
    }
    exec(db, "COMMIT");
    sqlite3_finalize(insert);
    return db;
}

// Runs a statement to its end, reading every row; returns the row count.
inline long run_statement(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) die(db, sql.c_str());
    long rows = 0;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        ++rows;
        (void)sqlite3_column_text(stmt, 0);
    }
    if (rc != SQLITE_DONE) die(db, sql.c_str());
    sqlite3_finalize(stmt);
    return rows;
}

// n server paths "ns:/path" built from realistic paths.
inline std::vector<std::string> server_paths(const std::vector<std::string>& paths) {
    std::vector<std::string> out;
    out.reserve(paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
        out.push_back(std::to_string((i * 2654435761u) % 100000) + ":" + paths[i]);
    }
    return out;
}

}  // namespace quorvel_bench
