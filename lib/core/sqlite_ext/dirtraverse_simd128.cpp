// The DIRTRAVERSE compare with 16-byte WebAssembly SIMD128 blocks
// (byte_scan.hpp), for the WebAssembly module built with -msimd128, which
// the loader picks where the engine has SIMD128 (every current browser and
// Node.js); the module without it serves the others with the portable
// build.
#include "dirtraverse.hpp"
#include "dirtraverse_compare.hpp"

namespace quorvel {

int dirtraverse_compare_simd128(const unsigned char* a, std::size_t len_a, const unsigned char* b,
                                std::size_t len_b) noexcept {
    return compare<scan::Simd128Block>(a, len_a, b, len_b);
}

int dirtraverse_collation_simd128(void*, int len_a, const void* a, int len_b, const void* b) noexcept {
    return compare_sqlite<scan::Simd128Block>(len_a, a, len_b, b);
}

}  // namespace quorvel
