#include "cascade/equality/radius/rings_and_chains.h"
#include "cascade/match/match.h"
#include "support/figure.h"

#include <gtest/gtest.h>

namespace rkn::test {
namespace {

void ring(partition& p) {
    rule_context rule;
    for_each_bundle(p.unknown_list, kinds::circle, [&](g_node& circle) { circle_ring_rule(circle, rule); });
}

void chains(partition& p, constraint_ring* implied) {
    rule_context rule(implied);
    for_each_bundle(p.unknown_list, kinds::circle,
                    [&](g_node& circle) { equal_radius_chain_rule(circle, p.unknown_list, rule); });
}
void chain_adding(partition& p) { chains(p, &p.internal_constraint_list); }
void chain_pruning(partition& p) { chains(p, nullptr); }

// Four equal circles in the corners of a rectangle of tangent lines: bottom l1, left l2, top l3, right l4.
const std::string corners = "circles c d e f; lines l1 l2 l3 l4; points p1 p2 p3 p4 p5 p6 p7 p8 x y;"
                            "parallel l1 l3; parallel l2 l4; touch c l1 l2; touch d l2 l3; touch e l3 l4;"
                            "touch f l4 l1; on p1 c l1; on p2 c l2; on p3 d l2; on p4 d l3; on p5 e l3;"
                            "on p6 e l4; on p7 f l1; on p8 f l4; equal_radius c d; equal_radius c e;";

// Two chains of circles of radius classes a (c h k) and b (g j d): c is concentric with g, which touches h,
// concentric with j, which touches k, concentric with d; and likewise from e to f. c and e touch the line l,
// d and f have their centres on m.
const std::string two_chains =
    "circles c g h j k d e g2 h2 j2 k2 f; points cd cf x1 x2; line l 0 0 1 0; line m 0 5 1 0;"
    "concentric c g; concentric h j; concentric k d; concentric e g2; concentric h2 j2; concentric k2 f;"
    "touch g h; touch j k; touch g2 h2; touch j2 k2; touch c d; touch e f; touch l c e;"
    "concentric cd d; concentric cf f; concentric x1 h; concentric x2 h2; on m cd cf;"
    "equal_radius c h; equal_radius c k; equal_radius c e; equal_radius c h2; equal_radius c k2;"
    "equal_radius d g; equal_radius d j; equal_radius d f; equal_radius d g2;";

TEST(EqualRadius, RingsAndChainsOfEqualCircles) {
    check_rule_cases({
        {"opposite sides of a ring", ring,
         corners + "equal_distance p1 p7 x y; equal_distance p4 p5 x y; *equal_radius c f",
         "prune span (p1 p7|p4 p5)"},
        // A dimension of the host's own is never taken for a repeated side.
        {"a dimension on the opposite side", ring,
         corners + "equal_radius c f; equal_distance p1 p7 x y; *equal_distance p4 p5 x y ~ distance p4 p5 7",
         "prune span (p1 p7|p4 p5)"},
        {"three sides of a ring with another last circle", ring,
         corners + "equal_distance p1 p7 x y; equal_distance p2 p3 x y; equal_distance p4 p5 x y;"
                   "*equal_distance p6 p8 x y",
         "prune span (p1 p7|p6 p8)"},
        {"chains that end on a parallel", chain_adding,
         two_chains + "line n 0 7 0.3 1; on n x1 x2; equal_radius d j2; *parallel m l", "add parallel l n"},
        {"chains without a line through their middles", chain_adding,
         two_chains + "equal_radius d j2; *parallel m l", "add on new x1; add on new x2; add parallel l new"},
        {"with nine equal radii", chain_adding,
         two_chains + "line n 0 7 0.3 1; on n x1 x2; parallel m l; *equal_radius d j2", "add parallel l n"},
        {"the farther parallel goes", chain_pruning,
         two_chains + "line n 0 7 1 0; on n x1 x2; equal_radius d j2; parallel m l; *parallel n l",
         "prune on n x[12]"},
        {"the nearer parallel stays", chain_pruning,
         two_chains + "line n 0 3 1 0; on n x1 x2; equal_radius d j2; parallel m l; *parallel n l",
         "prune on c[df] m"},
    });
}

} // namespace
} // namespace rkn::test
