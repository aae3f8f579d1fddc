// The registry of the DIRTRAVERSE compare's builds: the one list that the
// choice for this CPU (compare_builds.cpp), the tests, the fuzzers and the
// benchmarks go through. Each build is compare.hpp instantiated for one set
// of scanning primitives (byte_scan.hpp) in compare_<name>.cpp, which
// defines its xCompare, dirtraverse_collation_<name>. CMake decides which
// builds a target has (cmake/CompareBuilds.cmake) and defines
// QUORVEL_HAS_<NAME>_BUILD for each; the portable build every target has.
#pragma once

#include "dirtraverse.hpp"

#include <cstdint>

namespace quorvel {

int dirtraverse_collation_portable(void*, int len_a, const void* a, int len_b, const void* b) noexcept;
#if defined(QUORVEL_HAS_SSE2_BUILD)
int dirtraverse_collation_sse2(void*, int len_a, const void* a, int len_b, const void* b) noexcept;
#if !(defined(__x86_64__) || defined(_M_X64))
// Whether this 32-bit x86 CPU has SSE2: asked once, with cpuid
// (compare_builds.cpp). Every x86-64 CPU has.
bool cpu_has_sse2() noexcept;
#endif
#endif
#if defined(QUORVEL_HAS_AVX2_BUILD)
int dirtraverse_collation_avx2(void*, int len_a, const void* a, int len_b, const void* b) noexcept;
// Whether this CPU runs the AVX2 build: asked once (compare_builds.cpp).
bool cpu_has_avx2() noexcept;
#endif
#if defined(QUORVEL_HAS_NEON_BUILD)
int dirtraverse_collation_neon(void*, int len_a, const void* a, int len_b, const void* b) noexcept;
#endif
#if defined(QUORVEL_HAS_SIMD128_BUILD)
int dirtraverse_collation_simd128(void*, int len_a, const void* a, int len_b, const void* b) noexcept;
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
// for a build that every CPU of the target runs, so that the choice for
// the CPU is made when compiling and the module holds that build alone.
struct CompareBuild {
    const char* name;
    Collation collation;
    bool (*cpu_check)() noexcept;

    bool runs_here() const noexcept { return cpu_check == nullptr || cpu_check(); }
};

// The fastest first; the last is the portable build, which every CPU runs.
// NEON is part of every arm64 CPU, SSE2 of every x86-64 one, AVX2 of
// those since 2013 (asked at run time); the
// WebAssembly loader loads the SIMD128 module only into an engine that
// validates it.
inline constexpr CompareBuild kCompareBuilds[] = {
#if defined(QUORVEL_HAS_NEON_BUILD)
    {"neon", dirtraverse_collation_neon, nullptr},
#endif
#if defined(QUORVEL_HAS_SIMD128_BUILD)
    {"simd128", dirtraverse_collation_simd128, nullptr},
#endif
#if defined(QUORVEL_HAS_AVX2_BUILD)
    {"avx2", dirtraverse_collation_avx2, cpu_has_avx2},
#endif
#if defined(QUORVEL_HAS_SSE2_BUILD) && (defined(__x86_64__) || defined(_M_X64))
    {"sse2", dirtraverse_collation_sse2, nullptr},
#elif defined(QUORVEL_HAS_SSE2_BUILD)
    {"sse2", dirtraverse_collation_sse2, cpu_has_sse2},
#endif
    {"portable", dirtraverse_collation_portable, nullptr},
};

}  // namespace quorvel
