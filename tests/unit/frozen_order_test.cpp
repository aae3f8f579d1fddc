// The order is frozen: today's compare must put the committed list of values
// (tests/fixtures/frozen_order.txt) in exactly its committed order. Users'
// indexes are stored in this order; a change here is a breaking change that
// needs REINDEX, never a fixture to regenerate.
#include "exact_buffer.hpp"
#include "frozen_order.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

using quorvel_test::compare_exact;

TEST(FrozenOrder, TodaysCompareSortsTheListIntoItsCommittedOrder) {
    const auto frozen = quorvel_test::read_frozen_order();
    ASSERT_GT(frozen.size(), 2000u) << "cannot read " << quorvel_test::frozen_fixture("frozen_order.txt");
    for (std::size_t i = 1; i < frozen.size(); ++i) {
        ASSERT_EQ(compare_exact(frozen[i - 1], frozen[i]), -1) << "positions " << i - 1 << " and " << i;
    }
    auto shuffled = frozen;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(5));
    std::sort(shuffled.begin(), shuffled.end(),
              [](const std::string& a, const std::string& b) { return compare_exact(a, b) < 0; });
    EXPECT_TRUE(shuffled == frozen);
}

}  // namespace
