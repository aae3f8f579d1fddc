// The DIRTRAVERSE compare with portable words the size of a register
// (byte_scan.hpp): what runs on a 32-bit x86 CPU without SSE2 and on any
// other CPU without a block build.
#include "compare_builds.hpp"
#include "compare.hpp"

namespace quorvel {

int dirtraverse_collation_portable(void*, int len_a, const void* a, int len_b, const void* b) noexcept {
    return compare_sqlite<scan::RegisterWord>(len_a, a, len_b, b);
}

}  // namespace quorvel
