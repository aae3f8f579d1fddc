// Byte-scanning primitives of the DIRTRAVERSE compare. They know nothing of
// the order: compare.hpp states its decisions once, on top of
// any of these blocks.
//
// A block type B looks at B::width bytes at a time and answers with a mask
// that marks bytes (B::bits_per_byte bits each; B::lowest turns a nonzero
// mask into the offset of its first marked byte):
//
//   B::stops(a, b)  the bytes where a and b differ, or are both NUL: where
//                   a byte scan of two names must stop
//   B::slashes(p)   the bytes that are '/'
//
// and may name B::Narrower, a block type of half the width, for values
// shorter than one of its blocks.
//
//   Words<uint32_t>, Words<uint64_t>   4 and 8 bytes, portable (SWAR);
//                                      RegisterWord, the size of a register
//   Sse2Block                          16 bytes (every x86-64 CPU; chosen
//                                      at run time on 32-bit x86)
//   Avx2Block                          32 bytes (x86-64 CPUs with AVX2,
//                                      chosen at run time)
//   NeonBlock                          16 bytes (every AArch64 CPU; chosen
//                                      at run time on 32-bit ARM)
//   Simd128Block                       16 bytes (the WebAssembly module
//                                      built with SIMD128)
//
// Every load reads exactly B::width bytes from the pointer given, all of
// which the caller guarantees lie inside its value. The functions below
// state what else they need of their arguments; QUORVEL_EXPECTS checks it
// in the builds made to find faults.
//
// Everything here has internal linkage: each build of the compare is its
// own translation unit, compiled for its own instruction set (SSE2 on a
// 32-bit x86 build whose other code must run without it), and must not
// share an out-of-line copy of any of these with another.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__AVX2__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif
#if defined(__ARM_NEON)
#include <arm_neon.h>
#endif

#define QUORVEL_INLINE [[gnu::always_inline]] inline

// QUORVEL_EXPECTS(condition): a precondition of a primitive here. Built
// with QUORVEL_CHECK_PRECONDITIONS (the sanitizer and fuzzer presets), a
// call outside it traps at once, instead of reading past a value, which
// faults only where a page ends; otherwise it costs nothing.
#if defined(QUORVEL_CHECK_PRECONDITIONS)
#define QUORVEL_EXPECTS(condition) ((condition) ? void(0) : __builtin_trap())
#else
#define QUORVEL_EXPECTS(condition) void(0)
#endif

namespace quorvel::scan {
namespace {

// The index of the lowest set bit of m (m != 0), from the compiler's
// builtin for m's size: std::countr_zero is a function template, which an
// unoptimised build emits as a weak symbol in each build's unit, and the
// linker may keep the copy compiled for another build's instruction set.
template <class Word>
QUORVEL_INLINE unsigned lowest_bit(Word m) noexcept {
    static_assert(sizeof(Word) == sizeof(unsigned) || sizeof(Word) == sizeof(unsigned long long));
    if constexpr (sizeof(Word) == sizeof(unsigned)) return static_cast<unsigned>(__builtin_ctz(m));
    return static_cast<unsigned>(__builtin_ctzll(m));
}

// `width` bytes at p as a word whose lowest byte is p[0], on any host: the
// lowest marked byte of a mask is then always the first in memory.
template <class Word>
QUORVEL_INLINE Word load_word(const unsigned char* p) noexcept {
    Word w;
    std::memcpy(&w, p, sizeof w);
    if constexpr (std::endian::native == std::endian::big) {
        if constexpr (sizeof w == 8) w = __builtin_bswap64(w);
        if constexpr (sizeof w == 4) w = __builtin_bswap32(w);
    }
    return w;
}

// Word-at-a-time blocks. The per-byte tests are exact: each byte's high bit
// is computed from that byte alone (no borrow crosses into the next), so a
// mask can be shifted to ask about the bytes from any offset on.
template <class Word>
struct Words {
    static constexpr std::size_t width = sizeof(Word);
    using Mask = Word;
    static constexpr unsigned bits_per_byte = 8;

    static constexpr Word repeat(unsigned char c) noexcept { return static_cast<Word>(~Word{0} / 0xff * c); }

    // High bit of every byte of w that is zero.
    QUORVEL_INLINE static Word zero_bytes(Word w) noexcept {
        constexpr Word low7 = repeat(0x7f);
        return static_cast<Word>(~(((w & low7) + low7) | w | low7));
    }

    QUORVEL_INLINE static Mask stops(const unsigned char* a, const unsigned char* b) noexcept {
        const Word x = load_word<Word>(a);
        const Word y = load_word<Word>(b);
        return static_cast<Word>(~zero_bytes(x ^ y) & repeat(0x80)) | zero_bytes(x);
    }

