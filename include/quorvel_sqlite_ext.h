/*
** quorvel_sqlite_ext.h: the static build of the quorvel SQLite extension.
**
** For programs that link SQLite and cannot (or will not) load extensions at
** run time. Link libquorvel_sqlite_ext.a and register the extension for
** every connection opened afterwards:
**
**   #include <sqlite3.h>
**   #include "quorvel_sqlite_ext.h"
**
**   sqlite3_auto_extension((void (*)(void))sqlite3_quorvelsqliteext_init);
**
** or for one connection: sqlite3_quorvelsqliteext_init(db, NULL, NULL).
** Each connection then has COLLATE DIRTRAVERSE, server_path_ns() and
** server_path_rel(). The entry point always returns SQLITE_OK.
*/
#ifndef QUORVEL_SQLITE_EXT_H
#define QUORVEL_SQLITE_EXT_H

#include <sqlite3.h>

#ifdef __cplusplus
#define QUORVEL_SQLITE_EXT_NOEXCEPT noexcept
extern "C" {
#else
#define QUORVEL_SQLITE_EXT_NOEXCEPT
#endif

int sqlite3_quorvelsqliteext_init(sqlite3 *db, char **pzErrMsg,
                                  const struct sqlite3_api_routines *pApi)
    QUORVEL_SQLITE_EXT_NOEXCEPT;

#ifdef __cplusplus
}
#endif

#endif /* QUORVEL_SQLITE_EXT_H */
