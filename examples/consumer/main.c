/*
** A program built against an installed quorvel_sqlite_ext, by CMake
** (CMakeLists.txt: find_package) or by make (Makefile: pkg-config). It
** links the static library and registers it for every connection with
** sqlite3_auto_extension; and, given the loadable module's path
** (QUORVEL_MODULE, from the package), loads that into a connection of its
** own first. Each connection prints DIRTRAVERSE's order of three paths and
** server_path_ns('12:/a'); the program fails if either is wrong.
*/
#include <sqlite3.h>
#include <stdio.h>
#include <string.h>

#include "quorvel_sqlite_ext.h"

static int check(sqlite3 *db, const char *how) {
    static const char sql[] =
        "WITH t(p) AS (VALUES ('/a/x'), ('/b'), ('/a'))"
        " SELECT (SELECT group_concat(p, ' ') FROM (SELECT p FROM t ORDER BY p COLLATE DIRTRAVERSE))"
        " || ' ' || server_path_ns('12:/a')";
    sqlite3_stmt *stmt;
    int ok = 0;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, NULL) != SQLITE_OK) {
        fprintf(stderr, "%s: %s\n", how, sqlite3_errmsg(db));
        return 0;
    }
    if (sqlite3_step(stmt) == SQLITE_ROW) {
        const char *got = (const char *)sqlite3_column_text(stmt, 0);
        printf("%s: %s\n", how, got);
        ok = strcmp(got, "/a /b /a/x 12") == 0;
    }
    sqlite3_finalize(stmt);
    return ok;
}

int main(void) {
    sqlite3 *db;
    int ok = 1;
#ifdef QUORVEL_MODULE
    char *error = NULL;
    sqlite3_open(":memory:", &db);
    sqlite3_enable_load_extension(db, 1);
    if (sqlite3_load_extension(db, QUORVEL_MODULE, NULL, &error) != SQLITE_OK) {
        fprintf(stderr, "loading %s: %s\n", QUORVEL_MODULE, error);
        ok = 0;
    } else {
        ok &= check(db, "module");
    }
    sqlite3_free(error);
    sqlite3_close(db);
#endif
    sqlite3_auto_extension((void (*)(void))sqlite3_quorvelsqliteext_init);
    sqlite3_open(":memory:", &db);
    ok &= check(db, "static");
    sqlite3_close(db);
    return ok ? 0 : 1;
}
