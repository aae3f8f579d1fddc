// quorvel_bench: wall-time benchmarks, each measured side by side with its
// floor in the same run and printed as a ratio at the end.
//
//   sort/*      std::sort of a path set with DIRTRAVERSE against the byte compare;
//               with --corpus NAME=FILE (repeatable), also of that corpus
//               (bench/corpora.sh)
//   growth/*    time per compare against path length and depth
//   sql/*       ORDER BY and CREATE INDEX on 1 million paths with DIRTRAVERSE,
//               with a byte-compare custom collation (BYTES) and with BINARY
//   func/*      server_path_ns / server_path_rel over 1 million server paths
//               against the built-in expressions users would write instead
//   list/*      listing a directory of 40 entries with ~150k descendants:
//               the DIRTRAVERSE range against the best single query a
//               BINARY index allows (GLOB), with the VM steps each takes
//
// Each benchmark is registered once per round, the pairs alternating, and
// the fastest round counts. Run through `make bench`.
//
//   quorvel_bench create-index FILE [RUNS [MODULE...]]
//   quorvel_bench order-by FILE [RUNS [MODULE...]]
//       CREATE INDEX on the corpus FILE (at least 2M real paths are what
//       users meet) in a database file, or SELECT of every path ORDER BY
//       the collation, with DIRTRAVERSE and with the byte-compare collation
//       BYTES alternating, RUNS times each (default 7) with PRAGMA threads
//       = 0 and again with 4; the median and the minimum of each, and their
//       ratios. MODULE: another build of the
//       module (the tests' one that registers the portable compare); with
//       several, each has its own database file and connection, all
//       alternate in one run, and each is also given as a ratio to the
//       first: how a change to the compare is judged.
//   quorvel_bench median FILE [RUNS] [COMPARE...]
//       std::sort of the corpus FILE through each compare (dirtraverse,
//       portable, sse2, bytes; default dirtraverse bytes), RUNS times
//       interleaved (default 9, at least 7; the order reversed every other
//       run), and the median of each with its ratio to the last compare.
#include "bench_support.hpp"
#include "path_sets.hpp"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <cstdio>
#include <map>
#include <memory>
#include <string_view>

