// A node notes which of its lists of offsets, copies in other partitions and proxies hold anything, so that a
// pass over every node need not fetch the lists to learn that they are empty. A writer of a list that forgot
// the note would leave a pass skipping an offset, a copy or a proxy; this follows the note through the edits
// that add to those lists and empty them.

#include "graph/g_node.h"
#include "partition/node_passes.h"
#include "partition/partition.h"
#include "partition/partitioned_model.h"
#include "support/figure.h"
#include "support/host.h"
#include "support/hung_pieces.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace rkn::test {
namespace {

// Each writer of a list leaves the note as the list is: a node added, a second one, one of them taken out,
// and the list emptied.
struct list_case {
    const char* name;
    bool (g_node::*noted)() const;
    const node_side_list& (g_node::*list)() const;
    void (g_node::*add)(g_node&);
    void (g_node::*remove)(const g_node&);
    void (*empty)(g_node&);
};

TEST(SideLists, EachWriterKeepsTheNote) {
    const list_case cases[] = {
        {"offsets", &g_node::has_offsets, &g_node::offsets, &g_node::add_offset, &g_node::remove_offset,
         [](g_node& node) {
             while (!node.offsets().empty()) node.remove_offset(*node.offsets().front());
         }},
        {"copies", &g_node::has_partition_copies, &g_node::partition_copies, &g_node::add_partition_copy,
         &g_node::remove_partition_copy, [](g_node& node) { node.take_partition_copies(); }},
        {"copies, by a test", &g_node::has_partition_copies, &g_node::partition_copies,
         &g_node::add_partition_copy, &g_node::remove_partition_copy,
         [](g_node& node) { node.remove_partition_copies_if([](g_node*) { return true; }); }},
        {"proxies", &g_node::has_sub_nodes, &g_node::sub_nodes, &g_node::add_proxy, &g_node::remove_proxy,
         [](g_node& node) { node.take_sub_nodes(); }},
    };
    for (const list_case& c : cases) {
        figure fig("points a b c");
        g_node &node = fig["a"], &first = fig["b"], &second = fig["c"];
        const auto expect_noted = [&](bool holds, const char* after) {
            EXPECT_EQ((node.*c.list)().empty(), !holds) << c.name << ", " << after;
            EXPECT_EQ((node.*c.noted)(), holds) << c.name << ", " << after;
        };
        expect_noted(false, "made");
        (node.*c.add)(first);
        expect_noted(true, "added");
        (node.*c.add)(second);
        (node.*c.remove)(first);
        expect_noted(true, "one of two removed");
        (node.*c.remove)(second);
        expect_noted(false, "both removed");
        (node.*c.add)(first);
        (node.*c.add)(second);
        c.empty(node);
        expect_noted(false, "emptied");
    }
}

// Which lists were found holding something, over all the checks.
struct lists_seen {
    bool offsets = false, partition_copies = false, sub_nodes = false, radius_edges_or_terms = false;
};

// Every node of every partition notes its lists as they are.
void expect_notes_agree(host& h, lists_seen& seen, const std::string& after) {
    partitioned_model& core = h.g("x")->owner_partition()->core;
    for (partition& part : core.partition_ring)
        for_each_node(part, [&](g_node& node) {
            EXPECT_EQ(node.has_offsets(), !node.offsets().empty()) << after;
            EXPECT_EQ(node.has_partition_copies(), !node.partition_copies().empty()) << after;
            EXPECT_EQ(node.has_sub_nodes(), !node.sub_nodes().empty()) << after;
            seen.offsets |= !node.offsets().empty();
            seen.partition_copies |= !node.partition_copies().empty();
            seen.sub_nodes |= !node.sub_nodes().empty();
            // The note of radius edges and terms is never cleared, so it need only be there while they are.
            const bool has_radius_edges_or_terms = !node.radius_edges.empty() || !node.terms.empty();
            EXPECT_TRUE(node.may_have_radius_edges_or_terms() || !has_radius_edges_or_terms) << after;
            seen.radius_edges_or_terms |= has_radius_edges_or_terms;
        });
}

TEST(SideLists, TheNodeNotesWhichHoldAnythingThroughEveryEdit) {
    // Pieces that split into partitions holding copies of the axes; an ellipse on the first piece with
    // offsets built on it and on each other; and a set with a circle of given radius.
    host h(pieces_on_axes(0, 30) +
           "ellipse e 2 6 3 6 3 1.5 \n point c 2 6 \n coincident ce c e \n distance cp c p0 5 \n"
           "point a 40 3 \n point b 42 3 \n circle k 41 5 1 \n radius rk k 1 \n set s a b k \n"
           "distance ay a y 40 \n");
    h.add_offset("o", "e", RKN_OFFSET_OUTSIDE, 1);
    h.add_offset("oo", "o", RKN_OFFSET_OUTSIDE, 0.5);
    lists_seen seen;
    const auto step = [&](const std::string& script) {
        h.run(script);
        expect_notes_agree(h, seen, script);
    };

    step("evaluate");
    step("change pq7 1.2 \n re_evaluate");
    step("erase oo \n evaluate");
    // A piece taken apart and pieces added are split afresh.
    step("erase pq7 \n" + pieces_on_axes(30, 4) + "distance pq7 p7 q7 1 \n evaluate");
    // Two pieces joined fall into one partition, whose copies of an axis merge.
    step("distance join q3 p21 40 \n evaluate");
    step("erase o \n evaluate");
    step("erase y \n evaluate");
    step("erase s \n evaluate");

    EXPECT_TRUE(seen.offsets);
    EXPECT_TRUE(seen.partition_copies);
    EXPECT_TRUE(seen.sub_nodes);
    EXPECT_TRUE(seen.radius_edges_or_terms);
}

// A node without a rare record answers each of its members as empty or at its default. The writers that
// would only store a default, or take from a list that is empty, make none; any other value is kept, bits
// and all.
TEST(RareRecord, IsMadeOnlyToHoldSomethingBesidesTheDefaults) {
    figure fig("points a b");
    g_node &node = fig["a"], &other = fig["b"];
    node.set_level_distance(0);
    node.set_bias({});
    node.remove_offset(other);
    node.remove_proxy(other);
    node.remove_partition_copy(other);
    node.remove_partition_copies_if([](g_node*) { return true; });
    EXPECT_TRUE(node.take_sub_nodes().empty());
    EXPECT_TRUE(node.take_partition_copies().empty());
    node.reset_solving_state();
    EXPECT_FALSE(node.has_rare_record());

    node.set_level_distance(-0.0);
    ASSERT_TRUE(node.has_rare_record());
    EXPECT_TRUE(std::signbit(node.level_distance()));
}

// Once a node has a record, the reset before an evaluation clears what the record holds for one evaluation.
TEST(RareRecord, TheResetClearsWhatLastsOneEvaluation) {
    figure fig("points a b");
    g_node& node = fig["a"];
    node.set_level_distance(2);
    node.set_bias({bias_code::dont_change, 1});
    node.reset_solving_state();
    EXPECT_EQ(node.level_distance(), 0);
    EXPECT_EQ(node.bias().code, bias_code::none);
    EXPECT_EQ(node.bias().value, 0);
    node.set_level_distance(3);
    node.set_level_distance(0);
    EXPECT_EQ(node.level_distance(), 0);
}

// The host's nodes of a sketch with no offsets, sets, curves or drags have none of what the record holds,
// so an evaluate and an edit make no record for them.
TEST(RareRecord, APlainSketchMakesNone) {
    host h("point a 0 0 \n point b 4 0 \n point c 1 3 \n line l 0 0 1 0 \n coincident la a l \n"
           "coincident lb b l \n distance ab a b 4 \n distance bc b c 3 \n distance ca c a 3.5 \n"
           "fix a \n evaluate \n change ab 4.5 \n re_evaluate");
    for (const char* name : {"a", "b", "c", "l"}) EXPECT_FALSE(h.g(name)->has_rare_record()) << name;
}

} // namespace
} // namespace rkn::test
