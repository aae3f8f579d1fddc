// The DIRTRAVERSE compare (rules in dirtraverse.hpp). Pure: no SQLite, no
// state, no allocation.
//
// It runs inside every sort and index lookup on a DIRTRAVERSE column, so it
// is built to cost little more than a byte compare. Instead of walking the
// two paths level by level, it finds where their bytes first differ and
// decides from there:
//
//   * Before that point the bytes are identical, so every component that
//     ends before it is the same directory in both paths, and the
//     component holding it starts at the same offset in both.
//   * Within that component the names agree up to the difference, so the
//     name order is the order of the two differing bytes, with the '/' that
//     ends a name lowest (the shorter name first), unless the two names
//     share a NUL before it (see below).
//   * Whether each path goes deeper after that component is whether a '/'
//     lies at or after the difference; a path that ends at that level
//     sorts first.
//
// A NUL shared within that component ends the name comparison early, and
// the names' lengths decide; since equal names may then continue to the
// next level, that rare case is handed to the level-by-level comparison,
// which states the rules directly. Both give the same answer for every
// pair of values; the tests check every build of this one (the SSE2 one and
// the portable one) against a literal model.
//
// The scanning itself is in byte_scan.hpp. The usual case (values longer
// than 32 bytes, the difference at the start of its component, at least 16
// bytes after it and a '/' among them in both) runs in one function that
// calls nothing; every rarer case is a tail call to a function of its own.
#include "dirtraverse.hpp"

#include "byte_scan.hpp"

