// The DIRTRAVERSE compare with 16-byte WebAssembly SIMD128 blocks, for the
// side module that the loader picks where the engine has SIMD128 (every
// current browser and Node.js); quorvel_sqlite_ext.wasm, with the portable
// compare, serves the others. Compiled with -msimd128 (cmake/Wasm.cmake).
//
// The block is the SSE2 one's twin (byte_scan.hpp): i8x16.bitmask gives
// one bit a byte as movemask does. The decisions are dirtraverse_compare.hpp's,
// the same as every other build's.
//
// This file takes the place of dirtraverse_portable.cpp in the SIMD128
// module: it defines the portable build's two functions with SIMD128
// blocks, so that the entry point, which registers the portable compare on
// wasm32 (dirtraverse_collation_for_cpu), registers this one. The two
// modules differ in that one object only.
#include "byte_scan.hpp"
#include "dirtraverse.hpp"

#include <wasm_simd128.h>

#if !defined(__wasm_simd128__)
#error "dirtraverse_simd128.cpp must be compiled with -msimd128"
#endif

namespace quorvel::scan {
namespace {

struct Simd128Block {
    static constexpr std::size_t width = 16;
    using Mask = std::uint32_t;
    static constexpr unsigned bits_per_byte = 1;

    QUORVEL_INLINE static v128_t load(const unsigned char* p) noexcept { return wasm_v128_load(p); }

    // min(x, x == y) is 0 exactly where the bytes differ (the comparison
    // gave 0) or where both are 0.
    QUORVEL_INLINE static Mask stops(const unsigned char* a, const unsigned char* b) noexcept {
        const v128_t x = load(a);
        const v128_t equal = wasm_i8x16_eq(x, load(b));
        return wasm_i8x16_bitmask(wasm_i8x16_eq(wasm_u8x16_min(x, equal), wasm_i8x16_splat(0)));
    }

    QUORVEL_INLINE static Mask slashes(const unsigned char* p) noexcept {
        return wasm_i8x16_bitmask(wasm_i8x16_eq(load(p), wasm_i8x16_splat('/')));
    }

    QUORVEL_INLINE static std::size_t lowest(Mask m) noexcept { return static_cast<std::size_t>(__builtin_ctz(m)); }
};

}  // namespace
}  // namespace quorvel::scan

#include "dirtraverse_compare.hpp"

namespace quorvel {

int dirtraverse_compare_portable(const unsigned char* a, std::size_t len_a, const unsigned char* b,
                                 std::size_t len_b) noexcept {
    return compare<scan::Simd128Block>(a, len_a, b, len_b);
}

int dirtraverse_collation_portable(void*, int len_a, const void* a, int len_b, const void* b) noexcept {
    return compare_sqlite<scan::Simd128Block>(len_a, a, len_b, b);
}

}  // namespace quorvel
