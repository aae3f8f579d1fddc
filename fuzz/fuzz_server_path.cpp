// libFuzzer target for the server path parser: never crashes, never reads
// past the text, and agrees with a simple model of the rules, overflow rule
// included (decimal strings compared against the 64-bit limits, no
// arithmetic that could wrap).
#include "fuzz_support.hpp"
#include "server_path/server_path.hpp"

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

namespace {

// a > b for decimal digit strings without leading zeros.
bool greater(const std::string& a, const std::string& b) {
    return a.size() != b.size() ? a.size() > b.size() : a > b;
}

std::optional<std::int64_t> model_namespace(const std::string& text) {
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos) return std::nullopt;
    std::string digits = text.substr(0, colon);
    const bool negative = !digits.empty() && digits[0] == '-';
    if (negative) digits.erase(0, 1);
    if (digits.empty()) return std::nullopt;
    for (char ch : digits) {
        if (ch < '0' || ch > '9') return std::nullopt;
    }
    digits.erase(0, digits.find_first_not_of('0'));
    if (digits.empty()) digits = "0";
    if (greater(digits, negative ? "9223372036854775808" : "18446744073709551615")) return std::nullopt;
    std::uint64_t value = 0;
    for (char ch : digits) value = value * 10 + static_cast<unsigned>(ch - '0');
    if (negative) value = 0 - value;
    return static_cast<std::int64_t>(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // NUL-terminated in a block of exactly size + 1 bytes, as SQLite hands
    // text over; a NUL inside ends the text.
    auto text = std::make_unique<char[]>(size + 1);
    std::memcpy(text.get(), data, size);
    text[size] = '\0';
    const std::string model_text(text.get());

    FUZZ_CHECK(quorvel::parse_namespace(text.get()) == model_namespace(model_text));

    const char* rel = quorvel::relative_path(text.get());
    const std::size_t colon = model_text.find(':');
    if (colon == std::string::npos) {
        FUZZ_CHECK(rel == nullptr);
    } else {
        FUZZ_CHECK(rel == text.get() + colon + 1);
    }
    return 0;
}
