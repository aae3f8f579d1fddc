// The DIRTRAVERSE compare with 16-byte WebAssembly SIMD128 blocks
// (byte_scan.hpp), for the WebAssembly module built with -msimd128, which
// the loader picks where the engine has SIMD128 (every current browser and
// Node.js); the module without it serves the others with the portable
// build.
#include "compare_builds.hpp"
#include "compare.hpp"

namespace quorvel {

int dirtraverse_collation_simd128(void*, int len_a, const void* a, int len_b, const void* b) noexcept {
    return compare_sqlite<scan::Simd128Block>(len_a, a, len_b, b);
}

}  // namespace quorvel
