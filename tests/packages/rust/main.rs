// The Rust crate's check (tests/packages/check_rust_crate.sh): rusqlite 0.28
// with the crate registered, two connections open at once on one database
// file. Prints what it found, then "N passed, N failed".
use rusqlite::Connection;
use std::fmt::Debug;

struct Checks {
    passed: u32,
    failed: u32,
}

impl Checks {
    fn check<T: PartialEq + Debug>(&mut self, what: &str, got: T, want: T) {
        if got == want {
            println!("ok    {}", what);
            self.passed += 1;
        } else {
            println!("FAILED: {}: got {:?}, expected {:?}", what, got, want);
            self.failed += 1;
        }
    }
}

fn paths(conn: &Connection) -> Vec<String> {
    let mut stmt = match conn.prepare("SELECT path FROM files INDEXED BY files_order ORDER BY path COLLATE DIRTRAVERSE") {
        Ok(stmt) => stmt,
        Err(e) => return vec![e.to_string()],
    };
    let rows = stmt.query_map([], |r| r.get::<_, String>(0)).unwrap();
    rows.map(|r| r.unwrap()).collect()
}

fn main() {
    let file = std::env::args().nth(1).expect("DB_FILE");
    let mut c = Checks { passed: 0, failed: 0 };
    c.check("register()", quorvel_sqlite_ext::register(), Ok(()));
    c.check("register() again", quorvel_sqlite_ext::register(), Ok(()));
    // register() alone: a connection opened after it has the extension.
    let alone = Connection::open_in_memory()
        .and_then(|conn| conn.query_row("SELECT server_path_ns('5:/x')", [], |r| r.get::<_, i64>(0)))
        .map_err(|e| e.to_string());
    c.check("register(): a new connection has server_path_ns", alone, Ok(5));
    // The entry point by hand, as rusqlite 0.28's ffi declares
    // sqlite3_auto_extension (the same function: registered once).
    let rc = unsafe {
        rusqlite::ffi::sqlite3_auto_extension(Some(std::mem::transmute(
            quorvel_sqlite_ext::sqlite3_quorvelsqliteext_init as *const (),
        )))
    };
    c.check("rusqlite::ffi::sqlite3_auto_extension(sqlite3_quorvelsqliteext_init)", rc, 0);

    let first = Connection::open(&file).unwrap();
    let second = Connection::open(&file).unwrap();
    first
        .execute_batch(
            "CREATE TABLE files (path TEXT);
             CREATE INDEX files_order ON files (path COLLATE DIRTRAVERSE);
             INSERT INTO files VALUES ('/b'), ('/a/x'), ('/a'), ('/a/x/y'), ('/c');",
        )
        .unwrap_or_else(|e| c.check("the index", e.to_string(), String::new()));
    let want: Vec<String> = ["/a", "/b", "/c", "/a/x", "/a/x/y"].iter().map(|s| s.to_string()).collect();
    c.check("connection 1 orders by DIRTRAVERSE", paths(&first), want.clone());
    c.check("connection 2 reads connection 1's index in order", paths(&second), want);
    let integrity: String = second.query_row("PRAGMA integrity_check", [], |r| r.get(0)).unwrap_or_default();
    c.check("connection 2: integrity_check", integrity.as_str(), "ok");
    let split = second
        .query_row("SELECT server_path_ns('7:/a'), server_path_rel('7:/a')", [], |r| {
            Ok((r.get::<_, i64>(0)?, r.get::<_, String>(1)?))
        })
        .map_err(|e| e.to_string());
    c.check("server_path_ns, server_path_rel", split, Ok((7, "/a".to_string())));
    c.check("VERSION", quorvel_sqlite_ext::VERSION.matches('.').count(), 2);
    println!("{} passed, {} failed", c.passed, c.failed);
    std::process::exit(if c.failed == 0 { 0 } else { 1 });
}
