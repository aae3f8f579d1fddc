// The DIRTRAVERSE compare (rules in dirtraverse.hpp). Pure: no SQLite, no
// state, no allocation.
//
// It runs inside every sort and index lookup on a DIRTRAVERSE column, so it
// is built to cost little more than a byte compare. Instead of walking the
// two paths level by level, it finds where their bytes first differ (a word
// at a time) and decides from there:
//
//   * Before that point the bytes are identical, so every component that
//     ends before it is the same directory in both paths, and the
//     component holding it starts at the same offset in both.
//   * Within that component the names agree up to the difference, so the
//     name order is the order of the two differing bytes, unless one of
//     them is the '/' that ends a name (the shorter name first) or the two
//     names share a NUL before it (see below).
//   * Whether each path goes deeper after that component is whether a '/'
//     follows in it; a path that ends at that level sorts first.
//
// A NUL shared within that component ends the name comparison early, and
// the names' lengths decide; since equal names may then continue to the
// next level, that rare case is handed to the level-by-level comparison,
// which states the rules directly. Both give the same answer for every
// pair of values; the tests check this one against a literal model.
#include "dirtraverse.hpp"

#include <bit>
#include <cstdint>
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
// one level per iteration: the rules of dirtraverse.hpp as they stand.
int compare_levels(const unsigned char* p1, std::size_t r1,
                   const unsigned char* p2, std::size_t r2) noexcept {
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

// Offset of the first of the n bytes at which a and b differ, or n.
std::size_t first_difference(const unsigned char* a, const unsigned char* b, std::size_t n) noexcept {
    std::size_t i = 0;
    for (; n - i >= sizeof(std::uint64_t); i += sizeof(std::uint64_t)) {
        std::uint64_t x, y;  // memcpy: unaligned loads without undefined behaviour
        std::memcpy(&x, a + i, sizeof x);
        std::memcpy(&y, b + i, sizeof y);
        if (const std::uint64_t diff = x ^ y; diff != 0) {
            const int bit = std::endian::native == std::endian::little ? std::countr_zero(diff)
                                                                       : std::countl_zero(diff);
            return i + static_cast<std::size_t>(bit) / 8;
        }
    }
    for (; i < n; ++i) {
        if (a[i] != b[i]) return i;
    }
    return n;
}

bool has_separator(const unsigned char* p, std::size_t n) noexcept {
    return find_separator(p, n) != nullptr;
}

// Compares the paths that start at p1 and p2 (first byte already skipped).
int compare_paths(const unsigned char* p1, std::size_t r1,
                  const unsigned char* p2, std::size_t r2) noexcept {
    const std::size_t common = r1 < r2 ? r1 : r2;
    const std::size_t at = first_difference(p1, p2, common);
    if (at == common) {
        // One is a prefix of the other. The shorter one ends within the
        // longer one's component at that point or at a '/' before it; either
        // way it sorts first (a shorter name, or a path that ends earlier).
        return r1 < r2 ? -1 : (r1 > r2 ? 1 : 0);
    }

    // Start of the component holding the difference, the same in both.
    std::size_t start = at;
    bool shared_nul = false;
    while (start > 0 && p1[start - 1] != '/') {
        shared_nul |= p1[start - 1] == 0;
        --start;
    }
    if (shared_nul) return compare_levels(p1 + start, r1 - start, p2 + start, r2 - start);

    const unsigned char c1 = p1[at];
    const unsigned char c2 = p2[at];
    const unsigned char* after1 = p1 + at + 1;
    const unsigned char* after2 = p2 + at + 1;
    const std::size_t rest1 = r1 - at - 1;
    const std::size_t rest2 = r2 - at - 1;
    // A name that ends here is a prefix of the other name: it sorts first if
    // both paths go deeper, and otherwise only its path goes deeper.
    if (c1 == '/') return has_separator(after2, rest2) ? -1 : 1;
    if (c2 == '/') return has_separator(after1, rest1) ? 1 : -1;
    const bool deeper1 = has_separator(after1, rest1);
    const bool deeper2 = has_separator(after2, rest2);
    if (deeper1 != deeper2) return deeper1 ? 1 : -1;
    return c1 < c2 ? -1 : 1;
}

}  // namespace

int dirtraverse_compare(const unsigned char* a, std::size_t len_a,
                        const unsigned char* b, std::size_t len_b) noexcept {
    if (len_a == 0 || len_b == 0) {
        if (len_a == len_b) return 0;
        return len_a == 0 ? -1 : 1;
    }
    return compare_paths(a + 1, len_a - 1, b + 1, len_b - 1);
}

}  // namespace quorvel
