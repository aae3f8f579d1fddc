// The server path parser on NUL-terminated text, as SQLite hands it over.
#include "server_path/server_path.hpp"
#include "server_path_cases.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

TEST(ServerPath, ParsesTheTableOfCases) {
    for (const auto& c : quorvel_test::kServerPathCases) {
        const std::string text(c.text);  // NUL-terminated; a NUL inside ends it
        SCOPED_TRACE("text: " + std::string(text.c_str()));
        EXPECT_EQ(quorvel::parse_namespace(text.c_str()), c.ns);
        const char* rel = quorvel::relative_path(text.c_str());
        if (c.rel) {
            ASSERT_NE(rel, nullptr);
            EXPECT_EQ(std::string(rel), std::string(*c.rel));
        } else {
            EXPECT_EQ(rel, nullptr);
        }
    }
}

TEST(ServerPath, NamespaceParsingStopsAtTheColon) {
    // The bytes after the first colon are never looked at: a buffer that ends
    // right after the colon (no NUL) parses without a read past it.
    const char text[] = {'4', '2', ':'};
    const auto copy = std::make_unique<char[]>(sizeof text);
    std::memcpy(copy.get(), text, sizeof text);
    EXPECT_EQ(quorvel::parse_namespace(copy.get()), 42);
}

}  // namespace
