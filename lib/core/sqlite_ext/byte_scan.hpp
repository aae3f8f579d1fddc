// Byte-scanning primitives of the DIRTRAVERSE compare: where two values
// first differ, whether a stretch holds a '/', whether a name holds a NUL
// before a point. They know nothing of the order; dirtraverse.cpp states the
// order's decisions once, on top of either set:
//
//   scan::Sse2      16-byte blocks (SSE2, part of every x86-64 CPU)
//   scan::Portable  8-byte words, for every other CPU
//
// Contracts, for both: every function reads only the bytes its comment
// names, all of which lie inside the caller's values; none allocates or
// keeps state. Wide loads are used only where that many bytes exist; a
// shorter tail is covered by a load that overlaps bytes already scanned,
// whose result is masked or known to be equal there.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#if defined(__GNUC__)
#define QUORVEL_INLINE [[gnu::always_inline]] inline
#else
#define QUORVEL_INLINE inline
#endif

namespace quorvel::scan {

// Unaligned loads of 8 and 4 bytes (memcpy: no alignment needed, no
// undefined behaviour).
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

// Nonzero high bits where a byte of w is '/' (the zero-byte test on w xor
// '/'). Exact as a test of "any": a false positive can only follow a true
// one.
QUORVEL_INLINE std::uint64_t separator_bits(std::uint64_t w) noexcept {
    constexpr std::uint64_t ones = 0x0101010101010101u;
    constexpr std::uint64_t highs = 0x8080808080808080u;
    const std::uint64_t x = w ^ (ones * '/');
    return (x - ones) & ~x & highs;
}

// Offset, within a load of 8 or 4 bytes, of the first byte where the
// nonzero diff = x ^ y of two loads from the same offsets is nonzero.
template <class Word>
QUORVEL_INLINE std::size_t first_byte_of(Word diff) noexcept {
    const int bit = std::endian::native == std::endian::little ? std::countr_zero(diff) : std::countl_zero(diff);
    return static_cast<std::size_t>(bit) / 8;
}

// Whether any of the n bytes at p is '/', with words; n may be 0.
QUORVEL_INLINE bool has_separator_words(const unsigned char* p, std::size_t n) noexcept {
    if (n >= 16) {
        for (std::size_t i = 0; n - i > 8; i += 8) {
            if (separator_bits(load64(p + i)) != 0) return true;
        }
        return separator_bits(load64(p + n - 8)) != 0;
    }
    if (n >= 8) return (separator_bits(load64(p)) | separator_bits(load64(p + n - 8))) != 0;
    if (n >= 4) return separator_bits(load32(p) | (std::uint64_t{load32(p + n - 4)} << 32)) != 0;
    if (n == 0) return false;
    return p[0] == '/' || p[n / 2] == '/' || p[n - 1] == '/';
}

// Whether a NUL lies in the name that holds offset i of p, before i: in
// p[s, i), where s is just after the last '/' in p[from, i), or from if
// there is none. Reads only p[from, i). Bytewise: names are short, and this
// is asked rarely.
QUORVEL_INLINE bool nul_in_name_before_bytes(const unsigned char* p, std::size_t from, std::size_t i) noexcept {
    while (i > from && p[i - 1] != '/') {
        if (p[--i] == 0) return true;
    }
    return false;
}

struct Portable {
    // Offset of the first byte in [from, n) where a and b differ, or n.
    // Reads a[from, n) and b[from, n), or, when n - from is not a multiple
    // of 8 and n >= 8, also the bytes of [n - 8, from) (masked off).
    QUORVEL_INLINE static std::size_t first_difference(const unsigned char* a, const unsigned char* b,
                                                       std::size_t from, std::size_t n) noexcept {
        std::size_t i = from;
        for (; n - i >= 8; i += 8) {
            if (const std::uint64_t diff = load64(a + i) ^ load64(b + i); diff != 0) return i + first_byte_of(diff);
        }
        if (i == n) return n;
        if (n >= 8) {
            // The last 8 bytes; those before i are masked off (they may lie
            // before `from`, where the values need not agree).
            const std::size_t last = n - 8;
            std::uint64_t diff = load64(a + last) ^ load64(b + last);
            const std::size_t skip = 8 * (i - last);
            diff = std::endian::native == std::endian::little ? diff >> skip : diff << skip;
            return diff != 0 ? i + first_byte_of(diff) : n;
        }
        for (; i < n; ++i) {
            if (a[i] != b[i]) return i;
        }
        return n;
    }

