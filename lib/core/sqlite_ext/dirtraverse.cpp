// The DIRTRAVERSE compare's level walk (the rules of dirtraverse.hpp as they
// stand, for the rare values whose names share a NUL byte) and the choice of
// build for this CPU (compare_builds.hpp). The usual comparisons are decided
// without walking, in dirtraverse_compare.hpp, built once per instruction
// set.
#include "compare_builds.hpp"
#include "dirtraverse.hpp"

#include <atomic>
#include <cstring>

#if defined(__i386__) && defined(__GNUC__)
#include <cpuid.h>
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
// one level per iteration.
int compare_levels(const unsigned char* p1, std::size_t r1, const unsigned char* p2, std::size_t r2) noexcept {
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

}  // namespace

#if defined(__GNUC__)
[[gnu::cold]]
#endif
int compare_levels_from(const unsigned char* a, std::size_t len_a, const unsigned char* b, std::size_t len_b,
                        std::size_t at) noexcept {
    std::size_t start = at;
    while (start > 1 && a[start - 1] != '/') --start;
    return compare_levels(a + start, len_a - start, b + start, len_b - start);
}

#if defined(QUORVEL_HAS_SSE2_BUILD) && !(defined(__x86_64__) || defined(_M_X64))
bool cpu_has_sse2() noexcept {
#if defined(__GNUC__)
    // cpuid leaf 1, EDX bit 26. __get_cpuid checks first that the CPU has
    // cpuid at all. Asked once: the answer is kept (0 not asked yet, 1 no,
    // 2 yes); a constant-initialised atomic needs no start-up code.
    static constinit std::atomic<int> known{0};
    int answer = known.load(std::memory_order_relaxed);
    if (answer == 0) {
        unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
        answer = __get_cpuid(1, &eax, &ebx, &ecx, &edx) && (edx & bit_SSE2) != 0 ? 2 : 1;
        known.store(answer, std::memory_order_relaxed);
    }
    return answer == 2;
#else
    return false;
#endif
}
#endif

Collation dirtraverse_collation_for_cpu() noexcept {
    for (const CompareBuild& build : kCompareBuilds) {
        if (build.runs_here()) return build.collation;
    }
    return dirtraverse_collation_portable;  // (the last build: never reached)
}

}  // namespace quorvel
