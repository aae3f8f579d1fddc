// quorvel_wasm_probe: the compare of one WebAssembly variant on a sample of
// the pairs that std::sort compares in each real corpus, for counting what
// an engine executes (bench/wasm/instructions.sh counts the instructions of
// wabt's interpreter, wasm-interp --trace, which runs a module's exports
// but no WASI: so the pairs are compiled in, from the .inc file that
// bench/wasm/sample_pairs.py writes, named by QUORVEL_WASM_PROBE_PAIRS).
//
// The .inc defines kSets[]: for each corpus its values (bytes and offsets)
// and its pairs, and one export per corpus and compare, each running every
// pair of that set through the compare called by pointer, as SQLite calls
// an xCompare:
//   dirtraverse_SET   the variant's compare (dirtraverse_collation_for_cpu)
//   bytes_SET         the floor of every benchmark (bench/floor_compare.hpp)
//   none_SET          a compare that reads nothing: the loop's own cost,
//                     which the script subtracts from the other two
#include "../floor_compare.hpp"
#include "order/compare_builds.hpp"

#include <cstddef>

namespace {

struct Set {
    const unsigned char* bytes;
    const unsigned* offsets;  // value i is bytes [offsets[i], offsets[i + 1])
    const unsigned (*pairs)[2];
    unsigned pair_count;
};

[[gnu::noinline]] int no_compare(void*, int, const void*, int, const void*) noexcept { return 0; }

// The compare behind a pointer the optimiser cannot see through.
quorvel::Collation volatile chosen = nullptr;

int run(const Set& set, quorvel::Collation compare) {
    chosen = compare;
    int sum = 0;
    for (unsigned k = 0; k < set.pair_count; ++k) {
        const unsigned i = set.pairs[k][0], j = set.pairs[k][1];
        const unsigned char* a = set.bytes + set.offsets[i];
        const unsigned char* b = set.bytes + set.offsets[j];
        sum += chosen(nullptr, static_cast<int>(set.offsets[i + 1] - set.offsets[i]), a,
                      static_cast<int>(set.offsets[j + 1] - set.offsets[j]), b);
    }
    return sum;
}

}  // namespace

#define QUORVEL_PROBE_EXPORTS(set, index)                                                              \
    extern "C" __attribute__((export_name("dirtraverse_" #set))) int dirtraverse_##set() {             \
        return run(kSets[index], quorvel::dirtraverse_collation_for_cpu());                            \
    }                                                                                                  \
    extern "C" __attribute__((export_name("bytes_" #set))) int bytes_##set() {                         \
        return run(kSets[index], quorvel_bench::bytes_collation);                                                       \
    }                                                                                                  \
    extern "C" __attribute__((export_name("none_" #set))) int none_##set() { return run(kSets[index], no_compare); }

#include QUORVEL_WASM_PROBE_PAIRS
