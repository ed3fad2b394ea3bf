// The walk over a partition's constraints reaches each of them when the lists have changed since the walk
// before, whatever it remembers of that walk. The walk that derives every constraint's side shows it.

#include "graph/constraints/d_node.h"
#include "partition/chirality.h"
#include "partition/constraint_walk.h"
#include "support/figure.h"
#include "support/side_flips.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace rkn::test {
namespace {

// Long enough that walks over the list are recorded.
constexpr int point_count = 200;

std::string points_on_a_line() {
    std::string names;
    for (int i = 0; i < point_count; ++i) names += " p" + std::to_string(i);
    return "lines l; points" + names + "; on l" + names;
}

int missed_by_walk(partition& p) {
    flip_every_side(p);
    update_partition_chirality(p);
    int missed = 0;
    for (d_node* constraint : constraints_of(p)) missed += constraint->data()->side_flipped ? 1 : 0;
    return missed;
}

d_node& nth(constraint_ring& list, int n) {
    for (d_node& constraint : list)
        if (n-- == 0) return constraint;
    return *list.first();
}

// Spreads the constraints over memory in ring order, so that the walk fetches ahead by its record.
void shuffle(constraint_ring& list) {
    std::vector<d_node*> members;
    for (d_node& constraint : list) members.push_back(&constraint);
    for (int i = 0; i < point_count; ++i)
        members[static_cast<std::size_t>(i * 37 % point_count)]->move_first();
}

// The constraints that a walk which fetches only their data visits, in the order of visiting.
std::vector<d_node*> walked_for_data(partition& p) {
    std::vector<d_node*> visited;
    const auto visit = [&](d_node& constraint) { visited.push_back(&constraint); };
    walk_constraint_list<walk_reads::data_only>(p.constraint_list, p.constraint_walk.lists[0], visit);
    walk_constraint_list<walk_reads::data_only>(p.internal_constraint_list, p.constraint_walk.lists[1],
                                                visit);
    return visited;
}

// The same, for the walk that takes the members from its record while that is current.
std::vector<d_node*> walked_by_record(partition& p) {
    std::vector<d_node*> visited;
    const auto visit = [&](d_node& constraint) { visited.push_back(&constraint); };
    walk_constraints_by_record(p.constraint_list, p.constraint_walk.lists[0], visit);
    walk_constraints_by_record(p.internal_constraint_list, p.constraint_walk.lists[1], visit);
    return visited;
}

struct change {
    const char* name;
    std::function<void(partition&)> apply;
};

std::vector<change> changes_between_walks() {
    return {
        {"none", [](partition&) {}},
        {"reordered", [](partition& p) { nth(p.constraint_list, 40).move_first(); }},
        {"moved to the last place", [](partition& p) { nth(p.constraint_list, 3).move_last(); }},
        {"erased ahead of the walk", [](partition& p) { nth(p.constraint_list, 30).unlink(); }},
        {"moved to the engine's list",
         [](partition& p) { nth(p.constraint_list, 10).move_to(p.internal_constraint_list); }},
        {"back to the host's list",
         [](partition& p) { p.internal_constraint_list.first()->move_to(p.constraint_list); }},
    };
}

TEST(ConstraintWalk, ReachesEveryConstraintWhenTheListsChangeBetweenWalks) {
    figure f(points_on_a_line());
    partition& p = f.part();
    ASSERT_EQ(p.constraint_list.size(), point_count);
    shuffle(p.constraint_list);
    EXPECT_EQ(missed_by_walk(p), 0);
    EXPECT_TRUE(p.constraint_walk.lists[0].scattered);
    for (const change& c : changes_between_walks()) {
        c.apply(p);
        EXPECT_EQ(missed_by_walk(p), 0) << c.name;
        EXPECT_EQ(missed_by_walk(p), 0) << c.name << ", walked again";
    }
    EXPECT_EQ(static_cast<int>(constraints_of(p).size()), point_count - 1);
}

TEST(ConstraintWalk, ThatFetchesOnlyDataVisitsTheListsAsTheyStand) {
    figure f(points_on_a_line());
    partition& p = f.part();
    shuffle(p.constraint_list);
    EXPECT_EQ(walked_for_data(p), constraints_of(p));
    EXPECT_TRUE(p.constraint_walk.lists[0].scattered);
    for (const change& c : changes_between_walks()) {
        c.apply(p);
        EXPECT_EQ(walked_for_data(p), constraints_of(p)) << c.name;
        EXPECT_EQ(walked_for_data(p), constraints_of(p)) << c.name << ", walked again";
    }
}

// Each change leaves the record of the walk before it stale, and the walk follows the ring instead.
TEST(ConstraintWalk, ByItsRecordVisitsTheListsAsTheyStand) {
    figure f(points_on_a_line());
    partition& p = f.part();
    shuffle(p.constraint_list);
    EXPECT_EQ(walked_for_data(p), constraints_of(p));
    for (const change& c : changes_between_walks()) {
        c.apply(p);
        EXPECT_EQ(walked_by_record(p), constraints_of(p)) << c.name;
        EXPECT_EQ(walked_by_record(p), constraints_of(p)) << c.name << ", walked again";
    }
}

} // namespace
} // namespace rkn::test
