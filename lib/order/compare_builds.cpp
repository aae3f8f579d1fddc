// The choice of compare build for this CPU, and every question the module
// asks the CPU to make it (compare_builds.hpp lists the builds).
#include "compare_builds.hpp"

#include <atomic>

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif
#if defined(__arm__) && defined(__linux__)
#include <asm/hwcap.h>
#include <sys/auxv.h>
#endif

namespace quorvel {

#if defined(__i386__)
bool cpu_has_sse2() noexcept {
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
}
#endif

#if defined(__x86_64__)
namespace {

// XCR0, the state components the operating system saves (xgetbv with ECX
// 0), for a CPU whose cpuid reports OSXSAVE. Inline assembly rather than
// _xgetbv, which needs the whole file compiled with XSAVE.
std::uint64_t read_xcr0() noexcept {
    std::uint32_t low = 0, high = 0;
    __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    return (static_cast<std::uint64_t>(high) << 32) | low;
}

}  // namespace

bool cpu_has_avx2() noexcept {
    // Asked once, kept as for SSE2 (0 not asked yet, 1 no, 2 yes).
    static constinit std::atomic<int> known{0};
    int answer = known.load(std::memory_order_relaxed);
    if (answer == 0) {
        unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
        bool usable = false;
        if (__get_cpuid(1, &eax, &ebx, &ecx, &edx)) {
            const std::uint32_t leaf1_ecx = ecx;
            // __get_cpuid_count fails where the CPU has no leaf 7.
            if (__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx)) usable = avx2_usable(leaf1_ecx, ebx, read_xcr0);
        }
        answer = usable ? 2 : 1;
        known.store(answer, std::memory_order_relaxed);
    }
    return answer == 2;
}
#endif

#if defined(__arm__) && defined(__linux__)
static_assert(kHwcapNeon == HWCAP_NEON, "the kernel's NEON bit of AT_HWCAP");

bool cpu_has_neon() noexcept {
    // getauxval reads the auxiliary vector that the kernel put on the
    // process's stack, which the C library kept at start-up: a load, no
    // system call, and the one function of the C library the module calls
    // beside memchr and strchr. Nothing is kept: it is asked only when the
    // entry point registers the collation.
    return neon_usable(getauxval(AT_HWCAP));
}
#endif

Collation dirtraverse_collation_for_cpu() noexcept {
    for (const CompareBuild& build : kCompareBuilds) {
        if (build.runs_here()) return build.collation;
    }
    __builtin_unreachable();  // the last build runs on every CPU (compare_builds.hpp)
}

}  // namespace quorvel
