// What a numeric solve tells the nodes that took part in it.
#include "numeric/statuses.h"
#include "numeric/whole_sketch.h"

#include <gtest/gtest.h>

namespace rkn::test {
namespace {

// Four lines, each parallel to the next, the last to the first.
constexpr const char* parallel_ring = R"(
    point p 0 -5
    fix p
    line a 0 0 1 0
    line b 0 1 1 0
    line c 0 2 1 0
    line d 0 3 1 0
    parallel ab a b
    parallel bc b c
    parallel cd c d
    parallel da d a
    distance k p b 6
)";

// Two neighbours in the ring are over defined. The walk from the one reaches the other the long way round
// first; the other must still walk on its own, so that the relation between them is over defined too.
TEST(OverDefinition, SpreadsFromEveryOverDefinedMember) {
    host h(parallel_ring);
    h.evaluate();
    for (const char* name : {"ab", "bc", "cd", "da"}) { // the cascade may have taken some out
        h.d(name)->attach_halves();
        h.d(name)->set_status(node_status::resolved);
    }
    whole_sketch sub(*h.d("k"));
    const solve_links links(sub);
    ASSERT_TRUE(sub.assemble());
    ASSERT_NE(h.g("a")->direction_id(), 0);
    subproblem_member_pass(sub, node_status::not_changed);
    for (const char* name : {"b", "c"}) member_node_of(*h.g(name)).set_status(node_status::over_defined);
    spread_over_definition(sub);
    for (const char* name : {"ab", "bc", "cd", "da"})
        EXPECT_TRUE(h.d(name)->is(node_status::over_defined)) << name;
    for (const char* name : {"a", "b", "c", "d"})
        EXPECT_TRUE(h.g(name)->is(node_status::over_defined)) << name;
}

// Handing the nodes of a failed solve back to the partition must not take a member out of its set, as one
// that a solve meets as fixed geometry may be.
TEST(OverDefinition, ReturnLeavesASetMemberInItsSet) {
    host h("point a 0 0\npoint b 4 0\nset s a b\npoint q 9 9\ndistance k a q 5");
    h.evaluate();
    g_node& member = *h.g("a");
    g_node& set = *h.g("s");
    member.move_to(*set.member_list());
    ASSERT_EQ(member.parent_set(), &set);
    ASSERT_FALSE(member.is_fixed_or_frozen());
    whole_sketch sub(*h.d("k"));
    sub.add_fixed_member(member);
    node_list& unresolved = set.owner_partition()->unresolved_list;
    subproblem_return_members(sub, unresolved);
    EXPECT_EQ(member.parent_set(), &set);
    EXPECT_TRUE(unresolved.holds(set));
}

} // namespace
} // namespace rkn::test
