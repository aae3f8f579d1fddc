// The DIRTRAVERSE order read literally, as the reference that the product's
// compare must agree with for every pair of values. Deliberately simple and
// independent of the product code: it splits both values into components
// (allocating freely) and walks the levels as the rules say.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel_test {

struct Component {
    std::string_view name;
    bool final;
};

// The path view of a value of length >= 1: the first byte skipped, the rest
// cut at every '/'.
inline std::vector<Component> split_path(std::string_view value) {
    std::vector<Component> components;
    std::string_view rest = value.substr(1);
    for (;;) {
        const std::size_t slash = rest.find('/');
        if (slash == std::string_view::npos) {
            components.push_back({rest, true});
            return components;
        }
        components.push_back({rest.substr(0, slash), false});
        rest = rest.substr(slash + 1);
    }
}

// Name order: unsigned bytes as strncmp scans them (a shared NUL stops the
// scan), then the shorter name first.
inline int model_name_order(std::string_view a, std::string_view b) {
    const std::size_t common = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < common; ++i) {
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        if (x != y) return x < y ? -1 : 1;
        if (x == 0) break;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

inline int model_compare(std::string_view a, std::string_view b) {
    if (a.empty() || b.empty()) {
        if (a.empty() && b.empty()) return 0;
        return a.empty() ? -1 : 1;
    }
    const std::vector<Component> x = split_path(a);
    const std::vector<Component> y = split_path(b);
    for (std::size_t level = 0;; ++level) {
        const Component& cx = x[level];
        const Component& cy = y[level];
        if (cx.final && cy.final) return model_name_order(cx.name, cy.name);
        if (cx.final) return -1;  // a directory's entries first
        if (cy.final) return 1;
        const int names = model_name_order(cx.name, cy.name);
        if (names != 0) return names;
    }
}

// The values in the model's order (values equal under it keep their order).
inline std::vector<std::string> model_sorted(std::vector<std::string> values) {
    std::stable_sort(values.begin(), values.end(),
                     [](const std::string& a, const std::string& b) { return model_compare(a, b) < 0; });
    return values;
}

}  // namespace quorvel_test
