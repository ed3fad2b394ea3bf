// The links by which a growth search ties geometry that has left a set to its copy inside it.
#include "numeric/assembly/freedom_layout.h"
#include "numeric/growth/growth_round.h"
#include "numeric/whole_sketch.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace rkn::test {
namespace {

// The set of O and m is split at both: O, held, and m, which the distance to c7 places, leave it, each with a
// copy inside it that the set carries, and the relation between them stays with the set.
constexpr const char* split_set = R"(
    point O 0 0
    line X 0 0 1 0
    line Y 0 0 0 1
    fix O X Y
    line l4 5 -10 0 1
    line m 0 1 1 0
    circle c7 0 0 1
    set s0 O m
    coincident k0 O l4
    distance k2 c7 m 1
    re_evaluate
    coincident k6 l4 X
    evaluate minimum_move
)";

class attempt final : public subproblem {
public:
    attempt() : subproblem(nullptr, gather_scope::component) {}
    bool solves_partition() const override { return true; }
    bool is_growth_search() const override { return true; }
};

// One search, as it stands after its first round, over the partition of the host's sketch.
class seeded_search {
public:
    // With `own_direction` the copy of m is first given a direction class of its own.
    explicit seeded_search(host& sketch, bool own_direction = false)
        : h(sketch), part(*h.g("m")->owner_partition()), call(core_of(part)), entered(part),
          copy_of_m(*h.g("m")->sub_node_at(0)), copy_of_o(*h.g("O")->sub_node_at(0)),
          internal_before(part.internal_constraint_list.snapshot()) {
        if (own_direction) copy_of_m.set_direction_id(part.fresh_class_id());
        grown.emplace(*h.g("m"));
    }

    // What the attempt holds, assembled as its solve assembles it.
    bool assemble() {
        if (!grown->grow(sub)) return false;
        for (const constraint_entry& entry : sub.entries) entry.node->as_d_node()->attach_halves();
        subproblem_prepare(sub);
        return subproblem_build_system(sub, {}).built;
    }

    int rows_of(const d_node& constraint) const {
        for (const constraint_entry& entry : sub.entries)
            if (entry.node == &constraint) return entry.equation ? entry.equation->row_count : 0;
        return -1;
    }
    bool shares_rotation(const char* a, const char* b) const {
        const g_node &first = *h.g(a), &second = *h.g(b);
        const int turn_of_first = rotation_freedom_index(sub, first),
                  turn_of_second = rotation_freedom_index(sub, second);
        // A node with no rotation, a circle, shares none.
        if (turn_of_first == no_freedom || turn_of_second == no_freedom) return false;
        return first.member->freedoms[turn_of_first].owner == second.member->freedoms[turn_of_second].owner;
    }

    host& h;
    partition& part;
    call_scope call;
    partition_scope entered;
    g_node &copy_of_m, &copy_of_o;
    std::vector<d_node*> internal_before;
    std::optional<growth_set> grown;
    attempt sub;
};

std::vector<std::string> members_of(const host& h, const std::vector<member_record>& records) {
    std::vector<std::string> names;
    for (const member_record& record : records)
        for (const char* name : {"O", "m", "c7", "s0", "l4", "X"})
            if (record.node == h.g(name)) names.push_back(name);
    std::sort(names.begin(), names.end());
    return names;
}