    // first_difference(a, b, 1, n) for n <= 32, with at most four loads a
    // value: overlapping words, or 4-byte loads, cover the n - 1 bytes.
    QUORVEL_INLINE static std::size_t first_difference_short(const unsigned char* a, const unsigned char* b,
                                                             std::size_t n) noexcept {
        if (n > 16) return first_difference(a, b, 1, n);
        if (n >= 9) {
            if (const std::uint64_t d = load64(a + 1) ^ load64(b + 1); d != 0) return 1 + first_byte_of(d);
            // The last 8 bytes overlap the first 8, which are equal.
            const std::uint64_t d = load64(a + n - 8) ^ load64(b + n - 8);
            return d != 0 ? n - 8 + first_byte_of(d) : n;
        }
        if (n >= 5) {
            if (const std::uint32_t d = load32(a + 1) ^ load32(b + 1); d != 0) return 1 + first_byte_of(d);
            const std::uint32_t d = load32(a + n - 4) ^ load32(b + n - 4);
            return d != 0 ? n - 4 + first_byte_of(d) : n;
        }
        for (std::size_t i = 1; i < n; ++i) {
            if (a[i] != b[i]) return i;
        }
        return n;
    }

    // first_difference(a, b, 1, n) for n > 32.
    QUORVEL_INLINE static std::size_t first_difference_long(const unsigned char* a, const unsigned char* b,
                                                            std::size_t n) noexcept {
        return first_difference(a, b, 1, n);
    }

    // Nonzero if and only if any of the 16 bytes at p is '/'.
    QUORVEL_INLINE static std::uint64_t slash_in_16(const unsigned char* p) noexcept {
        return separator_bits(load64(p)) | separator_bits(load64(p + 8));
    }

    // Whether any of the bytes p[at, len) is '/', where len - at < 16 <= len.
    // Reads only those bytes.
    QUORVEL_INLINE static bool slash_before_end(const unsigned char* p, std::size_t at, std::size_t len) noexcept {
        return has_separator_words(p + at, len - at);
    }

    // Whether any of the n bytes at p is '/'; n may be 0.
    QUORVEL_INLINE static bool has_separator(const unsigned char* p, std::size_t n) noexcept {
        return has_separator_words(p, n);
    }

    // See nul_in_name_before_bytes().
    QUORVEL_INLINE static bool nul_in_name_before(const unsigned char* p, std::size_t from, std::size_t i) noexcept {
        return nul_in_name_before_bytes(p, from, i);
    }
};

#if defined(__SSE2__)
struct Sse2 {
    // Offset of the lowest set bit of a nonzero mask.
    QUORVEL_INLINE static std::size_t lowest(std::uint32_t mask) noexcept {
        // Through unsigned: a zero extension, where int would sign-extend.
        return static_cast<unsigned>(std::countr_zero(mask));
    }

