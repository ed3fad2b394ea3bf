// A long list answers which of its members are of some kinds from what it remembers, and must answer as a
// walk of its ring would after any change to the list or to a member's kind. The count of live nodes of each
// kind, by which passes over one kind are skipped, and the mask of the kinds that live, by which a list asked
// only for kinds of which none lives answers at once, follow every node made, changed and erased.

#include "graph/g_node.h"
#include "graph/node_list.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace rkn::test {
namespace {

constexpr std::uint32_t bit(geometry_kind kind) { return 1u << static_cast<int>(kind); }

constexpr std::uint32_t points = bit(geometry_kind::point), circles = bit(geometry_kind::circle),
                        variants = bit(geometry_kind::circle_variant),
                        lines_and_variants = bit(geometry_kind::line) | variants;

// Long enough that the list keeps what it learnt.
struct mixed_list {
    mixed_list() {
        const geometry_kind kinds[] = {geometry_kind::point, geometry_kind::line, geometry_kind::point,
                                       geometry_kind::circle};
        for (int i = 0; i < 120; ++i) add(kinds[i % 4]);
    }
    ~mixed_list() {
        for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) it->reset();
    }
    void add(geometry_kind kind) { nodes.push_back(std::make_unique<g_node>(list, kind)); }
    g_node& at(int i) { return *nodes[static_cast<std::size_t>(i)]; }

    std::vector<g_node*> walked(std::uint32_t wanted) {
        std::vector<g_node*> found;
        for (g_node& node : list)
            if (wanted >> static_cast<int>(node.kind()) & 1u) found.push_back(&node);
        return found;
    }

    node_list list;
    node_list elsewhere;
    std::vector<std::unique_ptr<g_node>> nodes;
};

TEST(MembersOfKinds, AnswerAsAWalkAfterTheListOrAKindChanges) {
    struct change {
        const char* name;
        std::function<void(mixed_list&)> apply;
    };
    const std::vector<change> changes = {
        {"none", [](mixed_list&) {}},
        {"node moved to the front", [](mixed_list& l) { l.at(37).move_first(); }},
        {"node moved to the back", [](mixed_list& l) { l.at(4).move_last(); }},
        {"node added", [](mixed_list& l) { l.add(geometry_kind::circle); }},
        {"node moved to another list", [](mixed_list& l) { l.at(8).set_owner(&l.elsewhere); }},
        {"node erased", [](mixed_list& l) { l.nodes[11].reset(); }},
        {"circle made a variant", [](mixed_list& l) { l.at(3).set_kind(geometry_kind::circle_variant); }},
        {"variant made a circle again",
         [](mixed_list& l) {
             l.at(7).set_kind(geometry_kind::circle_variant);
             l.list.members_of_kinds(circles);
             l.at(7).set_kind(geometry_kind::circle);
         }},
    };
    for (const change& c : changes) {
        mixed_list l;
        for (std::uint32_t wanted : {points, circles, variants, lines_and_variants})
            ASSERT_EQ(l.list.members_of_kinds(wanted), l.walked(wanted)) << c.name;
        c.apply(l);
        for (std::uint32_t wanted : {points, circles, variants, lines_and_variants})
            EXPECT_EQ(l.list.members_of_kinds(wanted), l.walked(wanted)) << c.name;
    }
}

// Members taken out and put back where they stood leave the list as it was, and what it learnt then holds;
// put back anywhere else, or with any other change on the way, they leave a list to be learnt again.
TEST(MembersOfKinds, HoldAcrossAFrontPutBackInPlaceAndNoOtherChange) {
    struct case_ {
        const char* name;
        std::function<void(mixed_list&)> on_the_way;
        bool reversed;
        bool stands;
    };
    const std::vector<case_> cases = {
        {"put back in place", [](mixed_list&) {}, false, true},
        {"put back reversed", [](mixed_list&) {}, true, false},
        {"another node moved meanwhile", [](mixed_list& l) { l.at(50).move_last(); }, false, false},
        {"a node added meanwhile", [](mixed_list& l) { l.add(geometry_kind::point); }, false, false},
    };
    for (const case_& c : cases) {
        mixed_list l;
        const std::uint32_t before = l.list.revision();
        std::vector<g_node*> front;
        for (g_node& node : l.list)
            if (front.size() < 3) front.push_back(&node);
        l.list.members_of_kinds(circles);
        const std::uint32_t learnt = l.list.standing_revision();
        for (g_node* node : front) node->set_owner(&l.elsewhere);
        c.on_the_way(l);
        if (c.reversed)
            for (g_node* node : front) node->set_owner(&l.list);
        else
            for (auto node = front.rbegin(); node != front.rend(); ++node) (*node)->set_owner(&l.list);
        l.list.note_front_restored(before, front);
        EXPECT_EQ(l.list.standing_revision() == learnt, c.stands) << c.name;
        for (std::uint32_t wanted : {points, circles, variants, lines_and_variants})
            EXPECT_EQ(l.list.members_of_kinds(wanted), l.walked(wanted)) << c.name;
    }
}

TEST(LiveNodesOfKind, FollowsNodesMadeChangedAndErased) {
    const auto counts = [] {
        return std::vector<int>{
            live_nodes_of_kind(geometry_kind::point), live_nodes_of_kind(geometry_kind::line),
            live_nodes_of_kind(geometry_kind::circle), live_nodes_of_kind(geometry_kind::circle_variant)};
    };
    // A kind's bit of the live kinds is up exactly while a node of it lives.
    const auto bits_follow_counts = [] {
        for (int kind = 0; kind <= static_cast<int>(geometry_kind::profile); ++kind)
            if (has_kind(live_kind_bits, geometry_kind(kind)) !=
                (live_nodes_of_kind(geometry_kind(kind)) > 0))
                return false;
        return true;
    };
    const std::vector<int> before = counts();
    const auto added = [&](std::vector<int> step) {
        for (std::size_t i = 0; i < step.size(); ++i) step[i] += before[i];
        return step;
    };
    {
        mixed_list l;
        EXPECT_EQ(counts(), added({60, 30, 30, 0}));
        EXPECT_TRUE(bits_follow_counts());
        l.at(3).set_kind(geometry_kind::circle_variant);
        l.at(7).set_kind(geometry_kind::circle_variant);
        l.at(7).set_kind(geometry_kind::circle);
        EXPECT_EQ(counts(), added({60, 30, 29, 1}));
        EXPECT_TRUE(bits_follow_counts());
        l.nodes[3].reset();
        l.nodes[0].reset();
        EXPECT_EQ(counts(), added({59, 30, 29, 0}));
        EXPECT_TRUE(bits_follow_counts());
    }
    EXPECT_EQ(counts(), before);
    EXPECT_TRUE(bits_follow_counts());
}

} // namespace
} // namespace rkn::test
