// A value as a test message shows it: in quotes, bytes outside printable
// ASCII (NUL, '\n', 0x80 and above) as \xNN.
#pragma once

#include <string>
#include <string_view>

namespace quorvel_test {

inline std::string printable(std::string_view v) {
    static const char hex[] = "0123456789abcdef";
    std::string out = "\"";
    for (const char c : v) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u < 0x7f) {
            out += c;
        } else {
            out += "\\x";
            out += hex[u >> 4];
            out += hex[u & 15];
        }
    }
    return out + "\"";
}

}  // namespace quorvel_test