namespace quorvel_bench {
namespace {

using Compare = int (*)(std::string_view, std::string_view);

// The corpora named on the command line (--corpus NAME=FILE), by name.
std::map<std::string, std::string>& corpus_files() {
    static std::map<std::string, std::string> files;
    return files;
}

const std::vector<std::string>& path_set(const std::string& name) {
    static std::map<std::string, std::vector<std::string>> sets;
    auto it = sets.find(name);
    if (it != sets.end()) return it->second;
    std::vector<std::string> v;
    if (name == "realistic_10k") v = quorvel_test::realistic_paths(10'000, 1);
    if (name == "realistic_100k") v = quorvel_test::realistic_paths(100'000, 1);
    if (name == "realistic_1M") v = quorvel_test::realistic_paths(1'000'000, 1);
    if (name == "adversarial_100k") v = quorvel_test::adversarial_paths(100'000, 2);
    if (const auto file = corpus_files().find(name); file != corpus_files().end()) v = read_corpus(file->second.c_str());
    return sets.emplace(name, std::move(v)).first->second;
}

void sort_set(benchmark::State& state, const std::string& set, Compare compare) {
    const auto& paths = path_set(set);
    std::vector<std::string_view> views;
    for (auto _ : state) {
        state.PauseTiming();
        views.assign(paths.begin(), paths.end());
        state.ResumeTiming();
        std::sort(views.begin(), views.end(),
                  [compare](std::string_view a, std::string_view b) { return compare(a, b) < 0; });
        benchmark::DoNotOptimize(views.data());
    }
    state.counters["paths"] = static_cast<double>(paths.size());
}

// Two paths equal but for their last byte: the whole length is compared.
std::pair<std::string, std::string> long_pair(std::size_t length, std::size_t component) {
    std::string a;
    while (a.size() < length) {
        a += '/';
        a.append(component, 'd');
    }
    a.resize(length);
    std::string b = a;
    b.back() = 'z';
    return {a, b};
}

void growth(benchmark::State& state, Compare compare, std::size_t component) {
    const auto [a, b] = long_pair(static_cast<std::size_t>(state.range(0)), component);
    for (auto _ : state) {
        benchmark::DoNotOptimize(compare(a, b));
    }
    state.counters["bytes"] = static_cast<double>(a.size());
    state.counters["ns_per_byte"] = benchmark::Counter(
        static_cast<double>(a.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

sqlite3* paths_db() {
    static sqlite3* db = open_with_table(path_set("realistic_1M"));
    return db;
}

sqlite3* server_paths_db() {
    static sqlite3* db = open_with_table(server_paths(path_set("realistic_1M")), "sp");
    return db;
}

void sql_order(benchmark::State& state, const std::string& collation) {
    sqlite3* db = paths_db();
    const std::string sql = "SELECT p FROM t ORDER BY p COLLATE " + collation;
    for (auto _ : state) benchmark::DoNotOptimize(run_statement(db, sql));
}

void sql_index(benchmark::State& state, const std::string& collation) {
    sqlite3* db = paths_db();
    for (auto _ : state) {
        exec(db, "CREATE INDEX i ON t(p COLLATE " + collation + ")");
        state.PauseTiming();
        exec(db, "DROP INDEX i");
        state.ResumeTiming();
    }
}

void sql_scalar(benchmark::State& state, const std::string& expression) {
    sqlite3* db = server_paths_db();
    const std::string sql = "SELECT sum(" + expression + ") FROM sp";
    for (auto _ : state) benchmark::DoNotOptimize(run_statement(db, sql));
}

// The listing tree: /big holds 20 files and 20 subdirectories (its 40
// entries), each subdirectory 10 directories of 750 files, so ~150k paths
// lie below /big; some paths around it.
std::vector<std::string> listing_tree() {
    std::vector<std::string> paths = {"/big", "/a", "/a/x", "/big0", "/big0/y", "/c"};
    char name[64];
    for (int i = 0; i < 20; ++i) {
        std::snprintf(name, sizeof name, "/big/file-%02d.txt", i);
        paths.emplace_back(name);
        std::snprintf(name, sizeof name, "/big/dir%02d", i);
        const std::string dir = name;
        paths.push_back(dir);
        for (int j = 0; j < 10; ++j) {
            std::snprintf(name, sizeof name, "/sub%d", j);
            const std::string sub = dir + name;
            paths.push_back(sub);
            for (int k = 0; k < 750; ++k) {
                std::snprintf(name, sizeof name, "/f%04d.dat", k);
                paths.push_back(sub + name);
            }
        }
    }
    return paths;
}

const char* const kListDirtraverse =
    "SELECT path FROM files_dt WHERE path >= '/big' || '/' AND path < '/big' || '//'";
const char* const kListBinaryGlob = "SELECT path FROM files_bin WHERE path GLOB '/big/*' AND path NOT GLOB '/big/*/*'";

// Two tables of the listing tree: a DIRTRAVERSE primary key and a BINARY one.
sqlite3* listing_db() {
    static sqlite3* db = [] {
        sqlite3* d = open_with_table(listing_tree());
        exec(d, "CREATE TABLE files_dt(path TEXT COLLATE DIRTRAVERSE PRIMARY KEY) WITHOUT ROWID;"
                "CREATE TABLE files_bin(path TEXT PRIMARY KEY) WITHOUT ROWID;"
                "INSERT INTO files_dt SELECT p FROM t; INSERT INTO files_bin SELECT p FROM t; DROP TABLE t");
        if (run_statement(d, kListDirtraverse) != 40 || run_statement(d, kListBinaryGlob) != 40) {
            die(d, "the listing queries do not both give the 40 entries");
        }
        return d;
    }();
    return db;
}

// VM steps of one run of a statement: how many rows it visits, roughly.
long vm_steps(sqlite3* db, const char* sql) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) die(db, sql);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
    }
    const long steps = sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_VM_STEP, 0);
    sqlite3_finalize(stmt);
    return steps;
}

void sql_list(benchmark::State& state, const char* sql) {
    sqlite3* db = listing_db();
    for (auto _ : state) benchmark::DoNotOptimize(run_statement(db, sql));
    state.counters["vm_steps"] = static_cast<double>(vm_steps(db, sql));
}

// Keeps the fastest round of every benchmark, by name without the round.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.iterations == 0) continue;
            std::string name = run.benchmark_name();
            name = name.substr(0, name.find("/round"));
            const double seconds = run.real_accumulated_time / static_cast<double>(run.iterations);
            auto [it, fresh] = best.emplace(name, seconds);
            if (!fresh) it->second = std::min(it->second, seconds);
        }
    }
    std::map<std::string, double> best;
};

void print_ratio(const RatioReporter& r, const std::string& label, const std::string& num,
                 const std::string& den, const char* target) {
    const auto n = r.best.find(num);
    const auto d = r.best.find(den);
    if (n == r.best.end() || d == r.best.end()) return;
    const double ratio = n->second / d->second;
    std::printf("| %-50s | %10.3f ms | %10.3f ms | %6.*f | %-8s |\n", label.c_str(), n->second * 1e3,
                d->second * 1e3, ratio < 0.1 ? 4 : 2, ratio, target);
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t m = v.size() / 2;
    return v.size() % 2 == 1 ? v[m] : (v[m - 1] + v[m]) / 2;
}

double minimum(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

// quorvel_bench median FILE [RUNS] [COMPARE...]: see the top of the file.
int median_mode(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s median FILE [RUNS] [%s]...\n", argv[0], kCompareNames);
        return 2;
    }
    const std::vector<std::string> paths = read_corpus(argv[2]);
    int runs = 9;
    int first_name = 3;
    if (argc > 3 && std::string_view(argv[3]).find_first_not_of("0123456789") == std::string_view::npos) {
        runs = std::stoi(argv[3]);
        first_name = 4;
    }
    if (runs < 7) {
        std::fprintf(stderr, "at least 7 runs\n");
        return 2;
    }
    std::vector<std::string> names(argv + first_name, argv + argc);
    if (names.empty()) names = {"dirtraverse", "bytes"};
    std::vector<RawCompare> compares;
    for (const std::string& name : names) {
        compares.push_back(named_compare(name));
        if (compares.back() == nullptr) {
            std::fprintf(stderr, "no compare named %s (%s)\n", name.c_str(), kCompareNames);
            return 2;
        }
    }
    std::printf("std::sort of %zu paths (%s), %d runs, the compares interleaved:\n\n", paths.size(), argv[2], runs);
    std::vector<std::vector<double>> ms(compares.size());
    std::vector<std::string_view> views;
    for (int run = 0; run < runs; ++run) {
        std::printf("run %d:", run + 1);
        for (std::size_t k = 0; k < compares.size(); ++k) {
            const std::size_t c = run % 2 == 0 ? k : compares.size() - 1 - k;
            const RawCompare compare = compares[c];
            views.assign(paths.begin(), paths.end());
            const auto start = std::chrono::steady_clock::now();
            std::sort(views.begin(), views.end(),
                      [compare](std::string_view a, std::string_view b) { return call(compare, a, b) < 0; });
            const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
            benchmark::DoNotOptimize(views.data());
            ms[c].push_back(took.count());
            std::printf(" %s %.1f ms", names[c].c_str(), took.count());
        }
        std::printf("\n");
    }
    std::printf("\ncomparisons (one more sort each, untimed):");
    for (std::size_t c = 0; c < compares.size(); ++c) {
        const RawCompare compare = compares[c];
        std::size_t count = 0;
        views.assign(paths.begin(), paths.end());
        std::sort(views.begin(), views.end(), [compare, &count](std::string_view a, std::string_view b) {
            ++count;
            return call(compare, a, b) < 0;
        });
        std::printf(" %s %zu", names[c].c_str(), count);
    }
    std::printf("\n\n");
    const double floor = median(ms.back());
    for (std::size_t c = 0; c < compares.size(); ++c) {
        std::printf("median %-12s %9.1f ms", names[c].c_str(), median(ms[c]));
        if (c + 1 < compares.size()) std::printf("   ratio to %s %.3f", names.back().c_str(), median(ms[c]) / floor);
        std::printf("\n");
    }
    return 0;
}

// The statements statement_mode() times.
enum class Statement { create_index, order_by };

// The statement once with a collation, to its end, in milliseconds; the
// database is left as before (the index dropped, untimed).
double run_once(sqlite3* db, Statement statement, const char* collation) {
    const auto start = std::chrono::steady_clock::now();
    if (statement == Statement::create_index) {
        exec(db, std::string("CREATE INDEX i ON t(p COLLATE ") + collation + ")");
    } else {
        run_statement(db, std::string("SELECT p FROM t ORDER BY p COLLATE ") + collation);
    }
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    if (statement == Statement::create_index) exec(db, "DROP INDEX i");
    return took.count();
}

// quorvel_bench create-index|order-by FILE [RUNS [MODULE...]]: see the top
// of the file.
int statement_mode(int argc, char** argv, Statement statement) {
    const char* what = statement == Statement::create_index ? "CREATE INDEX" : "ORDER BY";
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s %s FILE [RUNS [MODULE...]]\n", argv[0], argv[1]);
        return 2;
    }
    const std::vector<std::string> paths = read_corpus(argv[2]);
    const int runs = argc > 3 ? std::stoi(argv[3]) : 7;
    if (runs < 3) {
        std::fprintf(stderr, "at least 3 runs\n");
        return 2;
    }
    std::vector<const char*> modules(argv + std::min(argc, 4), argv + argc);
    if (modules.empty()) modules.push_back(QUORVEL_BENCH_MODULE);
    // A database file a module, on tmpfs where the machine has one: the
    // index is written as a real one is, without a disk's time in the
    // figures.
    const char* shm = "/dev/shm";
    std::string dir = (access(shm, W_OK) == 0 ? std::string(shm) : std::filesystem::temp_directory_path().string()) +
                      "/quorvel_bench_XXXXXX";
    if (mkdtemp(dir.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    // One statement a module, then BYTES on the first module's connection.
    struct Column {
        std::string name;
        sqlite3* db;
        const char* collation;
        std::vector<double> ms;
    };
    std::vector<Column> columns;
    for (std::size_t m = 0; m < modules.size(); ++m) {
        const std::string file = dir + "/paths" + std::to_string(m) + ".db";
        sqlite3* db = open_with_table(paths, "t", file.c_str(), modules[m]);
        // SQLite's default cache, as users have it: the sorter then sorts
        // in pieces, which worker threads sort and merge where threads > 0.
        exec(db, "PRAGMA cache_size = -2000");
        columns.push_back({modules.size() == 1 ? "DIRTRAVERSE" : "DIRTRAVERSE #" + std::to_string(m + 1), db,
                           "DIRTRAVERSE", {}});
    }
    columns.push_back({"BYTES", columns[0].db, "BYTES", {}});
    std::printf("%s on %zu paths (%s) in database files in %s, %d runs a setting, alternating, "
                "milliseconds; DIRTRAVERSE from:\n", what, paths.size(), argv[2], dir.c_str(), runs);
    for (std::size_t m = 0; m < modules.size(); ++m) {
        std::printf("  %s%s\n", modules.size() == 1 ? "" : (columns[m].name + ": ").c_str(), modules[m]);
    }
    std::printf("\n");
    for (const int threads : {0, 4}) {
        for (std::size_t m = 0; m < modules.size(); ++m) {
            exec(columns[m].db, "PRAGMA threads = " + std::to_string(threads));
        }
        for (Column& c : columns) c.ms.clear();
        // Each run in another order (rotated, and reversed every other
        // run), so that no column always follows the same one.
        const std::size_t k = columns.size();
        for (int run = 0; run < runs; ++run) {
            for (std::size_t i = 0; i < k; ++i) {
                const std::size_t step = run % 2 == 0 ? i : k - 1 - i;
                Column& c = columns[(step + static_cast<std::size_t>(run / 2)) % k];
                c.ms.push_back(run_once(c.db, statement, c.collation));
            }
        }
        const Column& bytes = columns.back();
        const double bytes_median = median(bytes.ms);
        const double bytes_min = minimum(bytes.ms);
        std::printf("threads=%d: BYTES median %.1f min %.1f\n", threads, bytes_median, bytes_min);
        for (std::size_t m = 0; m < modules.size(); ++m) {
            const Column& c = columns[m];
            const double c_median = median(c.ms);
            const double c_min = minimum(c.ms);
            std::printf("threads=%d: %s median %.1f min %.1f; / BYTES: median %.3f, min %.3f", threads,
                        c.name.c_str(), c_median, c_min, c_median / bytes_median, c_min / bytes_min);
            if (m > 0) {
                const Column& first = columns[0];
                std::printf("; / #1: median %.3f, min %.3f", c_median / median(first.ms), c_min / minimum(first.ms));
            }
            std::printf("\n");
        }
    }
    for (std::size_t m = 0; m < modules.size(); ++m) sqlite3_close(columns[m].db);
    std::filesystem::remove_all(dir);
    return 0;
}

}  // namespace
}  // namespace quorvel_bench

