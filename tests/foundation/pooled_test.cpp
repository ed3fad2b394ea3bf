/*
 * Checks that pooled objects never share memory and that huge blocks are aligned and usable to
 * their last byte. The pool test allocates, frees every second record and allocates again, so that
 * freed places can be used once more, then looks at contents and addresses. Each record is filled
 * with its own seed, which makes an overwrite by another record show.
 */
#include "foundation/huge_block.h"
#include "foundation/pooled.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define PLAIN_ALLOCATION 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The question stands in a nested directive because a preprocessor without __has_feature could not
// parse it as part of the condition above.
#define PLAIN_ALLOCATION 1
#endif
#endif

namespace rkn {
namespace {

// The words take 104 bytes, so records that start on 64-byte lines need padding between them.
struct record : pooled {
    explicit record(std::uint64_t seed) { std::fill(std::begin(words), std::end(words), seed); }
    bool intact(std::uint64_t seed) const {
        return std::all_of(std::begin(words), std::end(words), [&](std::uint64_t w) { return w == seed; });
    }
    std::uint64_t words[13]; // not a whole number of cache lines
};

std::uintptr_t address_of(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

// Enough records to outgrow the blocks that come from the ordinary heap and go on into huge blocks.
TEST(Pool, KeepsObjectsApartAcrossSmallAndHugeBlocks) {
    constexpr std::uint64_t count = 60000;
    std::vector<std::unique_ptr<record>> records;
    for (std::uint64_t i = 0; i < count; ++i) records.push_back(std::make_unique<record>(i));
    for (std::uint64_t i = 0; i < count; i += 2) records[i].reset();
    // Adding the count keeps new seeds apart from old ones: place 0 now holds 60000, while place 1
    // still holds 1.
    for (std::uint64_t i = 0; i < count; i += 2) records[i] = std::make_unique<record>(i + count);

    std::vector<std::uintptr_t> starts;
    for (std::uint64_t i = 0; i < count; ++i) {
        EXPECT_TRUE(records[i]->intact(i % 2 ? i : i + count)) << i;
        starts.push_back(address_of(records[i].get()));
    }
    std::sort(starts.begin(), starts.end());
    // In sorted order it is enough to compare neighbours: if they do not overlap, no two records
    // do.
    for (std::size_t i = 1; i < starts.size(); ++i) ASSERT_GE(starts[i] - starts[i - 1], sizeof(record));
#ifndef PLAIN_ALLOCATION // the sanitizer sees every object come from the ordinary allocator
    for (std::uintptr_t start : starts) ASSERT_EQ(start % 64, 0u);
#endif
}

TEST(HugeBlock, IsAlignedToItsSizeAndWholly) {
    char* first = take_huge_block();
    char* second = take_huge_block();
    EXPECT_EQ(address_of(first) % huge_block_size, 0u);
    EXPECT_EQ(address_of(second) % huge_block_size, 0u);
    std::fill(first, first + huge_block_size, 'a');
    std::fill(second, second + huge_block_size, 'b');
    // Counted after the second block was filled, so an overlap between the two would show as
    // missing letters.
    EXPECT_EQ(std::count(first, first + huge_block_size, 'a'), static_cast<std::ptrdiff_t>(huge_block_size));
}

} // namespace
} // namespace rkn
