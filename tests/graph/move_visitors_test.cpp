// The walk that moves a solved piece as one body, and what it leaves where it is.

#include "foundation/traversal_mark.h"
#include "geometry/internal_geometry.h"
#include "geometry/position_mode.h"
#include "graph/walks/move_visitors.h"
#include "partition/partition.h"
#include "support/host.h"

#include <gtest/gtest.h>

#include <cmath>

namespace rkn::test {
namespace {

// b is what a failure has put back and reported not changed, a what is still to be placed beside it. While
// a pass places what it has solved, b keeps its place; outside a pass, and in a trial that looks for what
// follows from a change, it moves with a.
TEST(MoveWalks, WhatAFailurePutBackStaysOnlyWhileAPassPlacesTheSolvedNodes) {
    struct walk_case {
        const char* name;
        bool in_a_pass;
        position_mode mode;
        bool b_moves;
    };
    const walk_case cases[] = {
        {"outside a pass", false, position_mode::solved, true},
        {"in a pass", true, position_mode::solved, false},
        {"in a trial pass", true, position_mode::trial, true},
    };
    for (const walk_case& c : cases) {
        host h(R"(
            point a 0 0
            point b 1 0
            distance ab a b 1
            evaluate
        )");
        g_node& a = *h.g("a");
        g_node& b = *h.g("b");
        partition& part = *a.owner_partition();
        a.set_status(node_status::unresolved);
        b.set_status(node_status::not_changed);

        const position_mode_scope mode(c.mode);
        const vec2 a_was = a.geometry().generic_point(), b_was = b.geometry().generic_point();
        traversal_mark solved;
        part.solved_mark = c.in_a_pass ? &solved : nullptr;
        const vec2 shift{0, 2};
        keyed_walk_visitor walk(transform::translation_by(shift), false, nullptr, false, mode_result::full);
        visit_component(a, walk);
        part.solved_mark = nullptr;

        const vec2 a_now = a.geometry().generic_point(), b_now = b.geometry().generic_point();
        const vec2 b_wanted = c.b_moves ? b_was + shift : b_was;
        EXPECT_NEAR(std::hypot(a_now.x - a_was.x - shift.x, a_now.y - a_was.y - shift.y), 0, 1e-12) << c.name;
        EXPECT_NEAR(std::hypot(b_now.x - b_wanted.x, b_now.y - b_wanted.y), 0, 1e-12) << c.name;
    }
}

} // namespace
} // namespace rkn::test