int main(int argc, char** argv) {
    using namespace quorvel_bench;
    if (argc >= 2 && std::string_view(argv[1]) == "median") return median_mode(argc, argv);
    if (argc >= 2 && std::string_view(argv[1]) == "create-index") {
        return statement_mode(argc, argv, Statement::create_index);
    }
    if (argc >= 2 && std::string_view(argv[1]) == "order-by") return statement_mode(argc, argv, Statement::order_by);
    benchmark::Initialize(&argc, argv);
    std::vector<std::string> sets = {"realistic_10k", "realistic_100k", "realistic_1M", "adversarial_100k"};
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--corpus" && i + 1 < argc && std::string_view(argv[i + 1]).find('=') != std::string_view::npos) {
            const std::string named_file = argv[++i];  // NAME=FILE
            const std::string name = named_file.substr(0, named_file.find('='));
            const std::string file = named_file.substr(named_file.find('=') + 1);
            if (std::FILE* f = std::fopen(file.c_str(), "rb")) {
                std::fclose(f);
                corpus_files()[name] = file;
                sets.push_back(name);
            } else {
                std::printf("no corpus %s: sort/%s skipped\n", file.c_str(), name.c_str());
            }
        } else {
            std::fprintf(stderr, "usage: %s [benchmark flags] [--corpus NAME=FILE]... | median FILE [RUNS] "
                         "[COMPARE...] | create-index FILE [RUNS [MODULE...]] | order-by FILE [RUNS [MODULE...]]\n",
                         argv[0]);
            return 2;
        }
    }
    const int rounds = 3;
    for (int round = 0; round < rounds; ++round) {
        const std::string r = "/round" + std::to_string(round);
        for (const std::string& set : sets) {
            benchmark::RegisterBenchmark(("sort/" + set + "/dirtraverse" + r).c_str(), sort_set, set, &dirtraverse)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("sort/" + set + "/bytes" + r).c_str(), sort_set, set, &bytes)
                ->Unit(benchmark::kMillisecond);
        }
        for (const char* collation : {"DIRTRAVERSE", "BYTES", "BINARY"}) {
            benchmark::RegisterBenchmark(("sql/order_by_1M/" + std::string(collation) + r).c_str(), sql_order,
                                         std::string(collation))->Unit(benchmark::kMillisecond)->Iterations(1);
        }
        for (const char* collation : {"DIRTRAVERSE", "BYTES", "BINARY"}) {
            benchmark::RegisterBenchmark(("sql/create_index_1M/" + std::string(collation) + r).c_str(), sql_index,
                                         std::string(collation))->Unit(benchmark::kMillisecond)->Iterations(1);
        }
        const std::pair<const char*, const char*> scalars[] = {
            {"server_path_ns", "server_path_ns(p)"},
            {"builtin_ns", "CAST(substr(p, 1, instr(p, ':') - 1) AS INTEGER)"},
            {"server_path_rel", "length(server_path_rel(p))"},
            {"builtin_rel", "length(substr(p, instr(p, ':') + 1))"}};
        for (const auto& [name, expression] : scalars) {
            benchmark::RegisterBenchmark(("func/1M/" + std::string(name) + r).c_str(), sql_scalar,
                                         std::string(expression))->Unit(benchmark::kMillisecond)->Iterations(1);
        }
        benchmark::RegisterBenchmark(("list/40_of_150k/DIRTRAVERSE" + r).c_str(), sql_list, kListDirtraverse)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("list/40_of_150k/BINARY_GLOB" + r).c_str(), sql_list, kListBinaryGlob)
            ->Unit(benchmark::kMicrosecond);
    }
    // Growth: one pass is enough, the figures are per byte.
    for (Compare compare : {&dirtraverse, &bytes}) {
        const std::string which = compare == &dirtraverse ? "dirtraverse" : "bytes";
        benchmark::RegisterBenchmark(("growth/length/" + which).c_str(), growth, compare, std::size_t{1 << 20})
            ->RangeMultiplier(8)->Range(16, 1 << 20);
        benchmark::RegisterBenchmark(("growth/depth/" + which).c_str(), growth, compare, std::size_t{2})
            ->RangeMultiplier(8)->Range(16, 1 << 20);
    }

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\nRatios (fastest of %d alternating rounds, wall time):\n\n", rounds);
    std::printf("| %-50s | %13s | %13s | %6s | %-8s |\n", "measurement", "this", "floor", "ratio", "target");
    std::printf("|%s|%s|%s|%s|%s|\n", std::string(52, '-').c_str(), std::string(15, '-').c_str(),
                std::string(15, '-').c_str(), std::string(8, '-').c_str(), std::string(10, '-').c_str());
    for (const std::string& set : sets) {
        const std::string s = "sort/" + set + "/";
        print_ratio(reporter, "std::sort " + set + ": DIRTRAVERSE / bytes", s + "dirtraverse", s + "bytes", "");
    }
    for (const char* stmt : {"order_by_1M", "create_index_1M"}) {
        const std::string s = std::string("sql/") + stmt + "/";
        print_ratio(reporter, std::string(stmt) + ": DIRTRAVERSE / BYTES", s + "DIRTRAVERSE", s + "BYTES", "");
        print_ratio(reporter, std::string(stmt) + ": DIRTRAVERSE / BINARY", s + "DIRTRAVERSE", s + "BINARY", "");
        print_ratio(reporter, std::string(stmt) + ": BYTES / BINARY", s + "BYTES", s + "BINARY", "");
    }
    print_ratio(reporter, "server_path_ns / built-in expression", "func/1M/server_path_ns", "func/1M/builtin_ns",
                "<= 0.60");
    print_ratio(reporter, "server_path_rel / built-in expression", "func/1M/server_path_rel",
                "func/1M/builtin_rel", "<= 0.60");
    print_ratio(reporter, "list 40 entries of /big (150k below): range / GLOB", "list/40_of_150k/DIRTRAVERSE",
                "list/40_of_150k/BINARY_GLOB", "<= 0.01");
    sqlite3* list = listing_db();
    std::printf("\nListing /big, VM steps of one run: DIRTRAVERSE range %ld, BINARY GLOB %ld\n",
                vm_steps(list, kListDirtraverse), vm_steps(list, kListBinaryGlob));
    std::printf("\nInstruction counts, the deciding figures: bench/instructions.sh\n");
    benchmark::Shutdown();
    return 0;
}
