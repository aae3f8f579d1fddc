// The DIRTRAVERSE compare with 16-byte NEON blocks (byte_scan.hpp). NEON is
// part of every AArch64 CPU, so an arm64 build always uses it.
#include "compare_builds.hpp"
#include "compare.hpp"

namespace quorvel {

int dirtraverse_collation_neon(void*, int len_a, const void* a, int len_b, const void* b) noexcept {
    return compare_sqlite<scan::NeonBlock>(len_a, a, len_b, b);
}

}  // namespace quorvel
