// Compiles the extension's C++ sources (csrc/, which the crate's packaging
// writes: packaging/sources/lay_sources.py) as its CMake build does, with
// the cc crate: the library's units and the builds of the compare of the
// target's processor (csrc/compare/PROCESSOR/builds.tsv, from the table of
// cmake/CompareBuilds.cmake), each build with its options (-mavx2) in a
// library of its own, linked after the one that refers to it.
use std::env;
use std::fs;
use std::path::{Path, PathBuf};

const UNITS: &[&str] = &[
    "lib/order/level_walk.cpp",
    "lib/order/compare_builds.cpp",
    "lib/server_path/server_path.cpp",
    "lib/sqlite/entry_point.cpp",
];

// The processor whose builds the target gets (csrc/arches.tsv: processor,
// GOARCH, target_arch); "generic" for any other.
fn processor(csrc: &Path, arch: &str) -> String {
    let table = fs::read_to_string(csrc.join("arches.tsv")).expect("csrc/arches.tsv");
    table
        .lines()
        .filter(|l| !l.starts_with('#') && !l.trim().is_empty())
        .map(|l| l.split('\t').collect::<Vec<_>>())
        .find(|f| f.len() == 3 && f[2] == arch)
        .map(|f| f[0].to_string())
        .unwrap_or_else(|| "generic".to_string())
}

fn build(csrc: &Path, list_dir: &Path) -> cc::Build {
    let mut b = cc::Build::new();
    // Optimized as the CMake build's Release module is, in every profile.
    // (The compare's units define no weak symbol at any level, which the
    // crate's check holds the builds with options to: the linker would keep
    // one copy, compiled with one build's options, for all.)
    b.cpp(true)
        .opt_level(3)
        .cpp_link_stdlib(None) // the sources need nothing of the C++ library
        .flag("-std=c++20")
        .flag("-fno-exceptions")
        .flag("-fno-rtti")
        .flag("-fvisibility=hidden")
        .define("SQLITE_CORE", None)
        .include(csrc.join("lib"))
        .include(csrc.join("include"))
        .include(list_dir)
        .warnings(false);
    // sqlite3.h of libsqlite3-sys's bundled SQLite, where it builds one;
    // else the system's.
    if let Some(dir) = env::var_os("DEP_SQLITE3_INCLUDE") {
        b.include(dir);
    }
    b
}

fn main() {
    let root = PathBuf::from(env::var("CARGO_MANIFEST_DIR").unwrap());
    let csrc = root.join("csrc");
    let arch = env::var("CARGO_CFG_TARGET_ARCH").unwrap();
    let processor = processor(&csrc, &arch);
    let dir = csrc.join("compare").join(&processor);
    let builds = fs::read_to_string(dir.join("builds.tsv")).expect("builds.tsv");
    let rows: Vec<Vec<&str>> = builds.lines().map(|l| l.split('\t').collect()).collect();
    let list_dir = dir.join(rows[0][2]);

    let mut main = build(&csrc, &list_dir);
    for unit in UNITS {
        main.file(csrc.join(unit));
    }
    main.file(root.join("src").join("register.cpp"));
    let mut with_options = Vec::new();
    for row in &rows {
        let unit = dir.join("compare_builds").join(format!("compare_{}.cpp", row[0]));
        if row[1].is_empty() {
            main.file(unit);
        } else {
            with_options.push((row[0], row[1], unit));
        }
    }
    main.compile("quorvel_sqlite_ext");
    for (name, options, unit) in with_options {
        let mut b = build(&csrc, &list_dir);
        for option in options.split(' ') {
            b.flag(option);
        }
        b.file(unit).compile(&format!("quorvel_sqlite_ext_{}", name));
    }
    println!("cargo:rerun-if-changed=csrc");
    println!("cargo:rerun-if-changed=src/register.cpp");
}