    QUORVEL_INLINE static Mask slashes(const unsigned char* p) noexcept {
        return zero_bytes(load_word<Word>(p) ^ repeat('/'));
    }

    QUORVEL_INLINE static std::size_t lowest(Mask m) noexcept {
        return lowest_bit(m) / 8;
    }
};

using Word4 = Words<std::uint32_t>;
// Words the size of a register (the portable build, and every build's
// short path): on a 32-bit CPU, 8-byte words would be register pairs, whose
// bit counts call into libgcc.
using RegisterWord = Words<std::uintptr_t>;

// What every vector block shares, over its vector operations (V's load,
// eq: 0xff where the bytes are equal, min: the unsigned minimum, splat,
// and bits: the mask of the 0xff bytes): the stops and the slashes.
template <class V>
struct VectorBlock {
    // min(x, x == y) is 0 exactly where the bytes differ (the comparison
    // gave 0) or where both are 0.
    QUORVEL_INLINE static auto stops(const unsigned char* a, const unsigned char* b) noexcept {
        const auto x = V::load(a);
        return V::bits(V::eq(V::min(x, V::eq(x, V::load(b))), V::splat(0)));
    }

    QUORVEL_INLINE static auto slashes(const unsigned char* p) noexcept {
        return V::bits(V::eq(V::load(p), V::splat('/')));
    }
};

#if defined(__SSE2__)
// One bit a byte, from movemask.
struct Sse2Block : VectorBlock<Sse2Block> {
    static constexpr std::size_t width = 16;
    using Mask = std::uint32_t;
    static constexpr unsigned bits_per_byte = 1;

    QUORVEL_INLINE static __m128i load(const unsigned char* p) noexcept {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    }
    QUORVEL_INLINE static __m128i eq(__m128i x, __m128i y) noexcept { return _mm_cmpeq_epi8(x, y); }
    QUORVEL_INLINE static __m128i min(__m128i x, __m128i y) noexcept { return _mm_min_epu8(x, y); }
    QUORVEL_INLINE static __m128i splat(char c) noexcept { return _mm_set1_epi8(c); }
    QUORVEL_INLINE static Mask bits(__m128i marked) noexcept {
        return static_cast<Mask>(_mm_movemask_epi8(marked));
    }

    QUORVEL_INLINE static std::size_t lowest(Mask m) noexcept {
        // The builtin on a word-sized operand: no extension of its result.
        return static_cast<std::size_t>(__builtin_ctzl(m));
    }
};
#endif

#if defined(__AVX2__)
// The SSE2 block twice as wide: one bit a byte, from vpmovmskb, so a mask
// of 32 bytes fills a 32-bit word. The loads are unaligned and may take
// any address. A value too short for one of these blocks but longer than
// 16 bytes is scanned with SSE2's (Narrower), which the same CPU runs.
struct Avx2Block : VectorBlock<Avx2Block> {
    static constexpr std::size_t width = 32;
    using Mask = std::uint32_t;
    static constexpr unsigned bits_per_byte = 1;
    using Narrower = Sse2Block;

    QUORVEL_INLINE static __m256i load(const unsigned char* p) noexcept {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    }
    QUORVEL_INLINE static __m256i eq(__m256i x, __m256i y) noexcept { return _mm256_cmpeq_epi8(x, y); }
    QUORVEL_INLINE static __m256i min(__m256i x, __m256i y) noexcept { return _mm256_min_epu8(x, y); }
    QUORVEL_INLINE static __m256i splat(char c) noexcept { return _mm256_set1_epi8(c); }
    QUORVEL_INLINE static Mask bits(__m256i marked) noexcept {
        return static_cast<Mask>(_mm256_movemask_epi8(marked));
    }

    QUORVEL_INLINE static std::size_t lowest(Mask m) noexcept {
        return static_cast<std::size_t>(__builtin_ctzl(m));
    }
};
#endif

#if defined(__wasm_simd128__)
// WebAssembly SIMD128: the SSE2 block's twin, i8x16.bitmask giving one bit
// a byte as movemask does.
struct Simd128Block : VectorBlock<Simd128Block> {
    static constexpr std::size_t width = 16;
    using Mask = std::uint32_t;
    static constexpr unsigned bits_per_byte = 1;

    QUORVEL_INLINE static v128_t load(const unsigned char* p) noexcept { return wasm_v128_load(p); }
    QUORVEL_INLINE static v128_t eq(v128_t x, v128_t y) noexcept { return wasm_i8x16_eq(x, y); }
    QUORVEL_INLINE static v128_t min(v128_t x, v128_t y) noexcept { return wasm_u8x16_min(x, y); }
    QUORVEL_INLINE static v128_t splat(char c) noexcept { return wasm_i8x16_splat(c); }
    QUORVEL_INLINE static Mask bits(v128_t marked) noexcept { return wasm_i8x16_bitmask(marked); }

