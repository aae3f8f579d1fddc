// Reads the frozen DIRTRAVERSE order (tests/fixtures/frozen_order.txt): one
// value per line as 'x' and hex; lines starting with '#' are comments.
#pragma once

#include <fstream>
#include <string>
#include <vector>

namespace quorvel_test {

inline std::string frozen_fixture(const char* name) { return std::string(QUORVEL_FIXTURES_DIR) + "/" + name; }

inline std::vector<std::string> read_frozen_order() {
    std::ifstream in(frozen_fixture("frozen_order.txt"), std::ios::binary);
    std::vector<std::string> values;
    std::string line;
    auto nibble = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        std::string value;
        for (std::size_t i = 1; i + 1 < line.size(); i += 2) {
            value += static_cast<char>(nibble(line[i]) * 16 + nibble(line[i + 1]));
        }
        values.push_back(value);
    }
    return values;
}

}  // namespace quorvel_test
