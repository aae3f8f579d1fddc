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

#include <cstdint>
#include <iterator>

namespace quorvel {

#define QUORVEL_DECLARE_COMPARE_BUILD(name, cpu_check) \
    int dirtraverse_collation_##name(void*, int len_a, const void* a, int len_b, const void* b) noexcept;
QUORVEL_COMPARE_BUILDS(QUORVEL_DECLARE_COMPARE_BUILD)
#undef QUORVEL_DECLARE_COMPARE_BUILD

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
#if defined(__arm__) && defined(__linux__)
// Whether this 32-bit ARM CPU has NEON, as Linux reports it in AT_HWCAP
// (getauxval; neon_usable). AArch64 CPUs all have it.
bool cpu_has_neon() noexcept;
#endif

// The decision for NEON on 32-bit ARM Linux, from the word of hardware
// capabilities that the kernel hands every process (AT_HWCAP), apart from
// the call that reads it (cpu_has_neon), so that a table of cases tests
// it on every target: HWCAP_NEON, bit 12 (<asm/hwcap.h>). Debian's armhf
// baseline, ARMv7-A with VFPv3-D16, does not include NEON: a CPU without
// it (a Cortex-A9 without the media extension, a Tegra 2) has VFPv3 and
// no NEON, and NEON instructions would trap there.
inline constexpr unsigned long kHwcapNeon = 1ul << 12;
constexpr bool neon_usable(unsigned long hwcap) noexcept { return (hwcap & kHwcapNeon) != 0; }

// The decision for AVX2, from the words the CPU reports, apart from the
// instructions that read them (cpu_has_avx2), so that a table of cases
// tests every combination, those no emulator offers among them.
//
// Whether xgetbv may run: cpuid leaf 1's ECX has OSXSAVE (bit 27), set
// where the operating system has enabled it. Elsewhere it is an invalid
// instruction, which would kill the process that loads the module; XSAVE
// (bit 26) says only that the CPU has it.
constexpr bool xgetbv_runs(std::uint32_t leaf1_ecx) noexcept { return (leaf1_ecx & (1u << 27)) != 0; }

// Whether AVX2 code runs: leaf 1's ECX with OSXSAVE and AVX (bit 28, which a
// hypervisor may mask while leaving AVX2 set), leaf 7's EBX with AVX2 (bit
// 5), and XCR0 (read_xcr0(), asked only where xgetbv runs) with the SSE and
// the AVX state (bits 1 and 2), which the operating system then saves on a
// context switch: a CPU with AVX2 under a system that does not save the
// upper halves of the registers would lose them.
template <class ReadXcr0>
constexpr bool avx2_usable(std::uint32_t leaf1_ecx, std::uint32_t leaf7_ebx, ReadXcr0 read_xcr0) noexcept {
    constexpr std::uint32_t avx = 1u << 28, avx2 = 1u << 5;
    constexpr std::uint64_t sse_and_avx_state = 0x6;
    if (!xgetbv_runs(leaf1_ecx) || (leaf1_ecx & avx) == 0 || (leaf7_ebx & avx2) == 0) return false;
    return (read_xcr0() & sse_and_avx_state) == sse_and_avx_state;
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
static_assert(kCompareBuilds[std::size(kCompareBuilds) - 1].cpu_check == nullptr,
              "the last build of a target must run on every CPU of it");

// The xCompare for the CPU this runs on: the first build in kCompareBuilds
// that this CPU runs. The builds after the first that every CPU runs are
// never chosen, so a module does not hold them.
Collation dirtraverse_collation_for_cpu() noexcept;

}  // namespace quorvel
