// A walk along a ring of edges reads a few fields of each constraint that it crosses; this holds where they
// lie, so that a field added in the wrong place does not quietly spread the walk over more cache lines.

#include "foundation/prefetch.h"
#include "graph/constraints/d_node.h"
#include "support/figure.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace rkn::test {
namespace {

// Where a field lies from the start of its object, in cache lines and bytes into the line.
struct place {
    std::size_t line;
    std::size_t offset;
};

place place_of(const void* object, const void* field) {
    const auto bytes =
        static_cast<std::size_t>(static_cast<const char*>(field) - static_cast<const char*>(object));
    return {bytes / cache_line, bytes % cache_line};
}

TEST(Layout, EachHalfEdgeOfAConstraintHasACacheLineOfItsOwn) {
    figure fig("points a b; distance a b 1");
    g_node& a = fig["a"];
    d_node& constraint = a.attached_edges().front().constraint();
    static_assert(sizeof(half_edge) == cache_line);

    const place first = place_of(&constraint, &constraint.first_edge());
    const place second = place_of(&constraint, &constraint.second_edge());
    EXPECT_EQ(first.offset, 0u);
    EXPECT_EQ(second.offset, 0u);
    EXPECT_EQ(second.line, first.line + 1);
    // The flags that a walk tests before it crosses a constraint lie on the line before its half-edges.
    EXPECT_EQ(place_of(&constraint, &constraint.bundle).line, first.line - 1);
    EXPECT_EQ(place_of(&constraint, &constraint.retired).line, first.line - 1);
    // So do the fields that the freedom count and the chirality walks read of every constraint.
    EXPECT_EQ(place_of(&constraint, &constraint.freedoms_removed).line, first.line - 1);
    EXPECT_EQ(place_of(&constraint, &constraint.sign).line, first.line - 1);
    EXPECT_EQ(place_of(&constraint, &constraint.stored_sign).line, first.line - 1);
}

TEST(Layout, EachRingOfANodeLiesOnOneCacheLine) {
    figure fig("points a b; distance a b 1");
    const g_node& a = fig["a"];
    for (const edge_ring* ring : {&a.incident, &a.radius_edges, &a.terms}) {
        const place first = place_of(&a, ring);
        const place last = place_of(&a, reinterpret_cast<const char*>(ring) + sizeof(edge_ring) - 1);
        EXPECT_EQ(first.line, last.line);
    }
    // A walk that crosses to a far node reads its incident ring and its fixity together.
    EXPECT_EQ(place_of(&a, &a.incident).line, place_of(&a, &a.fixity).line);
}

} // namespace
} // namespace rkn::test
