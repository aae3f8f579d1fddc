// The DIRTRAVERSE order: absolute '/'-separated paths in directory-traversal
// order. This header is the one place that states the order's rules; the
// collation registered by the extension calls dirtraverse_compare() and
// nothing else.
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

// Returns -1, 0 or 1 as the value (a, len_a) sorts before, equal to or after
// (b, len_b). Reads no byte outside the two values; a pointer may be null when
// its length is 0. Allocates nothing, keeps no state, safe on any thread.
int dirtraverse_compare(const unsigned char* a, std::size_t len_a,
                        const unsigned char* b, std::size_t len_b) noexcept;

// The same compare from each set of scanning primitives (byte_scan.hpp), for
// tests and benchmarks on one machine; dirtraverse_compare() is the SSE2 one
// where the compiler targets SSE2 (every x86-64), else the portable one.
int dirtraverse_compare_portable(const unsigned char* a, std::size_t len_a,
                                 const unsigned char* b, std::size_t len_b) noexcept;
#if defined(__SSE2__)
int dirtraverse_compare_sse2(const unsigned char* a, std::size_t len_a,
                             const unsigned char* b, std::size_t len_b) noexcept;
#endif

}  // namespace quorvel
