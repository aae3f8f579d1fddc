// The neon build's scanning primitives against their contracts
// (byte_scan_contract.hpp), compiled as that build is.
#include "byte_scan_contract.hpp"

#include <cstdint>

namespace quorvel_test {

std::vector<std::string> byte_scan_failures_neon() {
    auto found = byte_scan_contract::failures<quorvel::scan::NeonBlock>("neon");
    return found;
}

}  // namespace quorvel_test
