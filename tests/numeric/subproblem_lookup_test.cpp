// What a sub-problem answers of its own lists: whether it holds a node or constraint, and which of its
// members share a class, in the order in which they were listed.
#include "core/engine_core.h"
#include "graph/class_numbering.h"
#include "numeric/entries.h"
#include "numeric/subproblem.h"
#include "partition/partition.h"
#include "support/engine_of.h"
#include "support/host.h"

#include <gtest/gtest.h>

#include <span>
#include <vector>

namespace rkn::test {
namespace {

std::vector<const g_node*> listed(std::span<g_node* const> nodes) { return {nodes.begin(), nodes.end()}; }

// Three points on one spot and a line through it, beside a fixed point on that spot and a point elsewhere,
// with their classes numbered.
class SubproblemLookup : public ::testing::Test {
protected:
    host h{"point o 0 0 \n fix o \n point a 0 0 \n point b 0 0 \n point c 0 0 \n point d 5 5 \n"
           "line l 0 0 1 0 \n coincident ab a b \n coincident bc b c \n coincident oc o c \n"
           "coincident al a l \n distance da d a 7"};
    g_node &o = *h.g("o"), &a = *h.g("a"), &b = *h.g("b"), &c = *h.g("c"), &d = *h.g("d"), &l = *h.g("l");
    const call_scope call{core_of(a)};
    const partition_scope entered{*a.owner_partition()};

    SubproblemLookup() {
        number_list_classes(*a.list(), false);
        number_list_clusters(*a.list());
    }

