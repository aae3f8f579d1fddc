// The DIRTRAVERSE compare (rules in dirtraverse.hpp). Pure: no SQLite, no
// state, no allocation.
//
// It runs inside every sort and index lookup on a DIRTRAVERSE column, so it
// is built to cost little more than a byte compare. Instead of walking the
// two paths level by level, it finds where their bytes first differ (16 or
// 32 bytes at a time with SSE2, 8 otherwise) and decides from there:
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
//
// Every load stays within the two values: wide loads are used only where at
// least that many bytes remain, and short tails are covered by overlapping
// loads or single bytes.
#include "dirtraverse.hpp"

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The helpers below are small and sit on the hot path of every comparison.
// Rare paths are kept out of line so that the usual one saves no registers
// for them.
#if defined(__GNUC__)
#define QUORVEL_INLINE [[gnu::always_inline]] inline
#define QUORVEL_OUT_OF_LINE [[gnu::noinline]]
#define QUORVEL_COLD [[gnu::noinline, gnu::cold]]
#else
#define QUORVEL_INLINE inline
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
// Only the rare NUL case reaches it; kept out of line so that the hot path
// stays small.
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

// Loads of 8 and 4 bytes from anywhere (memcpy: no alignment needed, no
// undefined behaviour). Byte order does not matter where only the presence
// of a byte is tested.
QUORVEL_INLINE std::uint64_t load64(const unsigned char* p) noexcept {
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

QUORVEL_INLINE std::uint32_t load32(const unsigned char* p) noexcept {
    std::uint32_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// Offset of the first differing byte within a nonzero x ^ y of two words
// loaded from consecutive bytes.
QUORVEL_INLINE std::size_t byte_offset_of(std::uint64_t diff) noexcept {
    const int bit = std::endian::native == std::endian::little ? std::countr_zero(diff)
                                                               : std::countl_zero(diff);
    return static_cast<std::size_t>(bit) / 8;
}

// Offset of the first of the n bytes at which a and b differ, or n.
QUORVEL_INLINE std::size_t first_difference(const unsigned char* a, const unsigned char* b,
                                            std::size_t n) noexcept {
    std::size_t i = 0;
#if defined(__SSE2__)
    // 32 bytes an iteration: a typical shared prefix takes one or two.
    for (; n - i >= 32; i += 32) {
        const auto* pa = reinterpret_cast<const __m128i*>(a + i);
        const auto* pb = reinterpret_cast<const __m128i*>(b + i);
        const auto low = static_cast<std::uint32_t>(
            _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(pa), _mm_loadu_si128(pb))));
        const auto high = static_cast<std::uint32_t>(
            _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(pa + 1), _mm_loadu_si128(pb + 1))));
        const std::uint32_t equal = low | (high << 16);
        if (equal != 0xffffffffu) return i + static_cast<std::size_t>(std::countr_zero(~equal));
    }
    if (n - i >= 16) {
        const auto* pa = reinterpret_cast<const __m128i*>(a + i);
        const auto* pb = reinterpret_cast<const __m128i*>(b + i);
        const auto equal = static_cast<std::uint32_t>(
            _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(pa), _mm_loadu_si128(pb))));
        if (equal != 0xffffu) return i + static_cast<std::size_t>(std::countr_zero(~equal));
        i += 16;
    }
#endif
    for (; n - i >= 8; i += 8) {
        if (const std::uint64_t diff = load64(a + i) ^ load64(b + i); diff != 0) {
            return i + byte_offset_of(diff);
        }
    }
    if (n >= 8) {
        // The last 8 bytes, overlapping bytes already known to be equal.
        const std::size_t last = n - 8;
        const std::uint64_t diff = load64(a + last) ^ load64(b + last);
        return diff != 0 ? last + byte_offset_of(diff) : n;
    }
    for (; i < n; ++i) {
        if (a[i] != b[i]) return i;
    }
    return n;
}

// Nonzero high bits where a byte of the word is '/' (the classic zero-byte
// test on the word xor '/'). Exact as a test of "any": a false positive can
// only follow a true one.
QUORVEL_INLINE std::uint64_t separator_bits(std::uint64_t w) noexcept {
    constexpr std::uint64_t ones = 0x0101010101010101u;
    constexpr std::uint64_t highs = 0x8080808080808080u;
    const std::uint64_t x = w ^ (ones * '/');
    return (x - ones) & ~x & highs;
}

#if defined(__SSE2__)
QUORVEL_INLINE bool block_has_separator(const unsigned char* p) noexcept {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    return _mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_set1_epi8('/'))) != 0;
}
#endif

// Whether any of the n bytes at p is '/'. Every load lies within the n
// bytes: the last block or word overlaps the one before it, and short
// ranges are covered by two overlapping loads rather than a loop.
QUORVEL_INLINE bool has_separator(const unsigned char* p, std::size_t n) noexcept {
#if defined(__SSE2__)
    if (n >= 16) {
        // The next '/' is usually within the first block.
        if (block_has_separator(p)) return true;
        for (std::size_t i = 16; n - i > 16; i += 16) {
            if (block_has_separator(p + i)) return true;
        }
        return block_has_separator(p + n - 16);
    }
#else
    if (n >= 16) {
        for (std::size_t i = 0; n - i > 8; i += 8) {
            if (separator_bits(load64(p + i)) != 0) return true;
        }
        return separator_bits(load64(p + n - 8)) != 0;
    }
#endif
    if (n >= 8) return (separator_bits(load64(p)) | separator_bits(load64(p + n - 8))) != 0;
    if (n >= 4) return separator_bits(load32(p) | (std::uint64_t{load32(p + n - 4)} << 32)) != 0;
    if (n == 0) return false;
    return p[0] == '/' || p[n / 2] == '/' || p[n - 1] == '/';
}

