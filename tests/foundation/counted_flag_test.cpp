#include "foundation/counted_flag.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

namespace rkn {
namespace {

int flags_set = 0;
using flag = counted_flag<flags_set>;

// The count stands for the fields that are set however they came to be: assigned, copied, exchanged,
// moved about in a container, or gone.
TEST(CountedFlag, CountsTheSetFieldsThroughCopiesExchangesAndDestruction) {
    ASSERT_EQ(flags_set, 0);
    {
        std::vector<flag> fields(3);
        fields[0] = true;
        fields[0] = true;
        EXPECT_EQ(flags_set, 1);
        fields[1] = fields[0];
        EXPECT_EQ(flags_set, 2);
        EXPECT_FALSE(std::exchange(fields[2], true));
        EXPECT_TRUE(std::exchange(fields[2], false));
        EXPECT_EQ(flags_set, 2);
        fields.resize(64); // moves the set fields to new storage
        EXPECT_EQ(flags_set, 2);
        std::optional<flag> copy(fields[1]);
        EXPECT_EQ(flags_set, 3);
        copy.reset();
        fields[0] = false;
        EXPECT_EQ(flags_set, 1);
    }
    EXPECT_EQ(flags_set, 0);
}

} // namespace
} // namespace rkn