    // Bit k set where byte k of the 16 at a and at b differ.
    QUORVEL_INLINE static std::uint32_t differing(const unsigned char* a, const unsigned char* b) noexcept {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
        return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, y))) ^ 0xffffu;
    }

    // Bit k set where byte k of the 16 at p is '/'.
    QUORVEL_INLINE static std::uint32_t slashes(const unsigned char* p) noexcept {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, _mm_set1_epi8('/'))));
    }

    // As Portable::first_difference, with 16-byte blocks, two an iteration
    // (a typical shared prefix takes one or two iterations); the tail is
    // the last 16 bytes, masked below i.
    QUORVEL_INLINE static std::size_t first_difference(const unsigned char* a, const unsigned char* b,
                                                       std::size_t from, std::size_t n) noexcept {
        std::size_t i = from;
        for (; n - i >= 32; i += 32) {
            if (const std::uint32_t d = differing(a + i, b + i); d != 0) return i + lowest(d);
            if (const std::uint32_t d = differing(a + i + 16, b + i + 16); d != 0) {
                return i + 16 + lowest(d);
            }
        }
        if (n - i >= 16) {
            if (const std::uint32_t d = differing(a + i, b + i); d != 0) return i + lowest(d);
            i += 16;
        }
        if (i == n) return n;
        if (n >= 16) {
            const std::size_t last = n - 16;
            const std::uint32_t d = differing(a + last, b + last) >> (i - last);
            return d != 0 ? i + lowest(d) : n;
        }
        return Portable::first_difference(a, b, i, n);
    }

    // first_difference(a, b, 1, n) for n <= 32: one or two overlapping
    // blocks, or words for n <= 16.
    QUORVEL_INLINE static std::size_t first_difference_short(const unsigned char* a, const unsigned char* b,
                                                             std::size_t n) noexcept {
        if (n <= 16) return Portable::first_difference_short(a, b, n);
        if (const std::uint32_t d = differing(a + 1, b + 1); d != 0) return 1 + lowest(d);
        // The last 16 bytes overlap the first block, whose bytes are equal.
        const std::uint32_t d = differing(a + n - 16, b + n - 16);
        return d != 0 ? n - 16 + lowest(d) : n;
    }

    // first_difference(a, b, 1, n) for n > 32: the first 32 bytes, where
    // most pairs differ, are compared before any loop.
    QUORVEL_INLINE static std::size_t first_difference_long(const unsigned char* a, const unsigned char* b,
                                                            std::size_t n) noexcept {
        if (const std::uint32_t d = differing(a + 1, b + 1); d != 0) return 1 + lowest(d);
        if (const std::uint32_t d = differing(a + 17, b + 17); d != 0) return 17 + lowest(d);
        return first_difference(a, b, 33, n);
    }

    // Nonzero if and only if any of the 16 bytes at p is '/'.
    QUORVEL_INLINE static std::uint64_t slash_in_16(const unsigned char* p) noexcept { return slashes(p); }

    // As Portable::slash_before_end, from the last 16 bytes of p, shifted so
    // that bit 0 is at. Reads p[len - 16, len).
    QUORVEL_INLINE static bool slash_before_end(const unsigned char* p, std::size_t at, std::size_t len) noexcept {
        return (slashes(p + len - 16) >> (16 - (len - at))) != 0;
    }

    // Whether any of the n bytes at p is '/'; n may be 0. The next '/' is
    // usually within the first block.
    QUORVEL_INLINE static bool has_separator(const unsigned char* p, std::size_t n) noexcept {
        if (n < 16) return has_separator_words(p, n);
        if (slashes(p) != 0) return true;
        for (std::size_t i = 16; n - i > 16; i += 16) {
            if (slashes(p + i) != 0) return true;
        }
        return slashes(p + n - 16) != 0;
    }

    // See nul_in_name_before_bytes(); a long name is searched block-wise
    // backwards.
    QUORVEL_INLINE static bool nul_in_name_before(const unsigned char* p, std::size_t from, std::size_t i) noexcept {
        for (; i - from >= 16; i -= 16) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i - 16));
            const auto slash = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_set1_epi8('/'))));
            const auto nul = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_setzero_si128())));
            // Only the bytes after the block's last '/' belong to the name.
            if (slash != 0) return (nul >> (31 - std::countl_zero(slash))) != 0;
            if (nul != 0) return true;
        }
        return nul_in_name_before_bytes(p, from, i);
    }
};
#endif

}  // namespace quorvel::scan
