// The DIRTRAVERSE collation against the usual alternative, a sort-key
// column that the application computes and indexes with BINARY, on real
// paths in a database file (make bench-sortkey; docs/frameworks.md quotes
// the figures):
//
//   dirtraverse  files(path TEXT COLLATE DIRTRAVERSE PRIMARY KEY)
//   sort key     files(sort_key BLOB PRIMARY KEY, path TEXT NOT NULL UNIQUE)
//   sort key WR  the same WITHOUT ROWID: the table is the key's index, and
//                holds the path (the best case of the key for reading)
//   binary       files(path TEXT PRIMARY KEY), byte order, for scale
//
// The key holds, for each component after the root, a tag byte (1: the
// path ends here, 2: it goes deeper) and the name, ended by a 0 byte; under
// memcmp it sorts as DIRTRAVERSE does (for names without NUL bytes, which
// the corpus has none of; the bench checks both orders are the same).
//
// Measured, each as the median of the repeats, with PRAGMA synchronous=OFF
// (no fsync in the figures): the file size after the inserts; the inserts,
// all in one transaction in the corpus's (shuffled) order; for the key,
// computing the keys, apart; the full ordered scan (a new connection each
// time); and listing directories: the entries of the parents of 1000 paths
// of the corpus, one range of the index each (binary: no range holds a
// directory's entries alone, so it reads the subtree and drops the deeper
// paths).
//
//   quorvel_sortkey_bench CORPUS [N [REPEATS]]   (N paths, default 100000; REPEATS default 5)
#include "bench_support.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using quorvel_bench::die;
using quorvel_bench::exec;
using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The sort key of a path: per component, the tag and the name and a 0 byte.
std::string sort_key(const std::string& path) {
    std::string key;
    key.reserve(path.size() + 8);
    std::size_t start = path.empty() ? 0 : 1;  // the first byte, the root, is not compared
    for (;;) {
        const std::size_t slash = path.find('/', start);
        const bool last = slash == std::string::npos;
        key.push_back(last ? '\x01' : '\x02');
        key.append(path, start, (last ? path.size() : slash) - start);
        key.push_back('\0');
        if (last) return key;
        start = slash + 1;
    }
}

// The key range of the entries of directory dir (a path without a trailing
// '/'): every key that begins with dir's components, each tagged as a
// directory, and then the tag of an entry.
std::pair<std::string, std::string> entries_range(const std::string& dir) {
    std::string low;
    for (std::size_t start = 1; start <= dir.size();) {
        std::size_t slash = dir.find('/', start);
        if (slash == std::string::npos) slash = dir.size();
        low.push_back('\x02');
        low.append(dir, start, slash - start);
        low.push_back('\0');
        start = slash + 1;
    }
    low.push_back('\x01');
    std::string high = low;
    high.back() = '\x02';
    return {low, high};
}

enum class Kind { dirtraverse, sort_key, sort_key_wr, binary };
const char* const kNames[] = {"dirtraverse", "sort key", "sort key WR", "binary"};
bool keyed(Kind kind) { return kind == Kind::sort_key || kind == Kind::sort_key_wr; }

sqlite3* open_file(const std::string& file) {
    sqlite3* db = nullptr;
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) die(db, "open");
    sqlite3_enable_load_extension(db, 1);
    char* error = nullptr;
    if (sqlite3_load_extension(db, QUORVEL_BENCH_MODULE, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "load %s: %s\n", QUORVEL_BENCH_MODULE, error ? error : "");
        std::exit(1);
    }
    exec(db, "PRAGMA synchronous = OFF");
    return db;
}

sqlite3_stmt* prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) die(db, sql);
    return stmt;
}

void bind(sqlite3_stmt* stmt, int i, const std::string& v, bool blob) {
    if (blob) {
        sqlite3_bind_blob(stmt, i, v.data(), static_cast<int>(v.size()), SQLITE_STATIC);
    } else {
        sqlite3_bind_text(stmt, i, v.data(), static_cast<int>(v.size()), SQLITE_STATIC);
    }
}

