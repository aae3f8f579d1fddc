// Package quorvelsqliteext compiles the quorvel SQLite extension into the
// program and registers it for every SQLite connection the program opens
// afterwards, through sqlite3_auto_extension: the collation DIRTRAVERSE and
// the functions server_path_ns() and server_path_rel(). Nothing is loaded
// at run time and no file ships beside the binary.
//
// With github.com/mattn/go-sqlite3, call Register once, before the first
// connection opens (every connection of database/sql's pool then has the
// extension):
//
//	import (
//		"database/sql"
//
//		_ "github.com/mattn/go-sqlite3"
//		quorvelsqliteext "@GO_MODULE@"
//	)
//
//	func main() {
//		if err := quorvelsqliteext.Register(); err != nil {
//			log.Fatal(err)
//		}
//		db, err := sql.Open("sqlite3", "files.db")
//		...
//	}
//
// The extension's C++ sources are compiled by cgo (a C++20 compiler; tested
// with GCC 12 and Clang 16) with SQLITE_CORE: they call the SQLite that
// the program links, whose sqlite3.h must be on the include path (Debian's
// libsqlite3-dev, which mattn/go-sqlite3 with the libsqlite3 build tag
// needs too; elsewhere CGO_CPPFLAGS=-I the folder of sqlite3.h).
package quorvelsqliteext

/*
#cgo CXXFLAGS: -std=c++20 -O3 -fno-exceptions -fno-rtti -fvisibility=hidden -DSQLITE_CORE
#cgo CPPFLAGS: -I${SRCDIR}/csrc/lib -I${SRCDIR}/csrc/include
#include <sqlite3.h>
#include "quorvel_sqlite_ext.h"

static int quorvel_register(void) {
	return sqlite3_auto_extension((void (*)(void))sqlite3_quorvelsqliteext_init);
}
*/
import "C"

import "fmt"

// Version is the extension's version.
const Version = "@PROJECT_VERSION@"

// Register registers the extension with sqlite3_auto_extension, for every
// SQLite connection that the program opens afterwards (those open already
// do not get it). Calling it again changes nothing.
func Register() error {
	if rc := C.quorvel_register(); rc != C.SQLITE_OK {
		return fmt.Errorf("quorvelsqliteext: sqlite3_auto_extension: %s", C.GoString(C.sqlite3_errstr(rc)))
	}
	return nil
}
