// quorvel_instructions: the workloads whose instruction counts
// bench/instructions.sh reads under callgrind. Counting instructions gives
// the same figure whatever the machine's load.
//
//   quorvel_instructions compare dirtraverse|portable|sse2|bytes [adversarial]
//       replays the comparisons that std::sort makes on 100k realistic (or
//       adversarial) paths, through one compare (the product's, one of its
//       builds, or the byte compare); instructions.sh collects only inside
//       that compare and divides by the number of comparisons printed.
//   quorvel_instructions sql order|index DIRTRAVERSE|BYTES|BINARY [N]
//       fills a table with N realistic paths (default 100k), then collects
//       instructions only while ORDER BY or CREATE INDEX runs.
#include "bench_support.hpp"
#include "dirtraverse_model.hpp"
#include "path_sets.hpp"

#include <valgrind/callgrind.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

using namespace quorvel_bench;

namespace {

using RawCompare = int (*)(const unsigned char*, std::size_t, const unsigned char*, std::size_t);

int replay(const std::vector<std::pair<std::string_view, std::string_view>>& pairs, RawCompare compare) {
    int sum = 0;
    for (const auto& [a, b] : pairs) {
        sum += compare(reinterpret_cast<const unsigned char*>(a.data()), a.size(),
                       reinterpret_cast<const unsigned char*>(b.data()), b.size());
    }
    return sum;
}

RawCompare named_compare(const char* which) {
    if (std::strcmp(which, "bytes") == 0) return &byte_compare;
    if (std::strcmp(which, "portable") == 0) return &quorvel::dirtraverse_compare_portable;
#if defined(__SSE2__)
    if (std::strcmp(which, "sse2") == 0) return &quorvel::dirtraverse_compare_sse2;
#endif
    return &quorvel::dirtraverse_compare;
}

int compare_mode(const char* which, bool adversarial) {
    const auto paths = adversarial ? quorvel_test::adversarial_paths(100'000, 2) : quorvel_test::realistic_paths(100'000, 1);
    std::vector<std::string_view> views(paths.begin(), paths.end());
    std::vector<std::pair<std::string_view, std::string_view>> pairs;
    pairs.reserve(2'000'000);
    std::sort(views.begin(), views.end(), [&](std::string_view a, std::string_view b) {
        pairs.emplace_back(a, b);
        // The model gives the same order without calling the compare
        // whose instructions are collected.
        return quorvel_test::model_compare(a, b) < 0;
    });
    const int sum = replay(pairs, named_compare(which));
    std::size_t bytes = 0;
    for (const auto& p : paths) bytes += p.size();
    std::printf("compares %zu\nmean_path_bytes %.1f\nchecksum %d\n", pairs.size(),
                static_cast<double>(bytes) / static_cast<double>(paths.size()), sum);
    return 0;
}

int sql_mode(const char* statement, const char* collation, std::size_t n) {
    sqlite3* db = open_with_table(quorvel_test::realistic_paths(n, 1));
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
    if (argc >= 3 && std::strcmp(argv[1], "compare") == 0) {
        return compare_mode(argv[2], argc >= 4 && std::strcmp(argv[3], "adversarial") == 0);
    }
    if (argc >= 4 && std::strcmp(argv[1], "sql") == 0) {
        return sql_mode(argv[2], argv[3], argc >= 5 ? std::stoul(argv[4]) : 100'000);
    }
    std::fprintf(stderr, "usage: %s compare dirtraverse|portable|sse2|bytes [adversarial] | sql order|index COLLATION [N]\n", argv[0]);
    return 2;
}
