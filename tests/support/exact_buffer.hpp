// A copy of a value in a heap block of exactly its size, so that AddressSanitizer
// reports any read past either end of it; a build of the compare called on
// two such copies; and the builds the tests run on this CPU.
#pragma once

#include "order/compare_builds.hpp"
#include "order/dirtraverse.hpp"

#include <cstring>
#include <memory>
#include <ostream>
#include <string_view>
#include <vector>

namespace quorvel_test {

class ExactBuffer {
public:
    explicit ExactBuffer(std::string_view value)
        : size_(value.size()),
          bytes_(value.empty() ? nullptr : new unsigned char[value.size()]) {
        if (!value.empty()) std::memcpy(bytes_.get(), value.data(), value.size());
    }
    const unsigned char* data() const { return bytes_.get(); }  // null when empty
    std::size_t size() const { return size_; }

private:
    std::size_t size_;
    std::unique_ptr<unsigned char[]> bytes_;
};

// A collation (the one for this CPU unless named) called on two values,
// each in an exactly sized block, as SQLite calls it.
inline int compare_exact(std::string_view a, std::string_view b,
                         quorvel::Collation collation = quorvel::dirtraverse_collation_for_cpu()) {
    const ExactBuffer x(a), y(b);
    return collation(nullptr, static_cast<int>(x.size()), x.data(), static_cast<int>(y.size()), y.data());
}

// A build of the compare under test, by name.
struct TestedBuild {
    const char* name;
    quorvel::Collation collation;
};

inline void PrintTo(const TestedBuild& build, std::ostream* out) { *out << build.name; }

// The one the product registers on this CPU ("for_cpu"), then every build
// of compare_builds.hpp that this CPU runs.
inline std::vector<TestedBuild> builds_to_test() {
    std::vector<TestedBuild> builds = {{"for_cpu", quorvel::dirtraverse_collation_for_cpu()}};
    for (const quorvel::CompareBuild& build : quorvel::kCompareBuilds) {
        if (build.runs_here()) builds.push_back({build.name, build.collation});
    }
    return builds;
}

}  // namespace quorvel_test
