// Parsing of server paths: a decimal namespace number, a colon and a path,
// such as "123:/a/b". Pure functions over NUL-terminated text (the form in
// which SQLite hands text to a function: a NUL byte ends the text), used by
// the SQL functions server_path_ns() and server_path_rel().
//
// The namespace number is an optional '-' and one or more ASCII digits,
// directly followed by the first ':'. Nothing else is accepted: no blanks,
// no '+'. Its value must fit 64 bits:
//
//   * digits worth 2^64 or more give no number;
//   * digits worth 2^63 .. 2^64-1 (no sign) read as the two's-complement
//     signed value, so "18446744073709551615:" is -1 and
//     "9223372036854775808:" is the most negative 64-bit integer;
//   * after a '-', digits worth more than 2^63 give no number, and exactly
//     2^63 gives the most negative 64-bit integer;
//   * leading zeros do not count towards the size.
#pragma once

#include <cstdint>
#include <optional>

namespace quorvel {

// The namespace number of a server path, or nullopt when the text up to its
// first ':' is not a number of the form above (or there is no ':'). Never
// reads past the first ':' or the terminating NUL.
std::optional<std::int64_t> parse_namespace(const char* text) noexcept;

// The text after the first ':' (possibly empty), or null when there is no
// ':' before the terminating NUL. What stands before the colon is not checked.
const char* relative_path(const char* text) noexcept;

}  // namespace quorvel
