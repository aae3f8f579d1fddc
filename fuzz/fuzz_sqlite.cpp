// libFuzzer target that drives the real thing: a SQLite connection with the
// extension registered (the static build), the input's lines as TEXT values
// (any bytes, NUL included) inserted into tables with DIRTRAVERSE indexes,
// sorted, and taken apart by both functions. Checks: sorted output is in
// the model's order, both functions agree with the parser, and
// PRAGMA integrity_check is ok.
#include "dirtraverse_model.hpp"
#include "fuzz_support.hpp"
#include "quorvel_sqlite_ext.h"
#include "server_path/server_path.hpp"

#include <sqlite3.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

void exec(sqlite3* db, const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql, error);
        std::abort();
    }
}

std::string column_text(sqlite3_stmt* stmt, int i) {
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
    return t ? std::string(t, static_cast<std::size_t>(sqlite3_column_bytes(stmt, i))) : std::string();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> values;
    std::string current;
    for (std::size_t i = 0; i < size && values.size() < 64; ++i) {
        if (data[i] == '\n') {
            values.push_back(current);
            current.clear();
        } else {
            current += static_cast<char>(data[i]);
        }
    }
    if (values.size() < 64) values.push_back(current);

    sqlite3* db = nullptr;
    if (sqlite3_open(":memory:", &db) != SQLITE_OK) std::abort();
    sqlite3_quorvelsqliteext_init(db, nullptr, nullptr);
    exec(db, "CREATE TABLE t(p TEXT COLLATE DIRTRAVERSE, q TEXT); CREATE INDEX t_p ON t(p)");
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO t VALUES (?1, ?2)", -1, &insert, nullptr);
    for (std::size_t i = 0; i < values.size(); ++i) {
        const std::string& v = values[i];
        const std::string& w = values[values.size() - 1 - i];
        sqlite3_bind_text(insert, 1, v.data(), static_cast<int>(v.size()), SQLITE_STATIC);
        sqlite3_bind_text(insert, 2, w.data(), static_cast<int>(w.size()), SQLITE_STATIC);
        FUZZ_CHECK(sqlite3_step(insert) == SQLITE_DONE);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    exec(db, "CREATE INDEX t_q ON t(q COLLATE DIRTRAVERSE)");

    // Both orders, through the indexes and through a sort.
    for (const char* sql : {"SELECT p FROM t ORDER BY p", "SELECT q FROM t ORDER BY q COLLATE DIRTRAVERSE",
                            "SELECT p FROM t NOT INDEXED ORDER BY p || ''  COLLATE DIRTRAVERSE"}) {
        sqlite3_stmt* stmt = nullptr;
        FUZZ_CHECK(sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK);
        std::string previous;
        bool first = true;
        std::size_t rows = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            const std::string value = column_text(stmt, 0);
            if (!first) FUZZ_CHECK(quorvel_test::model_compare(previous, value) <= 0);
            previous = value;
            first = false;
            ++rows;
        }
        FUZZ_CHECK(rows == values.size());
        sqlite3_finalize(stmt);
    }

    sqlite3_stmt* stmt = nullptr;
    FUZZ_CHECK(sqlite3_prepare_v2(db, "SELECT p, server_path_ns(p), server_path_rel(p) FROM t", -1, &stmt,
                                  nullptr) == SQLITE_OK);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        const std::string text = column_text(stmt, 0);  // the functions see it up to a NUL
        const auto ns = quorvel::parse_namespace(text.c_str());
        FUZZ_CHECK((sqlite3_column_type(stmt, 1) == SQLITE_NULL) == !ns.has_value());
        if (ns) FUZZ_CHECK(sqlite3_column_int64(stmt, 1) == *ns);
        const char* rel = quorvel::relative_path(text.c_str());
        FUZZ_CHECK((sqlite3_column_type(stmt, 2) == SQLITE_NULL) == (rel == nullptr));
        if (rel) FUZZ_CHECK(column_text(stmt, 2) == rel);
    }
    sqlite3_finalize(stmt);

    FUZZ_CHECK(sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr) == SQLITE_OK);
    FUZZ_CHECK(sqlite3_step(stmt) == SQLITE_ROW);
    FUZZ_CHECK(column_text(stmt, 0) == "ok");
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return 0;
}
