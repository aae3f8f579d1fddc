/* quorvel_sql_runner [--db FILE] [--load HOW] [--refused] MODULE FILE.sql
 *
 * Runs a SQL test file on a connection with the module loaded, the way the
 * sqlite3 shell runs it in the Linux suite, on every target (natively, under
 * qemu-user and under Wine) and in every SQLite version of the matrix; in C,
 * so that it builds where there is no C++ runtime (Windows arm64). Runs
 * FILE.sql (or standard input for "-") on a connection to FILE (default an
 * in-memory database) after loading MODULE; every row must be a label and
 * the integer 1. Prints "label|value" per row and "N passed, N failed";
 * exits 1 on any other value, any error, or a file without checks.
 *
 * HOW the module is loaded:
 *   c-api          sqlite3_load_extension(db, MODULE, NULL): the entry point
 *                  derived from the file name (the default)
 *   entry=NAME     sqlite3_load_extension(db, MODULE, NAME)
 *   sql            SELECT load_extension(MODULE)
 *   sql-entry=NAME SELECT load_extension(MODULE, NAME)
 *   twice          the C API, then SQL again (a second load is harmless)
 * With --refused, the load must fail (a missing module, an unknown entry
 * point): prints SQLite's message and "1 passed, 0 failed", and runs
 * nothing. */
#include <sqlite3.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* The whole of IN as a NUL-terminated text, or NULL when out of memory. */
static char* read_all(FILE* in) {
    size_t size = 0, capacity = 1 << 16, n;
    char* text = malloc(capacity);
    while (text && (n = fread(text + size, 1, capacity - size - 1, in)) > 0) {
        size += n;
        if (capacity - size < 2) {
            char* larger = realloc(text, capacity *= 2);
            if (!larger) free(text);
            text = larger;
        }
    }
    if (text) text[size] = '\0';
    return text;
}

/* load: 0 when loaded; the message in *message otherwise. */
static int load(sqlite3* db, const char* how, const char* module, char** message) {
    if (strcmp(how, "c-api") == 0) return sqlite3_load_extension(db, module, NULL, message);
    if (strncmp(how, "entry=", 6) == 0) return sqlite3_load_extension(db, module, how + 6, message);
    if (strcmp(how, "twice") == 0) {
        int rc = sqlite3_load_extension(db, module, NULL, message);
        return rc != SQLITE_OK ? rc : load(db, "sql", module, message);
    }
    if (strcmp(how, "sql") == 0 || strncmp(how, "sql-entry=", 10) == 0) {
        char* sql = how[3] == '\0' ? sqlite3_mprintf("SELECT load_extension(%Q)", module)
                                   : sqlite3_mprintf("SELECT load_extension(%Q, %Q)", module, how + 10);
        int rc = sqlite3_exec(db, sql, NULL, NULL, message);
        sqlite3_free(sql);
        return rc;
    }
    *message = sqlite3_mprintf("unknown way to load: %s", how);
    return SQLITE_ERROR;
}

/* run: the exit status of running SQL after loading MODULE HOW on a
 * connection to DATABASE (or of the refusal, with REFUSED). */
static int run(const char* database, const char* how, int refused, const char* module, const char* sql) {
    sqlite3* db = NULL;
    if (sqlite3_open(database, &db) != SQLITE_OK) {
        fprintf(stderr, "cannot open %s: %s\n", database, sqlite3_errmsg(db));
        sqlite3_close(db);
        return 2;
    }
    sqlite3_enable_load_extension(db, 1);
    char* message = NULL;
    int rc = load(db, how, module, &message);
    if (refused || rc != SQLITE_OK) {
        int ok = refused && rc != SQLITE_OK;
        if (refused) {
            printf("%s refused (%s): %s\n", module, how, message ? message : "");
            printf("%d passed, %d failed\n", ok, !ok);
        } else {
            fprintf(stderr, "cannot load %s (%s): %s\n", module, how, message ? message : "");
        }
        sqlite3_free(message);
        sqlite3_close(db);
        return ok ? 0 : 1;
    }

    int checks = 0, failures = 0, status = 0;
    const char* tail = sql;
    while (*tail != '\0' && status == 0) {
        sqlite3_stmt* stmt = NULL;
        if (sqlite3_prepare_v2(db, tail, -1, &stmt, &tail) != SQLITE_OK) {
            fprintf(stderr, "error: %s\n", sqlite3_errmsg(db));
            status = 1;
            break;
        }
        if (stmt == NULL) continue; /* only whitespace or comments */
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            const unsigned char* label = sqlite3_column_text(stmt, 0);
            const unsigned char* value = sqlite3_column_text(stmt, 1);
            int ok = sqlite3_column_count(stmt) == 2 && sqlite3_column_type(stmt, 1) == SQLITE_INTEGER &&
                     sqlite3_column_int64(stmt, 1) == 1;
            printf("%s|%s%s\n", label ? (const char*)label : "", value ? (const char*)value : "",
                   ok ? "" : "   <-- FAILED");
            ++checks;
            if (!ok) ++failures;
        }
        if (rc != SQLITE_DONE) {
            fprintf(stderr, "error: %s\n", sqlite3_errmsg(db));
            status = 1;
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    if (status != 0) return status;
    printf("%d passed, %d failed\n", checks - failures, failures);
    return failures == 0 && checks > 0 ? 0 : 1;
}

int main(int argc, char** argv) {
    const char* database = ":memory:";
    const char* how = "c-api";
    int refused = 0, i = 1;
    for (; i < argc && strncmp(argv[i], "--", 2) == 0; ++i) {
        if (strcmp(argv[i], "--db") == 0 && i + 1 < argc) database = argv[++i];
        else if (strcmp(argv[i], "--load") == 0 && i + 1 < argc) how = argv[++i];
        else if (strcmp(argv[i], "--refused") == 0) refused = 1;
        else break;
    }
    if (argc - i != 2) {
        fprintf(stderr, "usage: %s [--db FILE] [--load HOW] [--refused] MODULE FILE.sql\n", argv[0]);
        return 2;
    }
    const char* module = argv[i];
    const char* file = argv[i + 1];
    FILE* in = strcmp(file, "-") == 0 ? stdin : fopen(file, "rb");
    if (!in) {
        fprintf(stderr, "cannot read %s\n", file);
        return 2;
    }
    char* sql = read_all(in);
    if (in != stdin) fclose(in);
    if (!sql) return 2;

    int status = run(database, how, refused, module, sql);
    free(sql);
    return status;
}
