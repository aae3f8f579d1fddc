// quorvel_sqlite_ext_register(): sqlite3_auto_extension with the entry point,
// for the crate's register() (lib.rs), so that no declaration of
// sqlite3_auto_extension in Rust, which differs between libsqlite3-sys
// versions, is needed.
#include <sqlite3.h>

#include "quorvel_sqlite_ext.h"

extern "C" int quorvel_sqlite_ext_register() noexcept {
    return sqlite3_auto_extension(reinterpret_cast<void (*)(void)>(sqlite3_quorvelsqliteext_init));
}