    QUORVEL_INLINE static std::size_t lowest(Mask m) noexcept { return static_cast<std::size_t>(__builtin_ctz(m)); }
};
#endif

#if defined(__ARM_NEON)
// Four bits a byte: NEON has no movemask, but a narrowing shift by 4 of the
// 0x00/0xff comparison bytes packs them into one 64-bit lane. The same code
// for AArch64 and AArch32 (armhf, compiled with -mfpu=neon): every
// operation here exists in both (none of AArch64's across-vector ones,
// vmaxv or vaddv); on AArch32 the mask is a pair of registers.
struct NeonBlock : VectorBlock<NeonBlock> {
    static constexpr std::size_t width = 16;
    using Mask = std::uint64_t;
    static constexpr unsigned bits_per_byte = 4;

    QUORVEL_INLINE static uint8x16_t load(const unsigned char* p) noexcept { return vld1q_u8(p); }
    QUORVEL_INLINE static uint8x16_t eq(uint8x16_t x, uint8x16_t y) noexcept { return vceqq_u8(x, y); }
    QUORVEL_INLINE static uint8x16_t min(uint8x16_t x, uint8x16_t y) noexcept { return vminq_u8(x, y); }
    QUORVEL_INLINE static uint8x16_t splat(char c) noexcept { return vdupq_n_u8(static_cast<std::uint8_t>(c)); }
    QUORVEL_INLINE static Mask bits(uint8x16_t marked) noexcept {
        return vget_lane_u64(vreinterpret_u64_u8(vshrn_n_u16(vreinterpretq_u16_u8(marked), 4)), 0);
    }

    QUORVEL_INLINE static std::size_t lowest(Mask m) noexcept {
        return lowest_bit(m) / 4;
    }
};
#endif

// Whether B has a block of half its width for values shorter than its own
// (B::Narrower, a block type as above).
template <class B>
concept HasNarrower = requires { typename B::Narrower; };

// Whether a mask marks any byte at index k or above (k < width).
template <class B>
QUORVEL_INLINE bool any_from(typename B::Mask m, std::size_t k) noexcept {
    QUORVEL_EXPECTS(k < B::width);
    return (m >> (k * B::bits_per_byte)) != 0;
}

// The first stop (see stops()) in [1, n) of two values of n bytes: found
// says whether there is one, at is its offset. Offset 0 is never looked at.
// For n > B::width: the first block starts at offset 1, the last one ends
// at n and overlaps bytes already passed, none of which is a stop, so no
// mask is needed. found is a constant at every return but the last, so a
// caller's test of it costs nothing after a stop in an earlier block.
struct Stop {
    std::size_t at;
    bool found;
};

template <class B>
QUORVEL_INLINE Stop find_stop(const unsigned char* a, const unsigned char* b, std::size_t n) noexcept {
    QUORVEL_EXPECTS(n > B::width);
    if (const auto m = B::stops(a + 1, b + 1); m != 0) return {1 + B::lowest(m), true};
    const std::size_t last = n - B::width;
    // Most pairs of real paths differ within their first three blocks: the
    // second one is looked at before the loop.
    std::size_t i = 1 + B::width;
    if (i < last) {
        if (const auto m = B::stops(a + i, b + i); m != 0) return {i + B::lowest(m), true};
        for (i += B::width; i < last; i += B::width) {
            if (const auto m = B::stops(a + i, b + i); m != 0) return {i + B::lowest(m), true};
        }
    }
    const auto m = B::stops(a + last, b + last);
    if (m != 0) return {last + B::lowest(m), true};
    return {n, false};
}

// find_stop() for n <= 4.
QUORVEL_INLINE Stop find_stop_bytes(const unsigned char* a, const unsigned char* b, std::size_t n) noexcept {
    QUORVEL_EXPECTS(n <= 4);
    std::size_t i = 1;
    while (i < n && a[i] == b[i] && a[i] != 0) ++i;
    return {i, i != n};
}

// Whether any of the n bytes at p is '/', for n >= B::width (the last block
// may overlap bytes already looked at).
template <class B>
QUORVEL_INLINE bool has_slash(const unsigned char* p, std::size_t n) noexcept {
    QUORVEL_EXPECTS(n >= B::width);
    for (std::size_t i = 0; n - i > B::width; i += B::width) {
        if (B::slashes(p + i) != 0) return true;
    }
    return B::slashes(p + n - B::width) != 0;
}

// Whether any of the n bytes at p is '/', for n < 8.
QUORVEL_INLINE bool has_slash_short(const unsigned char* p, std::size_t n) noexcept {
    QUORVEL_EXPECTS(n < 8);
    if (n >= 4) return (Word4::slashes(p) | Word4::slashes(p + n - 4)) != 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (p[i] == '/') return true;
    }
    return false;
}

}  // namespace
}  // namespace quorvel::scan
