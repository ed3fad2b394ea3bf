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

// What a walk along a ring reads of a half-edge: all of it but the marks.
place read_start(const d_node& constraint, const half_edge& edge) {
    return place_of(&constraint, reinterpret_cast<const char*>(&edge.marks) + sizeof(edge.marks));
}
place read_end(const d_node& constraint, const half_edge& edge) {
    return place_of(&constraint, reinterpret_cast<const char*>(&edge) + sizeof(half_edge) - 1);
}

TEST(Layout, WhatAWalkReadsOfEachHalfEdgeOfAConstraintLiesOnACacheLineOfItsOwn) {
    figure fig("points a b; distance a b 1");
    g_node& a = fig["a"];
    d_node& constraint = a.attached_edges().front().constraint();

    const place first = read_start(constraint, constraint.first_edge());
    const place second = read_start(constraint, constraint.second_edge());
    EXPECT_EQ(read_end(constraint, constraint.first_edge()).line, first.line);
    EXPECT_EQ(read_end(constraint, constraint.second_edge()).line, second.line);
    EXPECT_EQ(second.line, first.line + 1);
    // The flags that a walk tests before it crosses a constraint lie on the line before its half-edges.
    EXPECT_EQ(place_of(&constraint, &constraint.bundle).line, first.line - 1);
    EXPECT_EQ(place_of(&constraint, &constraint.retired).line, first.line - 1);
    // So do the fields that the freedom count and the chirality walks read of every constraint.
    EXPECT_EQ(place_of(&constraint, &constraint.freedoms_removed).line, first.line - 1);
    EXPECT_EQ(place_of(&constraint, &constraint.sign).line, first.line - 1);
    EXPECT_EQ(place_of(&constraint, &constraint.stored_sign).line, first.line - 1);
    // And the public statuses, which the reset before each solve and the publication read with the data.
    for (const d_status* status :
         {&constraint.public_status, &constraint.previous_public_status, &constraint.saved_public_status})
        EXPECT_EQ(place_of(&constraint, status).line, first.line - 1);
}

// Reading a host's dimension again in an edit reads the item and whether the engine holds the value; the
// recheck reads the value, its offset and the flags; the reset before an evaluation clears the configuration.
TEST(Layout, ADimensionIsReadAgainFromTheFirstLineOfItsData) {
    figure fig("points a b; distance a b 1");
    const dimension_data& data = *fig["a"].attached_edges().front().constraint().data();
    for (const void* field :
         {static_cast<const void*>(&data.host_item), static_cast<const void*>(&data.value_offset),
          static_cast<const void*>(&data.has_value), static_cast<const void*>(&data.retired),
          static_cast<const void*>(&data.configuration_code)})
        EXPECT_EQ(place_of(&data, field).line, 0u);
}

// What is known of the holder on the first line follows every change of the holder.
TEST(Layout, TheValueGoesToAHolderOnlyWhileThereIsOne) {
    figure fig("points a b");
    dimension_data data(d_type::distance, nullptr, nullptr);
    data.reset_flags();
    data.ensure_holder();
    data.set_value(2.5);
    data.refresh(false);
    EXPECT_EQ(data.current_value(), 2.5);
    data.drop_holder();
    data.set_value(7.0);
    data.refresh(false);
    EXPECT_EQ(data.holder(), nullptr);
    EXPECT_EQ(data.current_value(), 2.5);
    data.ensure_holder();
    data.set_value(-1.5);
    EXPECT_EQ(data.current_value(), -1.5);
}

// A flag code with every sign positive and every pair coinciding is the largest code there is.
TEST(Layout, TheLargestSignCodeIsKept) {
    figure fig("points a b; distance a b 1");
    dimension_data& data = *fig["a"].attached_edges().front().constraint().data();
    const sign_code largest{sign_code::flag_form | 63u};
    data.record_sign(largest);
    EXPECT_EQ(data.current_sign(), largest);
    EXPECT_EQ(data.initial_sign(), largest);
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

// The walks of an evaluate read of every node its statuses, flags, classes and rings, its dependants and its
// radius edges, and nothing further in: what few nodes have lies in their rare record.
TEST(Layout, WhatAnEvaluateReadsOfEveryNodeLiesOnItsFirstSixLines) {
    constexpr std::size_t lines_read = 6;
    figure fig("points a b; distance a b 1");
    const g_node& a = fig["a"];
    const auto last_line_of = [&](const auto& field) {
        return place_of(&a, reinterpret_cast<const char*>(&field) + sizeof(field) - 1).line;
    };
    EXPECT_LT(last_line_of(a.dependants), lines_read);
    EXPECT_LT(last_line_of(a.radius_edges), lines_read);
}

// The reset before an evaluation writes the solving state of every node, and the walk that splits the pool
// reads its dependants: each on one line of the node.
TEST(Layout, TheResetAndTheWalkOfDependantsEachReadOneLineOfANode) {
    figure fig("points a b; distance a b 1");
    const g_node& a = fig["a"];
    const auto last_byte = [](const auto& field) {
        return reinterpret_cast<const char*>(&field) + sizeof(field) - 1;
    };
    const std::size_t solving_state = place_of(&a, &a.flags).line;
    for (const void* field :
         {static_cast<const void*>(&a.code), static_cast<const void*>(&a.serial),
          static_cast<const void*>(&a.resolving_node), static_cast<const void*>(&a.member),
          static_cast<const void*>(last_byte(a.priority))})
        EXPECT_EQ(place_of(&a, field).line, solving_state);
    const std::size_t dependants = place_of(&a, &a.dependants.set).line;
    EXPECT_EQ(place_of(&a, last_byte(a.dependants.constraints)).line, dependants);
    EXPECT_EQ(place_of(&a, &a.dependants.attached).line, dependants);
}

} // namespace
} // namespace rkn::test
