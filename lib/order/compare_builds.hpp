// The registry of the DIRTRAVERSE compare's builds: the one list that the
// choice for this CPU (compare_builds.cpp), the tests, the fuzzers and the
// benchmarks go through. Each build is compare.hpp instantiated for one set
// of scanning primitives (byte_scan.hpp), which defines its xCompare,
// dirtraverse_collation_<name>. The builds are written once, in the table
// of cmake/CompareBuilds.cmake, which writes this target's list of them
// (compare_build_list.hpp) and their units; the last a target has runs on
// every CPU of it.
#pragma once

#include "dirtraverse.hpp"

#include "compare_build_list.hpp"

#include <cstddef>
#include <cstdint>

namespace quorvel {

#define QUORVEL_DECLARE_COMPARE_BUILD(name, cpu_check) \
    int dirtraverse_collation_##name(void*, int len_a, const void* a, int len_b, const void* b) noexcept;
QUORVEL_COMPARE_BUILDS(QUORVEL_DECLARE_COMPARE_BUILD)
#undef QUORVEL_DECLARE_COMPARE_BUILD

// The portable build, which every target has: the one a test build of the
// module registers whatever the CPU.
int dirtraverse_collation_portable(void*, int len_a, const void* a, int len_b, const void* b) noexcept;

// The CPU checks of the builds that not every CPU of the target runs,
// asked once each (compare_builds.cpp).
#if defined(__i386__)
// Whether this 32-bit x86 CPU has SSE2 (cpuid). Every x86-64 CPU has.
bool cpu_has_sse2() noexcept;
#endif
#if defined(__x86_64__)
// Whether this CPU runs the AVX2 build (cpuid, xgetbv; avx2_usable).
bool cpu_has_avx2() noexcept;
#endif

// Whether AVX2 code runs, from what the CPU reports: cpuid leaf 1's ECX
// (OSXSAVE, bit 27: the operating system has enabled xgetbv; AVX, bit 28,
// which a hypervisor may mask while leaving AVX2 set), leaf 7's EBX (AVX2,
// bit 5), and XCR0 as xgetbv reads it (0 where OSXSAVE is off),
// which must have the SSE and the AVX state (bits 1 and 2) saved by the
// operating system on a context switch. A CPU with AVX2 under a system
// that does not save the upper halves of the registers would lose them.
constexpr bool avx2_usable(std::uint32_t leaf1_ecx, std::uint32_t leaf7_ebx, std::uint64_t xcr0) noexcept {
    constexpr std::uint32_t osxsave_and_avx = (1u << 27) | (1u << 28), avx2 = 1u << 5;
    constexpr std::uint64_t sse_and_avx_state = 0x6;
    return (leaf1_ecx & osxsave_and_avx) == osxsave_and_avx && (leaf7_ebx & avx2) != 0 &&
           (xcr0 & sse_and_avx_state) == sse_and_avx_state;
}

// A build of the compare: its name, its xCompare, and the check of
// whether this CPU can run it (the others' instructions would trap): none
// for a build that every CPU of the target runs.
struct CompareBuild {
    const char* name;
    Collation collation;
    bool (*cpu_check)() noexcept;

    bool runs_here() const noexcept { return cpu_check == nullptr || cpu_check(); }
};

// This target's builds, fastest first (cmake/CompareBuilds.cmake).
inline constexpr CompareBuild kCompareBuilds[] = {
#define QUORVEL_COMPARE_BUILD_ENTRY(name, cpu_check) {#name, dirtraverse_collation_##name, cpu_check},
    QUORVEL_COMPARE_BUILDS(QUORVEL_COMPARE_BUILD_ENTRY)
#undef QUORVEL_COMPARE_BUILD_ENTRY
};
inline constexpr std::size_t kCompareBuildCount = sizeof kCompareBuilds / sizeof kCompareBuilds[0];
static_assert(kCompareBuilds[kCompareBuildCount - 1].cpu_check == nullptr,
              "the last build of a target must run on every CPU of it");

// The xCompare for the CPU this runs on: the first build in kCompareBuilds
// that this CPU runs. The builds after the first that every CPU runs are
// never chosen, so a module does not hold them.
Collation dirtraverse_collation_for_cpu() noexcept;

}  // namespace quorvel