// A new database file of the kind with the paths inserted; returns the
// seconds the inserts took.
double build(Kind kind, const std::string& file, const std::vector<std::string>& paths,
             const std::vector<std::string>& keys) {
    std::filesystem::remove(file);
    sqlite3* db = open_file(file);
    switch (kind) {
        case Kind::dirtraverse: exec(db, "CREATE TABLE files(path TEXT COLLATE DIRTRAVERSE PRIMARY KEY)"); break;
        case Kind::sort_key: exec(db, "CREATE TABLE files(sort_key BLOB PRIMARY KEY, path TEXT NOT NULL UNIQUE)"); break;
        case Kind::sort_key_wr:
            exec(db, "CREATE TABLE files(sort_key BLOB PRIMARY KEY, path TEXT NOT NULL UNIQUE) WITHOUT ROWID");
            break;
        case Kind::binary: exec(db, "CREATE TABLE files(path TEXT PRIMARY KEY)"); break;
    }
    sqlite3_stmt* insert = prepare(db, keyed(kind) ? "INSERT INTO files VALUES (?1, ?2)"
                                                              : "INSERT INTO files VALUES (?1)");
    const auto start = Clock::now();
    exec(db, "BEGIN");
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (keyed(kind)) {
            bind(insert, 1, keys[i], true);
            bind(insert, 2, paths[i], false);
        } else {
            bind(insert, 1, paths[i], false);
        }
        if (sqlite3_step(insert) != SQLITE_DONE) die(db, "insert");
        sqlite3_reset(insert);
    }
    exec(db, "COMMIT");
    const double took = seconds_since(start);
    sqlite3_finalize(insert);
    sqlite3_close(db);
    return took;
}

const char* scan_sql(Kind kind) {
    return keyed(kind) ? "SELECT path FROM files ORDER BY sort_key" : "SELECT path FROM files ORDER BY path";
}

// The paths in the order of the kind's index, read on a new connection.
std::vector<std::string> scan(Kind kind, const std::string& file, double* took) {
    sqlite3* db = open_file(file);
    std::vector<std::string> out;
    const auto start = Clock::now();
    sqlite3_stmt* stmt = prepare(db, scan_sql(kind));
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)),
                         static_cast<std::size_t>(sqlite3_column_bytes(stmt, 0)));
    }
    if (rc != SQLITE_DONE) die(db, "scan");
    *took = seconds_since(start);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return out;
}

// Fails where the statement's plan sorts, or does not hold `needs`.
void check_plan(sqlite3* db, const std::string& sql, const char* name, const char* needs) {
    sqlite3_stmt* stmt = prepare(db, ("EXPLAIN QUERY PLAN " + sql).c_str());
    std::string plan;
    while (sqlite3_step(stmt) == SQLITE_ROW) plan += std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 3))) + "; ";
    sqlite3_finalize(stmt);
    if (plan.find("TEMP B-TREE") != std::string::npos || plan.find(needs) == std::string::npos) {
        std::fprintf(stderr, "%s: the plan of %s is %s\n", name, sql.c_str(), plan.c_str());
        std::exit(1);
    }
}

const char* list_sql(Kind kind) {
    switch (kind) {
        case Kind::dirtraverse: return "SELECT path FROM files WHERE path >= ?1 || '/' AND path < ?1 || '//'";
        case Kind::sort_key:
        case Kind::sort_key_wr: return "SELECT path FROM files WHERE sort_key >= ?1 AND sort_key < ?2";
        case Kind::binary:
            return "SELECT path FROM files WHERE path >= ?1 || '/' AND path < ?1 || '0'"
                   " AND instr(substr(path, length(?1) + 2), '/') = 0";
    }
    return nullptr;
}

// Lists every directory on one connection; returns the entries found.
long list(Kind kind, const std::string& file, const std::vector<std::string>& dirs, double* took) {
    sqlite3* db = open_file(file);
    sqlite3_stmt* stmt = prepare(db, list_sql(kind));
    if (kind != Kind::binary) check_plan(db, list_sql(kind), kNames[static_cast<int>(kind)], "SEARCH");
    long rows = 0;
    const auto start = Clock::now();
    for (const std::string& dir : dirs) {
        if (keyed(kind)) {
            const auto [low, high] = entries_range(dir);
            bind(stmt, 1, low, true);
            bind(stmt, 2, high, true);
            while (sqlite3_step(stmt) == SQLITE_ROW) ++rows;
        } else {
            bind(stmt, 1, dir, false);
            while (sqlite3_step(stmt) == SQLITE_ROW) ++rows;
        }
        sqlite3_reset(stmt);
    }
    *took = seconds_since(start);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return rows;
}

