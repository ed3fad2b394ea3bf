// How the far ends of a node's two constraints stand to each other, on a rigid group too large to be walked
// each time it is asked about.

#include "core/engine_core.h"
#include "graph/constraints/d_node.h"
#include "partition/partition.h"
#include "resolution/order/far_ends.h"
#include "support/host.h"

namespace rkn::test {
namespace {

constexpr int lines = 60;

// A ladder of lines that distances hold together, and points P and S placed from it towards Q, which is
// anchored. Q's group links to the ladder twice: to l5 and to l20.
std::string ladder() {
    std::string script = "point Q 50 -5 \n point R 50 -6 \n point Z 50 -5 \n fix Z \n"
                         "coincident qr Q R \n coincident qz Q Z \n"
                         "point P 0 -5 \n point S 0 70 \n";
    for (int i = 0; i < lines; ++i) {
        script += "line l" + std::to_string(i) + " 0 " + std::to_string(i) + " 1 0 \n";
        if (i > 0)
            script += "distance j" + std::to_string(i) + " l" + std::to_string(i - 1) + " l" +
                      std::to_string(i) + " 1 \n";
    }
    return script + "coincident onP P l0 \n distance pq P Q 50 \n" + "coincident onS S l" +
           std::to_string(lines - 1) + " \n distance sq S Q 60 \n" +
           "distance near Q l5 10 \n distance far R l20 25 \n";
}

TEST(FarEnds, AnswerALargeGroupAsAWalkFromTheFarEndWouldAndFollowEdits) {
    host h(ladder());
    const call_scope scope(static_cast<engine_core&>(h.g("P")->owner_partition()->core));
    const auto link_from = [&](const char* on, const char* towards) {
        return far_end_link(h.d(on)->first_edge(), h.d(towards)->first_edge());
    };

    // The walk from either end of the ladder meets the two links in the other order.
    const far_end_link from_top = link_from("onS", "sq");
    ASSERT_EQ(from_top.links.size(), 2);
    EXPECT_EQ(from_top.given_link(), h.d("near"));
    const far_end_link from_bottom = link_from("onP", "pq");
    ASSERT_EQ(from_bottom.links.size(), 2);
    EXPECT_EQ(from_bottom.given_link(), h.d("far"));
    EXPECT_FALSE(from_bottom.both_anchored);

    h.g("l" + std::to_string(lines - 1))->fixity = fixed_state::fixed;
    EXPECT_TRUE(link_from("onP", "pq").both_anchored);

    for (half_edge* edge : {&h.d("j41")->first_edge(), &h.d("j41")->second_edge()}) edge->detach();
    EXPECT_FALSE(link_from("onP", "pq").both_anchored);
}

} // namespace
} // namespace rkn::test
