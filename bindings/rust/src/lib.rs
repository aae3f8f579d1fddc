//! The quorvel SQLite extension, compiled into the program: the collation
//! `DIRTRAVERSE` (absolute `/`-separated paths in directory-traversal order:
//! at every level a directory's entries before the contents of its
//! subdirectories) and the functions `server_path_ns()` and
//! `server_path_rel()`, which split a server path such as `123:/a/b` into
//! its namespace number and its path.
//!
//! [`register`] registers it with `sqlite3_auto_extension`, for every
//! connection the program opens afterwards; with rusqlite:
//!
//! ```ignore
//! quorvel_sqlite_ext::register().expect("sqlite3_auto_extension");
//! let conn = rusqlite::Connection::open("files.db")?;
//! let ns: i64 = conn.query_row("SELECT server_path_ns('7:/a')", [], |r| r.get(0))?;
//! # Ok::<(), rusqlite::Error>(())
//! ```
//!
//! The build script compiles the extension's C++ sources with the `cc`
//! crate (a C++20 compiler, tested with GCC 12 and Clang 16; `CXX` names
//! another) with `SQLITE_CORE`: they call the SQLite that the program links
//! (rusqlite's `libsqlite3-sys`, which this crate depends on for that), and
//! take `sqlite3.h` from `libsqlite3-sys`'s bundled build or, linked to the
//! system's SQLite, from the system (Debian's `libsqlite3-dev`).
use std::fmt;
use std::os::raw::{c_char, c_int, c_void};

/// The SQLite connection handle of `libsqlite3-sys` (`rusqlite::ffi::sqlite3`).
pub use libsqlite3_sys::sqlite3;

extern "C" {
    /// The extension's entry point, as SQLite calls it: registers the
    /// collation and the functions on `db` and returns `SQLITE_OK` (0).
    /// `p_api` is unused (the extension calls the linked SQLite); it is a
    /// `c_void` pointer, since `libsqlite3-sys` 0.25 (rusqlite 0.28) has no
    /// `sqlite3_api_routines` type. For `sqlite3_auto_extension` by hand,
    /// as rusqlite 0.28 declares it:
    ///
    /// ```ignore
    /// unsafe {
    ///     rusqlite::ffi::sqlite3_auto_extension(Some(std::mem::transmute(
    ///         quorvel_sqlite_ext::sqlite3_quorvelsqliteext_init as *const (),
    ///     )));
    /// }
    /// ```
    ///
    /// # Safety
    ///
    /// `db` must be an open connection of the SQLite the program links.
    pub fn sqlite3_quorvelsqliteext_init(db: *mut sqlite3, pz_err_msg: *mut *mut c_char, p_api: *const c_void) -> c_int;

    fn quorvel_sqlite_ext_register() -> c_int;
}

/// What `sqlite3_auto_extension` returned when it failed.
#[derive(Debug, Clone, Copy, PartialEq, Eq)]
pub struct Error(pub c_int);

impl fmt::Display for Error {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        write!(f, "sqlite3_auto_extension failed: SQLite result code {}", self.0)
    }
}

/// Registers the extension with `sqlite3_auto_extension`, for every SQLite
/// connection that the program opens afterwards (those open already do not
/// get it). Calling it again changes nothing.
pub fn register() -> Result<(), Error> {
    // SAFETY: the registration passes the extension's own entry point to
    // the linked SQLite, which any thread may do at any time.
    match unsafe { quorvel_sqlite_ext_register() } {
        0 => Ok(()),
        rc => Err(Error(rc)),
    }
}

/// The extension's version.
pub const VERSION: &str = env!("CARGO_PKG_VERSION");
