// The model of the DIRTRAVERSE order and the test sets, built for
// wasm32-wasi and run under Node's WASI by tests/wasm/model.test.mjs,
// which checks SQLite's WebAssembly build with the side module loaded
// against what this prints:
//
//   check PAIRS DIFFERING     the compare, built for wasm32 beside this as
//                             each module builds it (SIMD128 or portable),
//                             against the model on every pair below
//   scan BLOCKS FAILURES      the scanning primitives of that build (the
//                             SIMD128 block, or the register words) against
//                             their contracts (byte_scan_contract.hpp);
//                             then a line "scan-failure HEX" for each
//                             failure (at most 20), its text in hex
//   set NAME COUNT            then COUNT lines "v HEX", the values in the
//                             order made, then "sorted I I ...": their
//                             indexes in the model's order (equal values
//                             in the order made), then lines "p I J SIGN":
//                             the model's answer for the values I and J
//   fn HEX NS REL_HEX         a server path case: the text and what
//                             server_path_ns() and server_path_rel() give
//                             ("null" for NULL)
//   end
//
// The pairs of a set: each value against its neighbours in the model's
// order, both ways, and against itself; and random pairs.
#include "order/dirtraverse.hpp"
#include "dirtraverse_model.hpp"
#include "exact_buffer.hpp"
#include "path_sets.hpp"
#include "server_path_cases.hpp"
#include "../unit/byte_scan_contract.hpp"

#include <cinttypes>
#include <cstdio>
#include <numeric>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

using quorvel_test::model_compare;

// 'x' and the bytes in hex, as in tests/fixtures/frozen_order.txt.
std::string hex(std::string_view bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out = "x";
    out.reserve(bytes.size() * 2 + 1);
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        out += digits[u >> 4];
        out += digits[u & 15];
    }
    return out;
}

struct Pair {
    std::size_t i, j;
};

struct Set {
    const char* name;
    std::vector<std::string> values;
    std::vector<std::size_t> sorted;  // indexes in the model's order
    std::vector<Pair> pairs;
};

Set make_set(const char* name, std::vector<std::string> values, std::uint64_t seed) {
    Set set{name, std::move(values), {}, {}};
    set.sorted.resize(set.values.size());
    std::iota(set.sorted.begin(), set.sorted.end(), std::size_t{0});
    std::stable_sort(set.sorted.begin(), set.sorted.end(), [&](std::size_t a, std::size_t b) {
        return model_compare(set.values[a], set.values[b]) < 0;
    });
    for (std::size_t k = 0; k < set.sorted.size(); ++k) {
        set.pairs.push_back({set.sorted[k], set.sorted[k]});
        if (k + 1 < set.sorted.size()) {
            set.pairs.push_back({set.sorted[k], set.sorted[k + 1]});
            set.pairs.push_back({set.sorted[k + 1], set.sorted[k]});
        }
    }
    std::mt19937_64 rng(seed);
    std::uniform_int_distribution<std::size_t> any(0, set.values.size() - 1);
    for (std::size_t k = 0; k < set.values.size(); ++k) set.pairs.push_back({any(rng), any(rng)});
    return set;
}

}  // namespace

int main() {
    std::vector<Set> sets;
    sets.push_back(make_set("realistic", quorvel_test::realistic_paths(20000), 11));
    sets.push_back(make_set("adversarial", quorvel_test::adversarial_paths(20000), 12));

    std::size_t checked = 0, differing = 0;
    for (const Set& set : sets) {
        for (const Pair& p : set.pairs) {
            const std::string& a = set.values[p.i];
            const std::string& b = set.values[p.j];
            ++checked;
            if (quorvel_test::compare_exact(a, b) != model_compare(a, b)) {
                ++differing;
            }
        }
    }
    std::printf("check %zu %zu\n", checked, differing);

    namespace contract = quorvel_test::byte_scan_contract;
#if defined(__wasm_simd128__)
    const auto scan_failures = contract::failures<quorvel::scan::Simd128Block>("simd128");
    const char* blocks = "simd128";
#else
    const auto scan_failures = contract::failures<quorvel::scan::RegisterWord>("portable, register words");
    const char* blocks = "words";
#endif
    std::printf("scan %s %zu\n", blocks, scan_failures.size());
    for (const std::string& failure : scan_failures) std::printf("scan-failure %s\n", hex(failure).c_str());

    for (const Set& set : sets) {
        std::printf("set %s %zu\n", set.name, set.values.size());
        for (const std::string& v : set.values) std::printf("v %s\n", hex(v).c_str());
        std::printf("sorted");
        for (const std::size_t i : set.sorted) std::printf(" %zu", i);
        std::printf("\n");
        for (const Pair& p : set.pairs) {
            std::printf("p %zu %zu %d\n", p.i, p.j, model_compare(set.values[p.i], set.values[p.j]));
        }
    }
    for (const auto& c : quorvel_test::kServerPathCases) {
        const std::string ns = c.ns ? std::to_string(*c.ns) : "null";
        const std::string rel = c.rel ? hex(*c.rel) : "null";
        std::printf("fn %s %s %s\n", hex(c.text).c_str(), ns.c_str(), rel.c_str());
    }
    std::printf("end\n");
    return differing == 0 && scan_failures.empty() ? 0 : 1;
}
