// The DIRTRAVERSE order: absolute '/'-separated paths in directory-traversal
// order. This header is the one place that states the order's rules; the
// collation registered by the extension is one build of the compare that
// decides by them (compare_builds.hpp lists the builds) and calls nothing
// else.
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

// A collation's xCompare: (user data, len_a, a, len_b, b) -> -1, 0 or 1 as
// the value (a, len_a) sorts before, equal to or after (b, len_b), with
// SQLite's int lengths (a negative one counts as 0). Reads no byte outside
// the two values; a pointer may be null when its length is 0. Allocates
// nothing, keeps no state, safe on any thread.
using Collation = int (*)(void*, int, const void*, int, const void*) noexcept;

}  // namespace quorvel