// The level walk from the start of the component holding offset `at`; every
// component before it is the same in both paths.
QUORVEL_COLD int compare_from_component(const unsigned char* p1, std::size_t r1,
                                        const unsigned char* p2, std::size_t r2,
                                        std::size_t at) noexcept {
    std::size_t start = at;
    while (start > 0 && p1[start - 1] != '/') --start;
    return compare_levels(p1 + start, r1 - start, p2 + start, r2 - start);
}

// The answer from the first differing bytes, at offset `at`, when no NUL
// precedes them in their component (so the names differ right there).
QUORVEL_INLINE int compare_at_difference(const unsigned char* p1, std::size_t r1,
                                         const unsigned char* p2, std::size_t r2,
                                         std::size_t at) noexcept {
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
    // The names differ at c1 and c2. The path with the smaller byte sorts
    // first unless it goes deeper and the other does not: look at the other
    // path only when the first one goes deeper.
    if (c1 < c2) return has_separator(after1, rest1) && !has_separator(after2, rest2) ? 1 : -1;
    return has_separator(after2, rest2) && !has_separator(after1, rest1) ? -1 : 1;
}

// Steps back from offset i of p to just after the nearest '/' or NUL before
// it, but not below `stop`: the result j has stop <= j <= i, and either
// j == stop or p[j - 1] is '/' or NUL.
QUORVEL_INLINE std::size_t back_to_slash_or_nul(const unsigned char* p, std::size_t i,
                                                std::size_t stop) noexcept {
    while (i > stop && p[i - 1] != '/' && p[i - 1] != 0) --i;
    return i;
}

// Whether the component holding offset i of p (the '/' before i, or the
// start of p) has a NUL byte before i, searched block-wise backwards.
QUORVEL_INLINE bool nul_in_component_before(const unsigned char* p, std::size_t i) noexcept {
#if defined(__SSE2__)
    for (; i >= 16; i -= 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i - 16));
        const auto slashes = static_cast<std::uint32_t>(
            _mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_set1_epi8('/'))));
        const auto nuls = static_cast<std::uint32_t>(
            _mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_setzero_si128())));
        // Only the bytes after the block's last '/' are in the component.
        if (slashes != 0) return (nuls >> (31 - std::countl_zero(slashes))) != 0;
        if (nuls != 0) return true;
    }
#endif
    i = back_to_slash_or_nul(p, i, 0);
    return i > 0 && p[i - 1] == 0;
}

// compare_paths() when the component holding the difference starts more
// than a few bytes before it, at or before offset `scanned`. Out of line,
// and reached by a tail call, so that the usual path saves no registers for
// it.
QUORVEL_OUT_OF_LINE int compare_after_long_prefix(const unsigned char* p1, std::size_t r1,
                                                  const unsigned char* p2, std::size_t r2,
                                                  std::size_t at, std::size_t scanned) noexcept {
    if (nul_in_component_before(p1, scanned)) return compare_from_component(p1, r1, p2, r2, at);
    return compare_at_difference(p1, r1, p2, r2, at);
}

// Compares the paths that start at p1 and p2 (first byte already skipped);
// common is the smaller of r1 and r2.
QUORVEL_INLINE int compare_paths(const unsigned char* p1, std::size_t r1, const unsigned char* p2,
                                 std::size_t r2, std::size_t common) noexcept {
    const std::size_t at = first_difference(p1, p2, common);
    if (at == common) {
        // One is a prefix of the other. The shorter one ends within the
        // longer one's component at that point or at a '/' before it; either
        // way it sorts first (a shorter name, or a path that ends earlier).
        return r1 < r2 ? -1 : (r1 > r2 ? 1 : 0);
    }

    // The difference lies in the same component of both (all bytes before
    // it are shared). A NUL shared within that component before it ends the
    // name comparison there: that rare case goes to the level walk. The
    // component usually started a few bytes back; look at up to 8.
    const std::size_t stop = at > 8 ? at - 8 : 0;
    const std::size_t i = back_to_slash_or_nul(p1, at, stop);
    if (i > stop) {
        if (p1[i - 1] == 0) [[unlikely]] return compare_from_component(p1, r1, p2, r2, at);
    } else if (i > 0) {
        return compare_after_long_prefix(p1, r1, p2, r2, at, i);
    }
    return compare_at_difference(p1, r1, p2, r2, at);
}

}  // namespace

int dirtraverse_compare(const unsigned char* a, std::size_t len_a,
                        const unsigned char* b, std::size_t len_b) noexcept {
    const std::size_t shorter = len_a < len_b ? len_a : len_b;
    if (shorter == 0) return static_cast<int>(len_a != 0) - static_cast<int>(len_b != 0);
    return compare_paths(a + 1, len_a - 1, b + 1, len_b - 1, shorter - 1);
}

}  // namespace quorvel
