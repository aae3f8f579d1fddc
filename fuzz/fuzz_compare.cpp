// libFuzzer target for the DIRTRAVERSE compare. The input is cut into three
// values (two 16-bit length prefixes, then the bytes); each value is copied
// into a heap block of exactly its size, so that AddressSanitizer reports
// any read outside it. Checks: results are -1, 0 or 1, antisymmetric,
// transitive over the three, and equal to the literal model, for every
// build of the compare this CPU runs and the one the product registers,
// each called as SQLite calls it (int lengths).
#include "order/dirtraverse.hpp"
#include "dirtraverse_model.hpp"
#include "exact_buffer.hpp"
#include "fuzz_support.hpp"

#include <cstdint>
#include <string_view>
#include <vector>

namespace {

std::string_view view(const quorvel_test::ExactBuffer& b) {
    return {reinterpret_cast<const char*>(b.data()), b.size()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    const std::size_t rest = size - 4;
    const std::size_t la = (data[0] | std::size_t{data[1]} << 8) % (rest + 1);
    const std::size_t lb = (data[2] | std::size_t{data[3]} << 8) % (rest - la + 1);
    const char* bytes = reinterpret_cast<const char*>(data + 4);
    const quorvel_test::ExactBuffer a({bytes, la});
    const quorvel_test::ExactBuffer b({bytes + la, lb});
    const quorvel_test::ExactBuffer c({bytes + la + lb, rest - la - lb});

    static const std::vector<quorvel_test::TestedBuild> builds = quorvel_test::builds_to_test();
    for (const auto& build : builds) {
        const auto compare = [&build](const quorvel_test::ExactBuffer& x, const quorvel_test::ExactBuffer& y) {
            return build.collation(nullptr, static_cast<int>(x.size()), x.data(), static_cast<int>(y.size()),
                                   y.data());
        };
        const int ab = compare(a, b), ba = compare(b, a);
        const int bc = compare(b, c), ac = compare(a, c);
        FUZZ_CHECK(ab == -1 || ab == 0 || ab == 1);
        FUZZ_CHECK(ab == -ba);
        FUZZ_CHECK(compare(a, a) == 0);
        FUZZ_CHECK(ab == quorvel_test::model_compare(view(a), view(b)));
        FUZZ_CHECK(bc == quorvel_test::model_compare(view(b), view(c)));
        FUZZ_CHECK(ac == quorvel_test::model_compare(view(a), view(c)));
        if (ab <= 0 && bc <= 0) FUZZ_CHECK(ac <= 0);
        if (ab >= 0 && bc >= 0) FUZZ_CHECK(ac >= 0);
        if (ab == 0) FUZZ_CHECK(ac == bc);
    }
    return 0;
}
