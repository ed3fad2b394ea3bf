// A circle and its copy in a piece cut off by the cluster search share one radius. The member resolved first
// takes it as given; the member resolved last leaves it open in its placement, and gives it to the other.
#include "graph/node_predicates.h"
#include "graph/unknowns/radius_carrier.h"
#include "partition/partition.h"
#include "resolution/proxy/member_proxy.h"
#include "resolution/resolve.h"
#include "support/host.h"

#include <gtest/gtest.h>

namespace rkn::test {
namespace {

internal_r_node& link_of(partition& part, const g_node& circle) {
    for (r_node& link : part.internal_radius_list)
        if (&link.node() == &circle) return static_cast<internal_r_node&>(link);
    ADD_FAILURE() << "no link to the shared radius";
    return static_cast<internal_r_node&>(*part.internal_radius_list.begin());
}

// Its solve would otherwise take the radius as known, keep the one it has, and fail to meet its constraints.
TEST(SharedRadius, TheMemberResolvedLastIsPlacedWithTheRadiusOpen) {
    host h("circle c 0 0 2 \n point p 5 0 \n distance k p c 3 \n evaluate");
    g_node& circle = *h.g("c");
    partition& part = *circle.owner_partition();
    g_node& copy = make_piece_proxy(circle, part.unknown_list);
    internal_r_node &circle_link = link_of(part, circle), &copy_link = link_of(part, copy);
    ASSERT_TRUE(copy_link.removes_freedom());
    ASSERT_TRUE(circle_link.removes_freedom());

    resolve_own_dimensions(copy);
    ASSERT_FALSE(circle_link.removes_freedom());
    ASSERT_TRUE(circle_radius_open(circle));

    resolve_own_dimensions(circle);
    EXPECT_FALSE(circle_link.removes_freedom());
    EXPECT_TRUE(circle_radius_open(circle));
    EXPECT_TRUE(copy_link.removes_freedom());
    EXPECT_FALSE(circle_radius_open(copy));
    radius_carrier_node& carrier = *copy_link.carrier();
    ASSERT_TRUE(carrier.resolve(part.resolved_list, part.unknown_list, part.internal_constraint_list));
    EXPECT_EQ(&carrier.giver(), &circle);
}

} // namespace
} // namespace rkn::test
