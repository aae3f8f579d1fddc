// A copy of a value in a heap block of exactly its size, so that AddressSanitizer
// reports any read past either end of it, and the product's compare called on
// two such copies.
#pragma once

#include "dirtraverse.hpp"

#include <cstring>
#include <memory>
#include <ostream>
#include <string_view>

namespace quorvel_test {

class ExactBuffer {
public:
    explicit ExactBuffer(std::string_view value)
        : size_(value.size()),
          bytes_(value.empty() ? nullptr : new unsigned char[value.size()]) {
        if (!value.empty()) std::memcpy(bytes_.get(), value.data(), value.size());
    }
    const unsigned char* data() const { return bytes_.get(); }  // null when empty
    std::size_t size() const { return size_; }

private:
    std::size_t size_;
    std::unique_ptr<unsigned char[]> bytes_;
};

using CompareFunction = int (*)(const unsigned char*, std::size_t, const unsigned char*, std::size_t) noexcept;

// A compare (dirtraverse_compare() unless named) of two values, each in an
// exactly sized block.
inline int compare_exact(std::string_view a, std::string_view b,
                         CompareFunction compare = quorvel::dirtraverse_compare) {
    const ExactBuffer x(a), y(b);
    return compare(x.data(), x.size(), y.data(), y.size());
}

// Every build of the compare this machine can run, by name.
struct CompareBuild {
    const char* name;
    CompareFunction compare;
};

inline void PrintTo(const CompareBuild& build, std::ostream* out) { *out << build.name; }

inline const CompareBuild kCompareBuilds[] = {
    {"product", quorvel::dirtraverse_compare},
    {"portable", quorvel::dirtraverse_compare_portable},
#if defined(QUORVEL_HAS_SSE2_BUILD)
    {"sse2", quorvel::dirtraverse_compare_sse2},
#endif
#if defined(QUORVEL_HAS_NEON_BUILD)
    {"neon", quorvel::dirtraverse_compare_neon},
#endif
#if defined(QUORVEL_HAS_SIMD128_BUILD)
    {"simd128", quorvel::dirtraverse_compare_simd128},
#endif
};

// The same builds as a collation's xCompare (SQLite's int lengths).
struct CollationBuild {
    const char* name;
    quorvel::Collation collation;
};

inline const CollationBuild kCollationBuilds[] = {
    {"for_cpu", quorvel::dirtraverse_collation_for_cpu()},
    {"portable", quorvel::dirtraverse_collation_portable},
#if defined(QUORVEL_HAS_SSE2_BUILD)
    {"sse2", quorvel::dirtraverse_collation_sse2},
#endif
#if defined(QUORVEL_HAS_NEON_BUILD)
    {"neon", quorvel::dirtraverse_collation_neon},
#endif
#if defined(QUORVEL_HAS_SIMD128_BUILD)
    {"simd128", quorvel::dirtraverse_collation_simd128},
#endif
};

}  // namespace quorvel_test
