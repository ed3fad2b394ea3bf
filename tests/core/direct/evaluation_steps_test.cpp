// The refreshes by which the direct interface brings the sides that the sketch now shows into its
// constraints.
#include "graph/constraints/d_node.h"
#include "graph/g_node.h"
#include "support/host.h"

#include <rkn/direct.h>

#include <gtest/gtest.h>

namespace rkn::test {
namespace {

// Two points on a line, a given length apart, hung from three fixed points: only a numeric solve places them,
// and it measures their distance along the line, in the order in which they lie on it.
constexpr const char* hung_segment = R"(
    point F 0 0
    point G 10 0
    point H 5 8
    fix F G H
    line l 1 4.05 1 0.02
    point a 2.9 4.1
    point b 7.1 3.9
    coincident i a l
    coincident j b l
    distance k a b 4
    distance fa F a 5
    distance gb G b 5
    distance hl H l 4
    evaluate
)";

unsigned side_of(host& h, const std::string& constraint) {
    return h.d(constraint)->sign_record().current_sign().value;
}

TEST(EvaluationSteps, ADistanceSolvedAlongALineTakesTheOrderInWhichItsPointsNowLie) {
    host h(hung_segment);
    ASSERT_EQ(h.status("a"), "G_WELL_DEFINED");
    direct_interface_base* direct = h.solver().get_direct_interface();
    EXPECT_EQ(side_of(h, "k"), 2u); // a lies before b along the line

    // The point moves past the other; only the order along the line tells a distance between points so.
    h["a"].point = {9, 4};
    direct->refresh_g(h.g("a"));
    EXPECT_EQ(direct->refresh_d_value(h.d("k"), false), 0u);
    EXPECT_EQ(side_of(h, "k"), 1u);
    EXPECT_EQ(h.d("k")->sign_record().initial_sign().value, 1u); // kept as the one to return to

    // The same distance where no numeric solve measures it along a line records no order.
    host plain("point a 0 0 \n point b 4 0 \n distance k a b 4 \n evaluate");
    const unsigned before = side_of(plain, "k");
    plain["a"].point = {9, 0};
    plain.solver().get_direct_interface()->refresh_g(plain.g("a"));
    EXPECT_EQ(plain.solver().get_direct_interface()->refresh_d_value(plain.d("k"), false), 0u);
    EXPECT_EQ(side_of(plain, "k"), before);
}

} // namespace
} // namespace rkn::test
