// The registry of the DIRTRAVERSE compare's builds: the one list that the
// choice for this CPU (compare_builds.cpp), the tests, the fuzzers and the
// benchmarks go through. Each build is compare.hpp instantiated for one set
// of scanning primitives (byte_scan.hpp) in compare_<name>.cpp, which
// defines its xCompare, dirtraverse_collation_<name>. CMake decides which
// builds a target has (cmake/CompareBuilds.cmake) and defines
// QUORVEL_HAS_<NAME>_BUILD for each; the portable build every target has.
#pragma once

#include "dirtraverse.hpp"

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
#if defined(QUORVEL_HAS_NEON_BUILD)
int dirtraverse_collation_neon(void*, int len_a, const void* a, int len_b, const void* b) noexcept;
#endif
#if defined(QUORVEL_HAS_SIMD128_BUILD)
int dirtraverse_collation_simd128(void*, int len_a, const void* a, int len_b, const void* b) noexcept;
#endif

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
// NEON is part of every arm64 CPU, SSE2 of every x86-64 one; the
// WebAssembly loader loads the SIMD128 module only into an engine that
// validates it.
inline constexpr CompareBuild kCompareBuilds[] = {
#if defined(QUORVEL_HAS_NEON_BUILD)
    {"neon", dirtraverse_collation_neon, nullptr},
#endif
#if defined(QUORVEL_HAS_SIMD128_BUILD)
    {"simd128", dirtraverse_collation_simd128, nullptr},
#endif
#if defined(QUORVEL_HAS_SSE2_BUILD) && (defined(__x86_64__) || defined(_M_X64))
    {"sse2", dirtraverse_collation_sse2, nullptr},
#elif defined(QUORVEL_HAS_SSE2_BUILD)
    {"sse2", dirtraverse_collation_sse2, cpu_has_sse2},
#endif
    {"portable", dirtraverse_collation_portable, nullptr},
};

}  // namespace quorvel
