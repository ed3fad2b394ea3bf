#include "graph/constraints/d_node.h"
#include "graph/constraints/d_node_base.h"
#include "graph/g_node.h"
#include "graph/unknowns/e_node.h"
#include "graph/unknowns/v_node.h"
#include "partition/partition.h"
#include "support/host.h"
#include "support/hung_pieces.h"
#include "support/near.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>

namespace rkn::test {
namespace {

// Each partition holds one stand-in for an axis, which every constraint of the partition on that axis names
// and which holds their half-edges.
void expect_one_stand_in_per_partition(host& h, int pieces, const std::string& axis,
                                       const std::vector<std::string>& on_axis) {
    g_node& line = *h.g(axis);
    std::map<const partition*, const g_node*> stand_ins;
    std::map<const g_node*, std::set<const d_node_base*>> ends;
    for (int i = 0; i < pieces; ++i)
        for (const std::string& name : on_axis) {
            const d_node& constraint = *h.d(name + std::to_string(i));
            const g_node& end = constraint.second();
            ASSERT_EQ(&end.proxy_original(), &line) << name << i;
            ASSERT_EQ(end.owner_partition(), constraint.owner_partition()) << name << i;
            const auto [kept, fresh] = stand_ins.emplace(constraint.owner_partition(), &end);
            EXPECT_EQ(kept->second, &end) << name << i;
            ends[&end].insert(&constraint);
        }
    for (const auto& [stand_in, named] : ends) {
        std::size_t held = 0;
        for (const half_edge& edge : stand_in->incident.all()) held += named.contains(&edge.holder());
        EXPECT_EQ(held, named.size());
    }

    std::set<const partition*> holding{line.owner_partition()};
    for (const g_node* copy : line.partition_copies())
        EXPECT_TRUE(holding.insert(copy->owner_partition()).second);
    for (const auto& [part, stand_in] : stand_ins) EXPECT_TRUE(holding.contains(part));
}

void expect_placed(host& h, int pieces) {
    for (int i = 0; i < pieces; ++i) {
        const std::string n = std::to_string(i);
        EXPECT_NEAR(std::abs(h.at("p" + n).y), 1, 1e-9) << n;
        EXPECT_NEAR(std::abs(h.at("q" + n).y), 2, 1e-9) << n;
        EXPECT_NEAR(distance(h.at("p" + n), h.at("q" + n)), 1, 1e-9) << n;
    }
    EXPECT_EQ(h.unsolved(), std::vector<std::string>{});
}

TEST(Split, PiecesThatShareAFixedLineEachSeeOneCopyOfItInTheirPartition) {
    constexpr int pieces = 40;
    host h(pieces_on_axes(0, pieces));
    h.evaluate();
    expect_placed(h, pieces);
    expect_one_stand_in_per_partition(h, pieces, "x", {"px", "qx"});
    expect_one_stand_in_per_partition(h, pieces, "y", {"py"});

    // A piece taken apart and pieces added are split afresh, partly into a partition that holds copies.
    h.run("erase pq7 \n" + pieces_on_axes(pieces, 6) +
          "distance pq7 p7 q7 1 \n point r 60 5 \n distance r7 r p7 38.2099463490856 \n distance r40 r p40 "
          "61.1310068623117 \n evaluate");
    expect_placed(h, pieces + 6);
    expect_one_stand_in_per_partition(h, pieces + 6, "x", {"px", "qx"});
    expect_one_stand_in_per_partition(h, pieces + 6, "y", {"py"});
}

// Geometry is numbered in the order of making, and some rules weigh the sum of two numbers, so a split that
// lets pieces share a copy of a line still spends a number for each piece that takes it.
TEST(Split, PiecesThatShareACopySpendTheNumbersOfCopiesOfTheirOwn) {
    constexpr int pieces = 40;
    host h(pieces_on_axes(0, pieces) + "point before 0 9 \n");
    const int made_before = h.g("before")->get_number();
    h.evaluate();
    h.run("point after 0 9");
    // Each piece took a copy of each axis.
    EXPECT_EQ(h.g("after")->get_number(), made_before + 2 * pieces + 1);
}

// An equation is reached only through the terms of its variables: it lands in their partition, and an offset
// in that of its base, apart from geometry that nothing ties to them.
TEST(Split, AnEquationAndAnOffsetJoinThePartitionsOfWhatTheyTie) {
    host h("variable v 1 \n variable w 2 \n equation e 3 1 v 1 w \n ellipse base 0 0 1 0 4 2");
    h.add_offset("o", "base", RKN_OFFSET_OUTSIDE, 1);
    h.run("point q 5 0 \n coincident on q base \n point apart 9 9 \n evaluate");

    const auto partition_of = [&](const std::string& name) { return h.g(name)->owner_partition(); };
    const partition* variables = h["v"].as<v_node>()->owner_partition();
    EXPECT_EQ(h["w"].as<v_node>()->owner_partition(), variables);
    EXPECT_EQ(h["e"].as<e_node>()->owner_partition(), variables);
    EXPECT_EQ(partition_of("o"), partition_of("base"));
    EXPECT_EQ(partition_of("q"), partition_of("base"));
    EXPECT_NE(partition_of("base"), variables);
    EXPECT_NE(partition_of("apart"), partition_of("base"));
}

// A fixed line that bisects two fixed points stays with their midpoint, which the split looks for only while
// the count of live midpoints says some exist. The counts follow constraints made and destroyed, and a
// concentric of two points that becomes a coincidence.
TEST(Split, AFixedLineThatBisectsTwoFixedPointsStaysWithTheirMidpoint) {
    const int midpoints = live_of_type(d_type::midpoint), concentrics = live_of_type(d_type::concentric);
    {
        host h(
            "point a 0 0 \n point b 2 0 \n line l 1 5 0 1 \n point m 1 1 \n fix a b l \n midpoint k a b m \n"
            "point p 7 7 \n point q 8 8 \n concentric pq p q");
        EXPECT_EQ(live_of_type(d_type::midpoint), midpoints + 1);
        EXPECT_EQ(live_of_type(d_type::concentric), concentrics + 1);
        h.evaluate();
        const g_node& line = *h.g("l");
        const partition* of_points = h.g("a")->owner_partition();
        EXPECT_TRUE(line.owner_partition() == of_points ||
                    std::any_of(line.partition_copies().begin(), line.partition_copies().end(),
                                [&](const g_node* copy) { return copy->owner_partition() == of_points; }));
        EXPECT_EQ(live_of_type(d_type::concentric), concentrics);
    }
    EXPECT_EQ(live_of_type(d_type::midpoint), midpoints);
}

} // namespace
} // namespace rkn::test