    // The free nodes listed out of the order of the host's, and two of the constraints.
    void list_out_of_order(subproblem& sub) {
        sub.add_fixed_member(o);
        for (g_node* node : {&c, &l, &a, &d}) sub.add_member(*node);
        sub.add_entry(*h.d("ab"));
        sub.add_entry(*h.d("da"));
    }
};

TEST_F(SubproblemLookup, FindsEachClassInTheOrderOfTheListsAndNoMore) {
    ASSERT_NE(a.location_id(), 0);
    ASSERT_EQ(a.location_id(), c.location_id());
    ASSERT_NE(a.location_id(), d.location_id());

    subproblem sub(&a, gather_scope::component);
    list_out_of_order(sub);

    // The fixed members come first, then the others as listed.
    const std::vector<const g_node*> at_spot{&o, &c, &a};
    EXPECT_EQ(listed(members_at_location(sub, a)), at_spot);
    EXPECT_EQ(listed(members_at_location(sub, b)), at_spot);
    EXPECT_EQ(listed(members_at_location(sub, d)), std::vector<const g_node*>{&d});
    // Only the members that are free to move are grouped by identity.
    ASSERT_GT(a.cluster_id(), 0);
    EXPECT_EQ(listed(members_of_cluster(sub, b)), (std::vector<const g_node*>{&c, &a}));
    EXPECT_EQ(listed(members_of_original(sub, a)), std::vector<const g_node*>{&a});
    EXPECT_TRUE(members_of_original(sub, b).empty());
    for (const g_node* node : {&c, &l, &a, &d}) EXPECT_TRUE(subproblem_has_member(sub, *node));
    EXPECT_FALSE(subproblem_has_member(sub, b));
    EXPECT_FALSE(subproblem_has_member(sub, o));
    EXPECT_TRUE(subproblem_has_fixed_member(sub, o));
    EXPECT_FALSE(subproblem_has_fixed_member(sub, a));
    EXPECT_TRUE(subproblem_has_entry(sub, *h.d("ab")));
    EXPECT_TRUE(subproblem_has_entry(sub, *h.d("da")));
    EXPECT_FALSE(subproblem_has_entry(sub, *h.d("bc")));

    // A member listed later is found once the lists have grown.
    sub.add_member(b);
    EXPECT_EQ(listed(members_at_location(sub, a)), (std::vector<const g_node*>{&o, &c, &a, &b}));
    EXPECT_TRUE(subproblem_has_member(sub, b));
    EXPECT_EQ(listed(members_of_original(sub, b)), std::vector<const g_node*>{&b});
}

// Every answer of the lookup about the given nodes and constraints, in the order asked.
std::vector<std::vector<const g_node*>> answers(const subproblem& sub, std::span<g_node* const> nodes,
                                                std::span<d_node* const> constraints) {
    std::vector<std::vector<const g_node*>> found;
    const std::vector<const g_node*> yes{nullptr};
    for (const g_node* node : nodes) {
        found.push_back(listed(members_at_location(sub, *node)));
        found.push_back(listed(members_of_cluster(sub, *node)));
        found.push_back(listed(members_of_original(sub, *node)));
        found.push_back(subproblem_has_member(sub, *node) ? yes : std::vector<const g_node*>{});
        found.push_back(subproblem_has_fixed_member(sub, *node) ? yes : std::vector<const g_node*>{});
    }
    for (const d_node* constraint : constraints)
        found.push_back(subproblem_has_entry(sub, *constraint) ? yes : std::vector<const g_node*>{});
    return found;
}

// The lookup of a sub-problem built afresh from the same lists.
std::vector<std::vector<const g_node*>> fresh_answers(const subproblem& sub, std::span<g_node* const> nodes,
                                                      std::span<d_node* const> constraints) {
    subproblem fresh(sub.members.front().node, gather_scope::component);
    for (const member_record& record : sub.fixed_members) fresh.add_fixed_member(*record.node);
    for (const member_record& record : sub.members) fresh.add_member(*record.node);
    for (const constraint_entry& entry : sub.entries) fresh.add_entry(*entry.node);
    return answers(fresh, nodes, constraints);
}

// An assembly forgets the lookup each time, and most leave its lists and their classes as they were: the
// tables kept then must be those that a fresh lookup makes, and a change of order or class must be seen.
TEST_F(SubproblemLookup, KeptAfterAnAssemblyAnswersAsAFreshOne) {
    g_node* const nodes[] = {&o, &a, &b, &c, &d, &l};
    d_node* const constraints[] = {h.d("ab"), h.d("bc"), h.d("da")};

    subproblem sub(&a, gather_scope::component);
    list_out_of_order(sub);
    const auto first = answers(sub, nodes, constraints);
    EXPECT_EQ(first, fresh_answers(sub, nodes, constraints));

    sub.forget_lookup();
    EXPECT_EQ(answers(sub, nodes, constraints), first);

    std::swap(sub.members[0], sub.members[2]);
    sub.forget_lookup();
    EXPECT_EQ(listed(members_at_location(sub, c)), (std::vector<const g_node*>{&o, &a, &c}));
    EXPECT_EQ(answers(sub, nodes, constraints), fresh_answers(sub, nodes, constraints));

    a.copy_class_ids(d);
    sub.forget_lookup();
    EXPECT_EQ(listed(members_at_location(sub, d)), (std::vector<const g_node*>{&a, &d}));
    EXPECT_EQ(answers(sub, nodes, constraints), fresh_answers(sub, nodes, constraints));

    std::swap(sub.entries[0], sub.entries[1]);
    sub.entries[1] = constraint_entry(*h.d("bc"));
    sub.forget_lookup();
    EXPECT_FALSE(subproblem_has_entry(sub, *h.d("ab")));
    EXPECT_EQ(answers(sub, nodes, constraints), fresh_answers(sub, nodes, constraints));
}

// What is worked out for a location reads the graph beyond the lists, which an assembly may change though it
// leaves the lists as they were: kept tables must work it out again.
TEST_F(SubproblemLookup, WorksOutWhatItRemembersForALocationAgainAfterAnAssembly) {
    subproblem sub(&a, gather_scope::component);
    list_out_of_order(sub);
    static g_node* outside;
    outside = &b;
    const location_fill fill = [](const subproblem&, std::span<g_node* const> at_location,
                                  std::vector<g_node*>& list) {
        list.assign(at_location.begin(), at_location.end());
        list.push_back(outside);
    };
    EXPECT_EQ(listed(remembered_for_location(sub, a, fill)), (std::vector<const g_node*>{&o, &c, &a, &b}));
    outside = &d;
    EXPECT_EQ(listed(remembered_for_location(sub, c, fill)), (std::vector<const g_node*>{&o, &c, &a, &b}));

    sub.forget_lookup();
    EXPECT_EQ(listed(remembered_for_location(sub, c, fill)), (std::vector<const g_node*>{&o, &c, &a, &d}));
}

} // namespace
} // namespace rkn::test
