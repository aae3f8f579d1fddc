/*
** A test-only loadable extension that keeps the API table SQLite hands it,
** so that a test can call the module's entry points directly with a real
** table. It registers nothing.
*/
#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT1

#if defined(_WIN32)
#define PROBE_EXPORT __declspec(dllexport)
#else
#define PROBE_EXPORT __attribute__((visibility("default")))
#endif

PROBE_EXPORT const sqlite3_api_routines *quorvel_probe_api_table(void) { return sqlite3_api; }

PROBE_EXPORT int quorvel_probe_init(sqlite3 *db, char **pzErrMsg, const sqlite3_api_routines *pApi) {
  (void)db;
  (void)pzErrMsg;
  SQLITE_EXTENSION_INIT2(pApi);
  return SQLITE_OK;
}
