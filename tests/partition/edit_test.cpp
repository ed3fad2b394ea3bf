#include "graph/g_node.h"
#include "support/host.h"

#include <cmath>

namespace rkn::test {
namespace {

// The line that the host measures every distance along or across; none while it is null.
g_node* reference_line = nullptr;
RKN_directed_type reference_type = RKN_NOT_DIRECTED;

void direct_every_distance_by(g_node* line, RKN_directed_type type, host& h) {
    reference_line = line;
    reference_type = type;
    h.replace_callbacks([](RKN_frustum_functions& table) {
        table.directed_distance = [](void*, double*, void** line) {
            if (!reference_line) return RKN_NOT_DIRECTED;
            *line = reference_line;
            return reference_type;
        };
    });
}

// Two pieces hang on a fixed line, each by a distance that the line directs, and go to partitions of their
// own, each with a copy of the line. Once the line is erased, and the host names it no more, the distances
// are plain ones.
TEST(ErasingALine, LeavesTheDistancesThatItDirectedPlain) {
    for (const RKN_directed_type type : {RKN_PARALLEL_TO_LINE, RKN_PERPENDICULAR_TO_LINE}) {
        SCOPED_TRACE(type);
        host h("line x 0 0 1 0 \n point a 0 0 \n point b 10 0 \n fix x a b \n point p 3 4 \n point q 12 6");
        direct_every_distance_by(h.g("x"), type, h);
        h.run("distance dp a p 5 \n distance dq b q 4 \n evaluate");
        const auto measured = [&](const char* from, const char* to) {
            const vec2 apart = h.at(to) - h.at(from);
            return std::abs(type == RKN_PARALLEL_TO_LINE ? apart.x : apart.y);
        };
        EXPECT_NEAR(measured("a", "p"), 5, 1e-9);
        EXPECT_NEAR(measured("b", "q"), 4, 1e-9);
        ASSERT_NE(h.g("p")->owner_partition(), h.g("q")->owner_partition());

        h.run("erase x");
        direct_every_distance_by(nullptr, type, h);
        h.run("evaluate");
        EXPECT_NEAR(distance(h.at("a"), h.at("p")), 5, 1e-9);
        EXPECT_NEAR(distance(h.at("b"), h.at("q")), 4, 1e-9);
        EXPECT_EQ(h.unsolved(), std::vector<std::string>{});
    }
}

} // namespace
} // namespace rkn::test
