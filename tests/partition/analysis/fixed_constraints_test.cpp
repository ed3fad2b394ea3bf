// Constraints that join nothing free are taken out before the cascade and reported as lying between fixed
// geometry.
#include "support/host.h"

#include <gtest/gtest.h>

#include <string>

namespace rkn::test {
namespace {

// Two places pinned by the host on a free curve fix both parameters of an equality between them, wherever the
// curve goes.
TEST(FixedConstraints, AnEqualityOfTwoPinnedParametersLiesBetweenFixedGeometry) {
    host h("ellipse e 0 0 1 0 4 2 \n point p 3 1.3 \n point q 1 1.9");
    h.constrain("on_p", RKN_COINCIDENT, {"p", "e"}, 0, at_parameter(h, "e", 0.9));
    h.constrain("on_q", RKN_COINCIDENT, {"q", "e"}, 0, at_parameter(h, "e", 0.9));
    p_node* a = h.solver().parameter_node(&h.add_item({.name = "at_p"}), h.g("e"), h.d("on_p"));
    p_node* b = h.solver().parameter_node(&h.add_item({.name = "at_q"}), h.g("e"), h.d("on_q"));
    ASSERT_TRUE(a && b);
    h.solver().fix(a);
    h.solver().fix(b);
    item& same = h.add_item({.name = "same", .d_type = RKN_EQUAL_PARAMETER});
    same.node = h.solver().add_d(&same, a, b);
    ASSERT_TRUE(same.as<d_node>());
    h.run("evaluate");
    EXPECT_EQ(h.status("same"), "D_BETWEEN_FIXED");
}

} // namespace
} // namespace rkn::test
