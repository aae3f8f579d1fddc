// quorvel_sql_runner MODULE FILE.sql
//
// Runs a SQL test file on a fresh in-memory connection with the module
// loaded, the way the sqlite3 shell runs it in the Linux suite; used where
// there is no shell (the Windows builds) and to run the same files against
// other SQLite versions. Every row a statement returns must be two columns,
// a label and the integer 1. Prints "label|value" per row, as the shell's
// list mode does, and exits 1 on any other value, any error, or a file
// without checks.
#include <sqlite3.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s MODULE FILE.sql\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[2], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", argv[2]);
        return 2;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string sql = buffer.str();

    sqlite3* db = nullptr;
    if (sqlite3_open(":memory:", &db) != SQLITE_OK) return 2;
    sqlite3_enable_load_extension(db, 1);
    char* message = nullptr;
    if (sqlite3_load_extension(db, argv[1], nullptr, &message) != SQLITE_OK) {
        std::fprintf(stderr, "cannot load %s: %s\n", argv[1], message ? message : "");
        return 1;
    }

    int checks = 0, failures = 0;
    const char* tail = sql.c_str();
    while (*tail != '\0') {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, tail, -1, &stmt, &tail) != SQLITE_OK) {
            std::fprintf(stderr, "error: %s\n", sqlite3_errmsg(db));
            return 1;
        }
        if (stmt == nullptr) continue;  // only whitespace or comments
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            const auto* label = sqlite3_column_text(stmt, 0);
            const auto* value = sqlite3_column_text(stmt, 1);
            const bool ok = sqlite3_column_count(stmt) == 2 &&
                            sqlite3_column_type(stmt, 1) == SQLITE_INTEGER &&
                            sqlite3_column_int64(stmt, 1) == 1;
            std::printf("%s|%s%s\n", label ? reinterpret_cast<const char*>(label) : "",
                        value ? reinterpret_cast<const char*>(value) : "", ok ? "" : "   <-- FAILED");
            ++checks;
            if (!ok) ++failures;
        }
        if (rc != SQLITE_DONE) {
            std::fprintf(stderr, "error: %s\n", sqlite3_errmsg(db));
            return 1;
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    std::printf("%d passed, %d failed\n", checks - failures, failures);
    return failures == 0 && checks > 0 ? 0 : 1;
}
