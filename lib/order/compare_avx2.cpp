// The DIRTRAVERSE compare with 32-byte AVX2 blocks (byte_scan.hpp). This
// file alone is compiled with AVX2; the entry point registers its compare
// only where the CPU has AVX2 and the operating system saves the 256-bit
// registers (cpu_has_avx2, compare_builds.cpp), else the SSE2 build.
#include "compare_builds.hpp"
#include "compare.hpp"

#if !defined(__AVX2__)
#error "compare_avx2.cpp must be compiled with AVX2 enabled"
#endif

namespace quorvel {

int dirtraverse_collation_avx2(void*, int len_a, const void* a, int len_b, const void* b) noexcept {
    return compare_sqlite<scan::Avx2Block>(len_a, a, len_b, b);
}

}  // namespace quorvel