long long file_size(const std::string& file) {
    return static_cast<long long>(std::filesystem::file_size(file));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s CORPUS [N [REPEATS]]\n", argv[0]);
        return 2;
    }
    std::vector<std::string> paths = quorvel_bench::read_corpus(argv[1]);
    const std::size_t n = argc > 2 ? std::stoul(argv[2]) : 100000;
    const int repeats = argc > 3 ? std::stoi(argv[3]) : 5;
    if (paths.size() > n) paths.resize(n);
    // The corpus is deduplicated; "/x" and "/x/" differ for both orders.
    const auto dir = std::filesystem::temp_directory_path() / ("quorvel-sortkey-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);

    std::vector<double> key_times;
    std::vector<std::string> keys;
    for (int r = 0; r < repeats; ++r) {
        const auto start = Clock::now();
        std::vector<std::string> made;
        made.reserve(paths.size());
        for (const std::string& p : paths) made.push_back(sort_key(p));
        key_times.push_back(seconds_since(start));
        keys.swap(made);
    }

    // Directories to list: the parents of 1000 paths spread over the corpus.
    std::vector<std::string> dirs;
    for (std::size_t i = 0; i < 1000 && i < paths.size(); ++i) {
        const std::string& p = paths[i * paths.size() / 1000];
        const std::size_t slash = p.rfind('/');
        if (slash != std::string::npos && slash > 0) dirs.push_back(p.substr(0, slash));
    }

    std::printf("%zu paths of %s, %zu directories listed, median of %d; SQLite %s, synchronous=OFF\n\n",
                paths.size(), argv[1], dirs.size(), repeats, sqlite3_libversion());
    std::printf("%-12s %10s %10s %10s %14s %10s\n", "table", "size MB", "insert s", "keys s", "ordered scan s",
                "listing s");
    std::vector<std::string> reference;
    long reference_entries = -1;
    for (Kind kind : {Kind::dirtraverse, Kind::sort_key, Kind::sort_key_wr, Kind::binary}) {
        const std::string file = (dir / "files.db").string();
        std::vector<double> inserts, scans, lists;
        long long size = 0;
        std::vector<std::string> order;
        long entries = 0;
        for (int r = 0; r < repeats; ++r) {
            inserts.push_back(build(kind, file, paths, keys));
            size = file_size(file);
            double took;
            order = scan(kind, file, &took);
            scans.push_back(took);
            entries = list(kind, file, dirs, &took);
            lists.push_back(took);
        }
        sqlite3* db = open_file(file);
        check_plan(db, scan_sql(kind), kNames[static_cast<int>(kind)], "SCAN");
        sqlite3_close(db);
        if (order.size() != paths.size()) {
            std::fprintf(stderr, "%s: the scan read %zu rows of %zu\n", kNames[static_cast<int>(kind)], order.size(),
                         paths.size());
            return 1;
        }
        if (kind == Kind::dirtraverse) {
            reference = order;
            reference_entries = entries;
        } else if (keyed(kind) && order != reference) {
            std::fprintf(stderr, "the sort key orders the paths otherwise than DIRTRAVERSE\n");
            return 1;
        }
        if (entries != reference_entries) {
            std::fprintf(stderr, "%s listed %ld entries, dirtraverse %ld\n", kNames[static_cast<int>(kind)], entries,
                         reference_entries);
            return 1;
        }
        char key_column[32] = "";
        if (keyed(kind)) std::snprintf(key_column, sizeof key_column, "%.3f", median(key_times));
        std::printf("%-12s %10.1f %10.3f %10s %14.3f %10.3f\n", kNames[static_cast<int>(kind)], size / 1e6,
                    median(inserts), key_column, median(scans), median(lists));
    }
    std::printf("\n(the sort key's order and listings match DIRTRAVERSE's; %ld entries listed)\n", reference_entries);
    std::filesystem::remove_all(dir);
    return 0;
}
