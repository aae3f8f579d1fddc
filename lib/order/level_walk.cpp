// The DIRTRAVERSE compare's level walk: the rules of dirtraverse.hpp as they
// stand, for the rare values whose names share a NUL byte. The usual
// comparisons are decided without walking, in compare.hpp, built once per
// instruction set.
#include "compare.hpp"

#include <cstring>

namespace quorvel {
namespace {

// First '/' among the n bytes at p, or null. Reads nothing when n is 0.
const unsigned char* find_separator(const unsigned char* p, std::size_t n) noexcept {
    if (n == 0) return nullptr;
    return static_cast<const unsigned char*>(std::memchr(p, '/', n));
}

int compare_names(const unsigned char* a, std::size_t len_a,
                  const unsigned char* b, std::size_t len_b) noexcept {
    const std::size_t common = len_a < len_b ? len_a : len_b;
    for (std::size_t i = 0; i < common; ++i) {
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
        if (a[i] == 0) break;  // a shared NUL ends the scan, as in strncmp
    }
    return len_a < len_b ? -1 : (len_a > len_b ? 1 : 0);
}

// Compares the paths that start at p1 and p2 (first byte already skipped),
// one level per iteration.
int compare_levels(const unsigned char* p1, std::size_t r1, const unsigned char* p2, std::size_t r2) noexcept {
    for (;;) {
        const unsigned char* q1 = find_separator(p1, r1);
        const unsigned char* q2 = find_separator(p2, r2);
        if (q1 == nullptr && q2 == nullptr) return compare_names(p1, r1, p2, r2);
        if (q1 == nullptr) return -1;  // only the second goes deeper
        if (q2 == nullptr) return 1;   // only the first goes deeper
        const auto l1 = static_cast<std::size_t>(q1 - p1);
        const auto l2 = static_cast<std::size_t>(q2 - p2);
        const int names = compare_names(p1, l1, p2, l2);
        if (names != 0) return names;
        p1 = q1 + 1;
        r1 -= l1 + 1;
        p2 = q2 + 1;
        r2 -= l2 + 1;
    }
}

}  // namespace

[[gnu::cold]] int compare_levels_from(const unsigned char* a, std::size_t len_a, const unsigned char* b, std::size_t len_b,
                        std::size_t at) noexcept {
    std::size_t start = at;
    while (start > 1 && a[start - 1] != '/') --start;
    return compare_levels(a + start, len_a - start, b + start, len_b - start);
}

}  // namespace quorvel
