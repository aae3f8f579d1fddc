// quorvel_instructions: the workloads whose instruction counts
// bench/instructions.sh reads under callgrind (counting instructions gives
// the same figure whatever the machine's load), and the share of each kind
// of compared pair, which explains them.
//
// SET is where the values come from: realistic (100k generated paths, the
// default), adversarial (100k), or --corpus FILE (bench/corpora.sh: one
// value a line).
//
//   quorvel_instructions compare NAME [SET] [--pairs FILE]
//       replays the comparisons that std::sort makes on SET through one
//       compare, NAME = dirtraverse|portable|sse2|avx2|bytes (the product's, one
//       of its builds, or the byte compare); instructions.sh collects only
//       inside that compare and divides by the number of comparisons printed.
//   quorvel_instructions pairs [SET] --pairs FILE
//       writes those comparisons to FILE, so that the runs under callgrind
//       read them instead of sorting with the model there.
//   quorvel_instructions kinds [SET] [--pairs FILE]
//       prints the share of the compared pairs of each kind (where the
//       first differing byte lies, short values) and the mean offsets.
//   quorvel_instructions sql order|index DIRTRAVERSE|BYTES|BINARY [SET | N]
//       fills a table with SET (or N realistic paths; default 100k), then
//       collects instructions only while ORDER BY or CREATE INDEX runs.
#include "bench_support.hpp"
#include "dirtraverse_model.hpp"
#include "path_sets.hpp"

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_TOGGLE_COLLECT  // a cross build, counted by function under qemu
#endif

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

using namespace quorvel_bench;

