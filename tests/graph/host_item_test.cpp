// A node keeps beside its statuses whether its geometry is an item of the host's, so that the walks which
// tell the host's nodes from the engine's need not fetch the geometry. A note left behind when the geometry
// changes would have the host's statuses stored in the engine's order, or the other way round.

#include "geometry/basic_geometry.h"
#include "graph/g_node.h"
#include "graph/geometry_factory.h"
#include "support/figure.h"

#include <gtest/gtest.h>

#include <memory>

namespace rkn::test {
namespace {

TEST(HostItem, TheNoteFollowsTheGeometryOfTheNode) {
    figure fig("points a b");
    g_node& node = fig["a"];
    const auto expect_host_item = [&](bool host_item, const char* after) {
        EXPECT_EQ(node.geometry().is_application_item(), host_item) << after;
        EXPECT_EQ(node.not_application_owned(), !host_item) << after;
    };
    expect_host_item(true, "made by the host");

    node.replace_geometry(std::make_unique<internal_point>(vec2{1, 2}));
    expect_host_item(false, "given a geometry of the engine's own");
    node.replace_geometry(make_host_geometry(geometry_kind::point, &node));
    expect_host_item(true, "given a geometry for a host item");

    node.forget_host_item();
    expect_host_item(false, "its host item forgotten");
    EXPECT_FALSE(fig["b"].not_application_owned()) << "another node is left as it was";
}

} // namespace
} // namespace rkn::test