TEST(GrowthSearch, TiesWhatLeftASplitSetToItsCopiesThereAndSolvesWithThem) {
    host h(split_set);
    seeded_search search(h);
    g_node &o = *h.g("O"), &m = *h.g("m");
    ASSERT_EQ(search.copy_of_o.parent_set(), h.g("s0"));
    ASSERT_EQ(search.copy_of_m.parent_set(), h.g("s0"));

    // O and m are one geometry with their copies, and m is parallel to its own; each link holds at the
    // node's end only, so that walks go from the node into the set and not back.
    const std::vector<d_node*>& links = search.grown->seed_links();
    ASSERT_EQ(links.size(), 3u);
    const struct {
        g_node* node;
        g_node* copy;
        d_type type;
    } expected[] = {{&o, &search.copy_of_o, d_type::coincident},
                    {&m, &search.copy_of_m, d_type::coincident},
                    {&m, &search.copy_of_m, d_type::parallel}};
    for (std::size_t i = 0; i < links.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(&links[i]->first(), expected[i].node);
        EXPECT_EQ(&links[i]->second(), expected[i].copy);
        EXPECT_EQ(links[i]->type(), expected[i].type);
        EXPECT_EQ(links[i]->bundle, expected[i].type == d_type::coincident);
        EXPECT_TRUE(links[i]->first_edge().is_attached());
        EXPECT_FALSE(links[i]->second_edge().is_attached());
        EXPECT_TRUE(same_cluster(*expected[i].node, *expected[i].copy));
    }

    // Grown from m: the set and c7 move with it, O holds the set's copy of it in place.
    ASSERT_TRUE(search.assemble());
    EXPECT_EQ(members_of(h, search.sub.members), (std::vector<std::string>{"c7", "m", "s0"}));
    EXPECT_EQ(members_of(h, search.sub.fixed_members), (std::vector<std::string>{"O"}));
    // m turns with the set, whose copy of it shares its direction class: the link adds one row, that keeps
    // the copy on m, and the parallel none. The held point shares nothing with the set, which keeps its
    // own shift: its link adds the two rows that put the copy on O.
    EXPECT_TRUE(search.shares_rotation("m", "s0"));
    EXPECT_FALSE(search.shares_rotation("c7", "s0"));
    EXPECT_EQ(search.rows_of(*links[0]), 2);
    EXPECT_EQ(search.rows_of(*links[1]), 1);
    EXPECT_EQ(search.rows_of(*links[2]), 0);
    EXPECT_EQ(search.rows_of(*h.d("k2")), 1);
    EXPECT_EQ(search.sub.row_count, 4);
    EXPECT_EQ(search.sub.unknown_count, 3 + 3 + 2 - 1);
    delete_equations(search.sub);
    subproblem_reset_members(search.sub);

    subproblem_prepare(search.sub);
    EXPECT_EQ(subdiagram_solve(search.sub, {.restore_first = true}), solve_result::solved);
    EXPECT_LT(distance(search.copy_of_o.geometry().generic_point(), o.geometry().generic_point()), 1e-12);

    // The links go with the search.
    search.grown.reset();
    EXPECT_EQ(search.part.internal_constraint_list.snapshot(), search.internal_before);
}

// A copy takes its source's classes when it is made, so the link has nothing to merge. Where the classes had
// come apart, the line takes its copy's, turns with the set, and the parallel that the identity implies
// goes with the search too.
TEST(GrowthSearch, MakesALineOneWithItsCopyInTheCopysClasses) {
    host h(split_set);
    seeded_search search(h, true);
    const g_node& m = *h.g("m");
    EXPECT_EQ(m.direction_id(), search.copy_of_m.direction_id());
    EXPECT_TRUE(same_cluster(m, search.copy_of_m));
    const std::vector<d_node*>& links = search.grown->seed_links();
    EXPECT_EQ(std::count_if(links.begin(), links.end(),
                            [&](const d_node* link) {
                                return link->is(d_type::parallel) && &link->first() == &m &&
                                       &link->second() == &search.copy_of_m;
                            }),
              2);
    for (const d_node* link : links) EXPECT_FALSE(link->second_edge().is_attached());

    ASSERT_TRUE(search.assemble());
    EXPECT_TRUE(search.shares_rotation("m", "s0"));
    EXPECT_EQ(search.sub.row_count, 4);
    EXPECT_EQ(search.sub.unknown_count, 7);
    delete_equations(search.sub);
    subproblem_reset_members(search.sub);

    search.grown.reset();
    EXPECT_EQ(search.part.internal_constraint_list.snapshot(), search.internal_before);
    EXPECT_EQ(m.direction_id(), search.copy_of_m.direction_id());
}

} // namespace
} // namespace rkn::test