#if defined(__GNUC__)
#define QUORVEL_OUT_OF_LINE [[gnu::noinline]]
#define QUORVEL_COLD [[gnu::noinline, gnu::cold]]
#else
#define QUORVEL_OUT_OF_LINE
#define QUORVEL_COLD
#endif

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
QUORVEL_COLD int compare_levels(const unsigned char* p1, std::size_t r1,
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

// The NUL case: the level walk from the start of the component holding
// offset `at` (every component before it is the same in both values).
QUORVEL_COLD int compare_from_component(const unsigned char* a, std::size_t len_a,
                                        const unsigned char* b, std::size_t len_b, std::size_t at) noexcept {
    std::size_t start = at;
    while (start > 1 && a[start - 1] != '/') --start;
    return compare_levels(a + start, len_a - start, b + start, len_b - start);
}

// The decision at the first difference, at `at`, when no NUL precedes it in
// its component: from the two differing bytes and whether each path goes
// deeper there (a '/' at or after `at`). Both or neither deeper, the names
// decide, '/' (the end of a name) below every byte; else the one that ends
// at this level sorts first. deeper_a() and deeper_b() are asked only where
// the answer depends on them: a byte '/' already makes its path go deeper.
template <class DeeperA, class DeeperB>
QUORVEL_INLINE int decide(unsigned char c1, unsigned char c2, DeeperA deeper_a, DeeperB deeper_b) noexcept {
    if (c1 == '/') return deeper_b() ? -1 : 1;
    if (c2 == '/') return deeper_a() ? 1 : -1;
    if (c1 < c2) return deeper_a() && !deeper_b() ? 1 : -1;
    return deeper_b() && !deeper_a() ? -1 : 1;
}

// Whether the value p of length len goes deeper after the difference at
// `at`: whether a '/' lies in p[at, len). For len >= 16, so that a short
// rest is one block ending at the value's end.
template <class Scan>
QUORVEL_INLINE bool goes_deeper(const unsigned char* p, std::size_t at, std::size_t len) noexcept {
    if (len - at < 16) return Scan::slash_before_end(p, at, len);
    return Scan::has_separator(p + at, len - at);
}

// decide() for any lengths (the shorter value below 16 bytes).
template <class Scan>
QUORVEL_OUT_OF_LINE int decide_anywhere(const unsigned char* a, std::size_t len_a,
                                        const unsigned char* b, std::size_t len_b, std::size_t at) noexcept {
    return decide(a[at], b[at], [=] { return Scan::has_separator(a + at, len_a - at); },
                  [=] { return Scan::has_separator(b + at, len_b - at); });
}

// decide() where the first 16 bytes from the difference on did not settle
// it: a '/' may lie further on (slashes_a and slashes_b are nonzero where
// one lies in those 16).
template <class Scan>
QUORVEL_OUT_OF_LINE int decide_beyond_block(const unsigned char* a, std::size_t len_a, const unsigned char* b,
                                            std::size_t len_b, std::size_t at, std::uint64_t slashes_a,
                                            std::uint64_t slashes_b) noexcept {
    return decide(a[at], b[at],
                  [=] { return slashes_a != 0 || Scan::has_separator(a + at + 16, len_a - at - 16); },
                  [=] { return slashes_b != 0 || Scan::has_separator(b + at + 16, len_b - at - 16); });
}

// decide() where the shorter value ends within 16 bytes of the difference
// (and both have at least 16 bytes).
template <class Scan>
QUORVEL_OUT_OF_LINE int decide_near_end(const unsigned char* a, std::size_t len_a, const unsigned char* b,
                                        std::size_t len_b, std::size_t at) noexcept {
    return decide(a[at], b[at], [=] { return goes_deeper<Scan>(a, at, len_a); },
                  [=] { return goes_deeper<Scan>(b, at, len_b); });
}

// decide() where the shorter value (n bytes) has at least 16. Nearly always
// both have 16 bytes from the difference on, and one block each shows a '/'
// in them: both go deeper and the names decide.
template <class Scan>
QUORVEL_INLINE int decide_at(const unsigned char* a, std::size_t len_a, const unsigned char* b, std::size_t len_b,
                             std::size_t n, std::size_t at) noexcept {
    if (n - at < 16) return decide_near_end<Scan>(a, len_a, b, len_b, at);
    const std::uint64_t slashes_a = Scan::slash_in_16(a + at);
    const std::uint64_t slashes_b = Scan::slash_in_16(b + at);
    if (slashes_a != 0 && slashes_b != 0) [[likely]] {
        constexpr auto deeper = [] { return true; };
        return decide(a[at], b[at], deeper, deeper);  // the names decide
    }
    return decide_beyond_block<Scan>(a, len_a, b, len_b, at, slashes_a, slashes_b);
}

// decide() for any shorter length n.
template <class Scan>
QUORVEL_INLINE int decide_any_length(const unsigned char* a, std::size_t len_a, const unsigned char* b,
                                     std::size_t len_b, std::size_t n, std::size_t at) noexcept {
    if (n >= 16) return decide_at<Scan>(a, len_a, b, len_b, n, at);
    return decide_anywhere<Scan>(a, len_a, b, len_b, at);
}

// Values that differ inside a name, after its first byte (about 1 pair in
// 20): the name may hold a NUL before the difference.
template <class Scan>
QUORVEL_OUT_OF_LINE int compare_inside_name(const unsigned char* a, std::size_t len_a, const unsigned char* b,
                                            std::size_t len_b, std::size_t n, std::size_t at) noexcept {
    if (Scan::nul_in_name_before(a, 1, at)) [[unlikely]] return compare_from_component(a, len_a, b, len_b, at);
    return decide_any_length<Scan>(a, len_a, b, len_b, n, at);
}

// One is a prefix of the other. The shorter one ends within the longer
// one's component at that point or at a '/' before it; either way it sorts
// first (a shorter name, or a path that ends earlier).
QUORVEL_INLINE int compare_lengths(std::size_t len_a, std::size_t len_b) noexcept {
    return len_a < len_b ? -1 : (len_a > len_b ? 1 : 0);
}

// Values of which the shorter has at most 32 bytes (n).
template <class Scan>
QUORVEL_OUT_OF_LINE int compare_short(const unsigned char* a, std::size_t len_a, const unsigned char* b,
                                      std::size_t len_b, std::size_t n) noexcept {
    if (n == 0) return static_cast<int>(len_a != 0) - static_cast<int>(len_b != 0);
    const std::size_t at = Scan::first_difference_short(a, b, n);
    if (at == n) return compare_lengths(len_a, len_b);
    // A difference at the start of its component has no name byte before it.
    if (a[at - 1] != '/') return compare_inside_name<Scan>(a, len_a, b, len_b, n, at);
    return decide_any_length<Scan>(a, len_a, b, len_b, n, at);
}

// The compare. The first byte of each value is never compared: the scan
// starts at offset 1. (Testing a[at - 1] when at is 1 reads it, but either
// answer leads to the same result: no name byte precedes offset 1.)
template <class Scan>
QUORVEL_INLINE int compare(const unsigned char* a, std::size_t len_a,
                           const unsigned char* b, std::size_t len_b) noexcept {
    const std::size_t n = len_a < len_b ? len_a : len_b;
    if (n <= 32) [[unlikely]] return compare_short<Scan>(a, len_a, b, len_b, n);
    const std::size_t at = Scan::first_difference_long(a, b, n);
    if (at == n) return compare_lengths(len_a, len_b);
    // Nearly always the difference starts its component (after a '/'), so
    // no NUL can precede it there.
    if (a[at - 1] != '/') [[unlikely]] return compare_inside_name<Scan>(a, len_a, b, len_b, n, at);
    return decide_at<Scan>(a, len_a, b, len_b, n, at);
}

}  // namespace

int dirtraverse_compare_portable(const unsigned char* a, std::size_t len_a,
                                 const unsigned char* b, std::size_t len_b) noexcept {
    return compare<scan::Portable>(a, len_a, b, len_b);
}

#if defined(__SSE2__)
int dirtraverse_compare_sse2(const unsigned char* a, std::size_t len_a,
                             const unsigned char* b, std::size_t len_b) noexcept {
    return compare<scan::Sse2>(a, len_a, b, len_b);
}
#endif

int dirtraverse_compare(const unsigned char* a, std::size_t len_a,
                        const unsigned char* b, std::size_t len_b) noexcept {
#if defined(__SSE2__)
    return compare<scan::Sse2>(a, len_a, b, len_b);
#else
    return compare<scan::Portable>(a, len_a, b, len_b);
#endif
}

}  // namespace quorvel
