// The DIRTRAVERSE order: absolute '/'-separated paths in directory-traversal
// order. This header is the one place that states the order's rules; the
// collation registered by the extension is one build of this compare (see
// the end of this file) and calls nothing else.
//
// A value is a byte string (pointer and length, not NUL-terminated). It is
// read as a path like this:
//
//   * The first byte (normally the root '/') is skipped without being looked
//     at: "xa" and "/a" are equal.
//   * The remaining bytes are cut at every '/' into components. The last one
//     is the final component, the others are directory components. Components
//     may be empty: "/" has one empty final component, a trailing '/' adds an
//     empty final component, and "//" encloses an empty directory component.
//
// Two values are compared level by level, from the root down:
//
//   1. If both are at their final component, the result is the name order of
//      the two final components.
//   2. If only one is at its final component, that one sorts first, whatever
//      the names: a directory's entries come before the contents of its
//      subdirectories ("/zzz" < "/a/b", "/a/" > "/b").
//   3. Otherwise both are at a directory component: if the names differ the
//      name order decides, else the comparison moves one level down.
//
// Name order: unsigned bytes, compared from the start; a name sorts before
// every longer name that begins with it. A NUL byte held by both names at the
// same position ends the byte scan as if the names were equal so far (as
// strncmp does), and the lengths then decide. Byte order makes the order
// case-sensitive ("/B" < "/a") and puts UTF-8 multi-byte characters after all
// ASCII.
//
// A value of length 0 has no first byte to skip: it sorts before every other
// value and equals another value of length 0.
//
// The order is stored in every index built with the collation. Changing any
// of the above changes which index entries are found: it is a breaking change
// that needs REINDEX of every such index.
#pragma once

#include <cstddef>

namespace quorvel {

// Builds of the compare this target has, besides the portable one: SSE2 on
// x86 (chosen at run time on 32-bit x86, always on x86-64), NEON on arm64.
#if defined(__x86_64__) || defined(__i386__) || defined(_M_X64) || defined(_M_IX86)
#define QUORVEL_HAS_SSE2_BUILD 1
#endif
#if defined(__aarch64__) || defined(_M_ARM64)
#define QUORVEL_HAS_NEON_BUILD 1
#endif
// WebAssembly: the SIMD128 build in the module compiled with SIMD128 (an
// engine validates a module whole, so the loader picks the module).
#if defined(__wasm_simd128__)
#define QUORVEL_HAS_SIMD128_BUILD 1
#endif

// Returns -1, 0 or 1 as the value (a, len_a) sorts before, equal to or after
// (b, len_b). Reads no byte outside the two values; a pointer may be null when
// its length is 0. Allocates nothing, keeps no state, safe on any thread.
// This is the build that this CPU runs (see dirtraverse_collation_for_cpu).
int dirtraverse_compare(const unsigned char* a, std::size_t len_a,
                        const unsigned char* b, std::size_t len_b) noexcept;

// A collation's xCompare: (user data, len_a, a, len_b, b) -> -1, 0 or 1, the
// same order with SQLite's int lengths (a negative one counts as 0).
using Collation = int (*)(void*, int, const void*, int, const void*) noexcept;

// The xCompare for the CPU this runs on: the NEON build on arm64, the
// SIMD128 build in the WebAssembly module built with it, the SSE2
// build on x86-64 and on a 32-bit x86 CPU that has SSE2 (asked of the CPU
// once, with cpuid), else the portable one.
Collation dirtraverse_collation_for_cpu() noexcept;

// Each build, for tests and benchmarks on one machine (only the ones this
// target has; the SSE2 one needs an SSE2 CPU on 32-bit x86).
int dirtraverse_compare_portable(const unsigned char* a, std::size_t len_a,
                                 const unsigned char* b, std::size_t len_b) noexcept;
int dirtraverse_collation_portable(void*, int len_a, const void* a, int len_b, const void* b) noexcept;
#if defined(QUORVEL_HAS_SSE2_BUILD)
int dirtraverse_compare_sse2(const unsigned char* a, std::size_t len_a,
                             const unsigned char* b, std::size_t len_b) noexcept;
int dirtraverse_collation_sse2(void*, int len_a, const void* a, int len_b, const void* b) noexcept;
bool cpu_has_sse2() noexcept;
#endif
#if defined(QUORVEL_HAS_NEON_BUILD)
int dirtraverse_compare_neon(const unsigned char* a, std::size_t len_a,
                             const unsigned char* b, std::size_t len_b) noexcept;
int dirtraverse_collation_neon(void*, int len_a, const void* a, int len_b, const void* b) noexcept;
#endif
#if defined(QUORVEL_HAS_SIMD128_BUILD)
int dirtraverse_compare_simd128(const unsigned char* a, std::size_t len_a,
                                const unsigned char* b, std::size_t len_b) noexcept;
int dirtraverse_collation_simd128(void*, int len_a, const void* a, int len_b, const void* b) noexcept;
#endif

}  // namespace quorvel
