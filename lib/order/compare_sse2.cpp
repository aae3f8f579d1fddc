// The DIRTRAVERSE compare with 16-byte SSE2 blocks (byte_scan.hpp). On
// x86-64 SSE2 is part of the baseline; a 32-bit x86 build compiles this file
// alone with -msse2, and the entry point registers it only on a CPU that
// has SSE2.
#include "compare_builds.hpp"
#include "compare.hpp"

#if !defined(__SSE2__)
#error "compare_sse2.cpp must be compiled with SSE2 enabled"
#endif

namespace quorvel {

int dirtraverse_collation_sse2(void*, int len_a, const void* a, int len_b, const void* b) noexcept {
    return compare_sqlite<scan::Sse2Block>(len_a, a, len_b, b);
}

}  // namespace quorvel
