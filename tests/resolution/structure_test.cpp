// A constraint on three geometries stands in the graph as a structure node with an edge to each. Whatever is
// done to one edge is done to all three, once.

#include "core/engine_core.h"
#include "partition/partition.h"
#include "resolution/internal/structure_node.h"
#include "support/engine_of.h"
#include "support/host.h"
#include "support/near.h"

namespace rkn::test {
namespace {

structure_node& decompose(host& h, const std::string& constraint, const std::string& first,
                          const std::string& second, const std::string& reference) {
    partition& part = *h.g(first)->owner_partition();
    const call_scope scope(core_of(part));
    return *within(part, [&](partition& in) {
        return &structure_node::make(*h.d(constraint), *h.g(first), *h.g(second), *h.g(reference),
                                     in.unknown_list, in.internal_constraint_list);
    });
}

TEST(Structure, PruningOneEdgePrunesAllThreeOnce) {
    host h("line axis 0 0 0 1 \n point p -2 1 \n point q 2 1 \n symmetric s p q axis");
    structure_node& structure = decompose(h, "s", "p", "q", "axis");
    ASSERT_TRUE(structure.all_edges_attached());

    EXPECT_TRUE(structure.second_edge().set_status_and_detach(node_status::pruned));
    for (d_node* edge : structure.edges()) {
        EXPECT_FALSE(edge->is_attached());
        EXPECT_EQ(edge->status(), node_status::pruned);
    }
    EXPECT_FALSE(structure.relates_positions() || structure.relates_directions());
    h.evaluate();
    EXPECT_EQ(h.status("s"), "D_SOLVED");
}

TEST(Structure, SymmetricLinesGiveUpTheirDirectionsAndKeepTheirPositions) {
    host h("line axis 0 0 0 1 \n line l -2 0 0.1 1 \n line m 2 0 -0.1 1 \n symmetric s l m axis");
    structure_node& structure = decompose(h, "s", "l", "m", "axis");
    std::vector<int> freedoms;
    for (d_node* edge : structure.edges()) freedoms.push_back(edge->freedoms_removed);

    EXPECT_TRUE(structure.release_direction());
    EXPECT_TRUE(structure.relates_positions());
    EXPECT_FALSE(structure.relates_directions());
    EXPECT_TRUE(structure.all_edges_attached());
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(structure.edges()[i]->freedoms_removed, freedoms[i] - 1) << i;
}

// The structure is placed last, once no edge holds it: each edge was set resolved as the member at its far
// end was placed, so the structure has no neighbour left to wake.
TEST(Structure, ItsEdgesAreResolvedByTheMembersThatArePlacedBeforeIt) {
    host h("line axis 0 0 0 1 \n point p -2 1 \n point q 2.5 1.5 \n fix axis p \n symmetric s p q axis \n "
           "evaluate");
    const structure_node* structure = h.d("s")->decomposition();
    ASSERT_TRUE(structure);
    for (const d_node* edge : structure->edges()) EXPECT_EQ(edge->status(), node_status::resolved);
    EXPECT_EQ(h.status("q"), "G_WELL_DEFINED");
    EXPECT_EQ(h.status("s"), "D_SOLVED");
    EXPECT_TRUE(lies_at(h.at("q"), {2, 1}));
}

// Each edge is reset as it was made, with the classification that its constructor gave it: making the later
// edges must leave what the earlier ones know of their ends as a reset that classifies afresh finds it.
TEST(Structure, ItsEdgesKnowTheirEndsAsAFreshClassificationWould) {
    struct case_ {
        const char* sketch;
        const char *constraint, *first, *second, *reference;
    };
    for (const case_& c : {
             case_{"line axis 0 0 0 1 \n point p -2 1 \n point q 2 1 \n symmetric s p q axis", "s", "p", "q",
                   "axis"},
             case_{"line axis 0 0 0 1 \n line l -2 0 0.1 1 \n line m 2 0 -0.1 1 \n symmetric s l m axis", "s",
                   "l", "m", "axis"},
             case_{"line axis 0 0 0 1 \n circle c -2 1 1 \n circle d 2 1 1 \n symmetric s c d axis", "s", "c",
                   "d", "axis"},
             case_{"point a 0 0 \n point b 4 0 \n point m 2 0 \n midpoint s a b m", "s", "a", "b", "m"},
         }) {
        host h(c.sketch);
        const structure_node& structure = decompose(h, c.constraint, c.first, c.second, c.reference);
        const auto known = [&] {
            std::vector<int> flags;
            for (const d_node* edge : structure.edges()) {
                const half_edge &a = edge->first_edge(), &b = edge->second_edge();
                for (int value : {static_cast<int>(edge->type()), int{edge->bundle}, int{edge->related_ends},
                                  int{edge->merging}, static_cast<int>(edge->class_bits()),
                                  static_cast<int>(a.holder_type()), static_cast<int>(b.holder_type()),
                                  int{a.is_bundle()}, int{b.is_bundle()}, int{edge->freedoms_removed},
                                  static_cast<int>(sign_code(edge->sign).value)})
                    flags.push_back(value);
            }
            return flags;
        };
        const std::vector<int> as_made = known();
        {
            partition& part = *h.g(c.first)->owner_partition();
            const call_scope scope(core_of(part));
            within(part, [&](partition&) {
                for (d_node* edge : structure.edges()) edge->reset();
                return true;
            });
        }
        EXPECT_EQ(known(), as_made) << c.sketch;
    }
}

} // namespace
} // namespace rkn::test
