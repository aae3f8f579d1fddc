// The portable build's scanning primitives against their contracts
// (byte_scan_contract.hpp), compiled as that build is.
#include "byte_scan_contract.hpp"

#include <cstdint>

namespace quorvel_test {

std::vector<std::string> byte_scan_failures_portable() {
    auto found = byte_scan_contract::failures<quorvel::scan::Words<std::uintptr_t>>("portable, register words");
    auto word4 = byte_scan_contract::failures<quorvel::scan::Word4>("portable, 4-byte words");
    found.insert(found.end(), word4.begin(), word4.end());
    return found;
}

}  // namespace quorvel_test
