// Server path parsing (rules in server_path.hpp). Pure: no SQLite, no state.
#include "server_path.hpp"

#include <cstring>

namespace quorvel {

std::optional<std::int64_t> parse_namespace(const char* text) noexcept {
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    const bool negative = *p == '-';
    if (negative) ++p;

    // At least one digit, then only digits up to the colon. A ':' or NUL in
    // place of a digit fails the digit test, so "-:" and "" end here too.
    std::uint64_t value = 0;
    do {
        const unsigned digit = static_cast<unsigned>(*p) - unsigned{'0'};
        if (digit > 9) return std::nullopt;
        if (value > (UINT64_MAX - digit) / 10) return std::nullopt;  // >= 2^64
        value = value * 10 + digit;
        ++p;
    } while (*p != ':');

    constexpr std::uint64_t magnitude_of_min = std::uint64_t{1} << 63;
    if (negative) {
        if (value > magnitude_of_min) return std::nullopt;
        value = 0 - value;
    }
    // Values of 2^63 and more read as two's complement (well defined in C++20).
    return static_cast<std::int64_t>(value);
}

const char* relative_path(const char* text) noexcept {
    const char* colon = std::strchr(text, ':');
    return colon == nullptr ? nullptr : colon + 1;
}

}  // namespace quorvel
