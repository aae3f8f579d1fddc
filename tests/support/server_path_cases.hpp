// The server path rules as a table of texts and the results of both
// functions, shared by the unit tests of the parser and the SQL tests of the
// functions on a real connection.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace quorvel_test {

struct ServerPathCase {
    std::string_view text;  // may hold a NUL byte: the functions see text up to it
    std::optional<std::int64_t> ns;
    std::optional<std::string_view> rel;
};

constexpr std::int64_t kMin64 = INT64_MIN;

inline constexpr ServerPathCase kServerPathCases[] = {
    {"123:/a/b", 123, "/a/b"},
    {"-5:/a", -5, "/a"},
    {"007:x", 7, "x"},
    {"0:", 0, ""},
    {"-0:/a", 0, "/a"},
    {":/a", std::nullopt, "/a"},
    {"-:/a", std::nullopt, "/a"},
    {"12", std::nullopt, std::nullopt},
    {"-12", std::nullopt, std::nullopt},
    {"1a:/a", std::nullopt, "/a"},
    {"+1:/a", std::nullopt, "/a"},
    {" 1:/a", std::nullopt, "/a"},
    {"1 :/a", std::nullopt, "/a"},
    {"--1:", std::nullopt, ""},
    {"abc:/x", std::nullopt, "/x"},
    {"1:a:b", 1, "a:b"},
    {"", std::nullopt, std::nullopt},
    {"-", std::nullopt, std::nullopt},
    {":", std::nullopt, ""},
    {"\xd9\xa3:/a", std::nullopt, "/a"},                      // a non-ASCII digit
    {"42:/caf\xc3\xa9/\xe6\x97\xa5", 42, "/caf\xc3\xa9/\xe6\x97\xa5"},
    {"9223372036854775807:/max", INT64_MAX, "/max"},
    {"9223372036854775808:/a", kMin64, "/a"},                  // 2^63 reads as two's complement
    {"18446744073709551615:/a", -1, "/a"},                     // 2^64 - 1
    {"18446744073709551616:/a", std::nullopt, "/a"},           // 2^64: too large
    {"99999999999999999999:/a", std::nullopt, "/a"},
    {"184467440737095516150:/a", std::nullopt, "/a"},
    {"-9223372036854775807:/a", -INT64_MAX, "/a"},
    {"-9223372036854775808:/a", kMin64, "/a"},                 // -2^63
    {"-9223372036854775809:/a", std::nullopt, "/a"},           // below -2^63
    {"-18446744073709551615:/a", std::nullopt, "/a"},
    {"000000000000000000000000001:", 1, ""},                   // leading zeros do not count
    {"-00000000000000000000009223372036854775808:", kMin64, ""},
    {"00000000000000000000018446744073709551616:", std::nullopt, ""},
    {std::string_view("1:/a\0b", 6), 1, "/a"},                 // a NUL ends the text
    {std::string_view("1\0:/a", 5), std::nullopt, std::nullopt},
    {std::string_view("\0" "1:/a", 5), std::nullopt, std::nullopt},
};

}  // namespace quorvel_test