namespace {

struct Options {
    std::vector<std::string> values;
    std::string pairs_file;
};

[[noreturn]] void usage(const char* argv0) {
    std::fprintf(stderr,
                 "usage: %s compare %s [SET] [--pairs FILE]\n"
                 "       %s pairs [SET] --pairs FILE\n"
                 "       %s kinds [SET] [--pairs FILE]\n"
                 "       %s sql order|index COLLATION [SET | N]\n"
                 "SET: realistic | adversarial | --corpus FILE\n",
                 argv0, kCompareNames, argv0, argv0, argv0);
    std::exit(2);
}

// The arguments after the mode's own: the set of values and the pairs file.
Options parse(int argc, char** argv, int first, bool count_allowed) {
    Options o;
    bool have_set = false;
    for (int i = first; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--corpus" && i + 1 < argc) {
            o.values = read_corpus(argv[++i]);
            have_set = true;
        } else if (arg == "--pairs" && i + 1 < argc) {
            o.pairs_file = argv[++i];
        } else if (arg == "realistic" || arg == "adversarial") {
            o.values = arg == "realistic" ? quorvel_test::realistic_paths(100'000, 1)
                                          : quorvel_test::adversarial_paths(100'000, 2);
            have_set = true;
        } else if (count_allowed && !arg.empty() && arg.find_first_not_of("0123456789") == std::string::npos) {
            o.values = quorvel_test::realistic_paths(std::stoul(arg), 1);
            have_set = true;
        } else {
            usage(argv[0]);
        }
    }
    if (!have_set) o.values = quorvel_test::realistic_paths(100'000, 1);
    return o;
}

using Pairs = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

// The comparisons std::sort makes on the values, as pairs of indices. The
// model gives the order without calling any compare whose instructions are
// collected; the pairs are the same whichever correct compare sorts.
Pairs sort_pairs(const std::vector<std::string>& values) {
    std::vector<std::uint32_t> order(values.size());
    std::iota(order.begin(), order.end(), 0u);
    Pairs pairs;
    pairs.reserve(values.size() * 24);
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        pairs.emplace_back(a, b);
        return quorvel_test::model_compare(values[a], values[b]) < 0;
    });
    return pairs;
}

// The pairs file: the number of values and of pairs (64-bit each), then the
// pairs as two 32-bit indices.
void write_pairs(const std::string& file, std::size_t values, const Pairs& pairs) {
    std::FILE* f = std::fopen(file.c_str(), "wb");
    const std::uint64_t header[2] = {values, pairs.size()};
    if (f == nullptr || std::fwrite(header, sizeof header, 1, f) != 1 ||
        std::fwrite(pairs.data(), sizeof pairs[0], pairs.size(), f) != pairs.size() || std::fclose(f) != 0) {
        std::fprintf(stderr, "cannot write %s\n", file.c_str());
        std::exit(1);
    }
}

Pairs read_pairs(const std::string& file, std::size_t values) {
    std::FILE* f = std::fopen(file.c_str(), "rb");
    std::uint64_t header[2] = {0, 0};
    if (f == nullptr || std::fread(header, sizeof header, 1, f) != 1 || header[0] != values) {
        std::fprintf(stderr, "%s: not the pairs of these %zu values\n", file.c_str(), values);
        std::exit(1);
    }
    Pairs pairs(header[1]);
    if (std::fread(pairs.data(), sizeof pairs[0], pairs.size(), f) != pairs.size()) {
        std::fprintf(stderr, "%s: truncated\n", file.c_str());
        std::exit(1);
    }
    std::fclose(f);
    return pairs;
}

Pairs pairs_of(const Options& o) {
    return o.pairs_file.empty() ? sort_pairs(o.values) : read_pairs(o.pairs_file, o.values.size());
}

double mean_bytes(const std::vector<std::string>& values) {
    std::size_t bytes = 0;
    for (const auto& v : values) bytes += v.size();
    return values.empty() ? 0.0 : static_cast<double>(bytes) / static_cast<double>(values.size());
}

int replay(const std::vector<std::string>& values, const Pairs& pairs, RawCompare compare) {
    int sum = 0;
    for (const auto& [a, b] : pairs) {
        const std::string& x = values[a];
        const std::string& y = values[b];
        sum += call(compare, x, y);
    }
    return sum;
}

int compare_mode(const char* which, const Options& o) {
    const RawCompare compare = named_compare(which);
    if (compare == nullptr) {
        std::fprintf(stderr, "no compare named %s (%s)\n", which, kCompareNames);
        return 2;
    }
    const Pairs pairs = pairs_of(o);
    const int sum = replay(o.values, pairs, compare);
    std::printf("compares %zu\npaths %zu\nmean_path_bytes %.1f\nchecksum %d\n", pairs.size(), o.values.size(),
                mean_bytes(o.values), sum);
    return 0;
}

// The compare's short path takes a pair whose shorter value has at most one
// block (compare_sqlite() in compare.hpp): 32 bytes in the AVX2 build, 16
// in the SSE2, NEON and SIMD128 builds, one register word in the portable
// build.
constexpr std::size_t kAvx2Block = 32;
constexpr std::size_t kVectorBlock = 16;
constexpr std::size_t kWordBlock = sizeof(std::uintptr_t);

// Where the first differing byte of a pair lies, as the byte compare finds
// it (the first byte included), and whether the shorter value takes each
// build's short path.
int kinds_mode(const Options& o) {
    const Pairs pairs = pairs_of(o);
    std::size_t at_start = 0, inside = 0, prefix = 0, first_byte = 0, equal = 0, short_avx2 = 0, short_vector = 0, short_word = 0;
    double offsets = 0, shorter = 0;
    for (const auto& [ia, ib] : pairs) {
        const std::string& a = o.values[ia];
        const std::string& b = o.values[ib];
        const std::size_t n = std::min(a.size(), b.size());
        shorter += static_cast<double>(n);
        if (n <= kAvx2Block) ++short_avx2;
        if (n <= kVectorBlock) ++short_vector;
        if (n <= kWordBlock) ++short_word;
        std::size_t at = 0;
        while (at < n && a[at] == b[at]) ++at;
        if (at == n) {
            if (a.size() == b.size()) ++equal;
            else ++prefix;
            continue;
        }
        offsets += static_cast<double>(at);
        if (at == 0) ++first_byte;
        else if (at == 1 || a[at - 1] == '/') ++at_start;
        else ++inside;
    }
    const double total = static_cast<double>(pairs.size());
    const auto share = [&](std::size_t k) { return total == 0 ? 0.0 : 100.0 * static_cast<double>(k) / total; };
    const std::size_t differing = at_start + inside + first_byte;
    std::printf("paths %zu\nmean_path_bytes %.1f\ncompares %zu\n", o.values.size(), mean_bytes(o.values),
                pairs.size());
    std::printf("share_component_start %.1f\nshare_inside_name %.1f\nshare_prefix %.1f\n", share(at_start),
                share(inside), share(prefix));
    std::printf("share_first_byte %.1f\nshare_equal %.1f\n", share(first_byte), share(equal));
    std::printf("share_short_avx2 %.1f\nshare_short_vector %.1f\nshare_short_word %.1f\nword_bytes %zu\n",
                share(short_avx2), share(short_vector), share(short_word), kWordBlock);
    std::printf("mean_first_difference %.1f\nmean_shorter_bytes %.1f\n",
                differing == 0 ? 0.0 : offsets / static_cast<double>(differing), total == 0 ? 0.0 : shorter / total);
    return 0;
}

int sql_mode(const char* statement, const char* collation, Options o) {
    sqlite3* db = open_with_table(o.values);
    // The values are freed before the statement runs: the heap's layout
    // moves the alignment of the rows, and memcmp's count with it, so the
    // counts stay comparable with earlier runs.
    std::vector<std::string>().swap(o.values);
    const std::string sql = std::strcmp(statement, "index") == 0
                                ? std::string("CREATE INDEX i ON t(p COLLATE ") + collation + ")"
                                : std::string("SELECT p FROM t ORDER BY p COLLATE ") + collation;
    CALLGRIND_TOGGLE_COLLECT;
    const long rows = run_statement(db, sql);
    CALLGRIND_TOGGLE_COLLECT;
    std::printf("rows %ld\n", rows);
    sqlite3_close(db);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc >= 2 ? argv[1] : "";
    if (mode == "compare" && argc >= 3) return compare_mode(argv[2], parse(argc, argv, 3, false));
    if (mode == "pairs") {
        const Options o = parse(argc, argv, 2, false);
        if (o.pairs_file.empty()) usage(argv[0]);
        write_pairs(o.pairs_file, o.values.size(), sort_pairs(o.values));
        return 0;
    }
    if (mode == "kinds") return kinds_mode(parse(argc, argv, 2, false));
    if (mode == "sql" && argc >= 4) return sql_mode(argv[2], argv[3], parse(argc, argv, 4, true));
    usage(argv[0]);
}
