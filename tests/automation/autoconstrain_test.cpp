/*
 * Checks automatic constraining from two sides. The Autoconstrain tests build a small sketch from
 * text, install callbacks that record proposals without adopting them, run the solver's
 * autoconstrain, and then compare what was recorded with what the geometry and tolerances allow.
 * The AutoconstrainTrial tests bypass the host: a guard object makes the partition and its context
 * current, puts trial constraints on the partition's own list, solves them, and asks whether each
 * is accepted. The recorded proposals are shared at namespace scope, so a test has to call listen
 * before its first run.
 */
#include "support/host.h"

#include "automation/constraining/constraint_trials.h"
#include "core/engine_core.h"
#include "graph/constraints/d_status.h"
#include "graph/constraints/kinds/equal_distance.h"
#include "graph/constraints/kinds/symmetric.h"
#include "graph/constraints/normal/normal.h"
#include "partition/partition.h"
#include "support/engine_of.h"
#include "support/splines.h"

#include <gtest/gtest.h>

#include <vector>

namespace rkn::test {
namespace {

// For a class, count is the number of its members and items holds them. For a single constraint,
// count is 2 or 3 according to the callback that was called, and items stays empty.
struct heard {
    RKN_d_type type;
    int count;
    std::vector<void*> items{};
};

// At namespace scope because the callbacks are lambdas without captures and can reach nothing
// local. Only listen empties both; a second run in the same test adds to what the first one left.
std::vector<heard> classes, constraints;

// A host that hears every proposal and adopts none.
void listen(host& h) {
    classes.clear();
    constraints.clear();
    h.replace_callbacks([](RKN_frustum_functions& table) {
        table.automatic_class = [](RKN_d_type type, int count, void**, void** items) {
            // Copies the pointers out of the array during the call, so a test can look at the
            // members after the run has ended.
            classes.push_back({type, count, {items, items + count}});
        };
        table.automatic_constraint = [](RKN_d_type type, void*, void*, void*, void*, const double*,
                                        const double*, double, double) {
            constraints.push_back({type, 2});
        };
        table.automatic_constraint3 = [](RKN_d_type type, void*, void*, void*, void*, void*, void*) {
            constraints.push_back({type, 3});
        };
    });
}

// Leaves the lists that it passes as null with a count of 0 empty; a test that needs pairs calls
// the solver itself.
void autoconstrain(host& h, int classes_wanted, double linear, double angular, g_node** axes = nullptr,
                   int axis_count = 0) {
    h.solver().autoconstrain(linear, angular, classes_wanted, nullptr, 0, nullptr, 0, nullptr, 0, axes,
                             axis_count, nullptr, 0, nullptr, 0);
}

// Bits of the classes_wanted argument, one for each kind of proposal that a run is asked for.
constexpr int parallel_class = 16, symmetric_class = 2, coincident_class = 4;

TEST(Autoconstrain, NearlyParallelLinesMakeOneClass) {
    // b and c lean by about 0.00001 to either side of a, so they are 0.00002 apart at most, within
    // the 0.0001 allowed; d, at 45 degrees, stays out. That gives the count of 3.
    host h("line a 0 0 1 0 \n line b 0 1 1 0.00001 \n line c 0 2 1 -0.00001 \n line d 0 3 1 1 \n evaluate");
    listen(h);
    autoconstrain(h, parallel_class, 1e-6, 1e-4);
    ASSERT_EQ(classes.size(), 1u);
    EXPECT_EQ(classes[0].type, RKN_PARALLEL);
    EXPECT_EQ(classes[0].count, 3);
    EXPECT_TRUE(constraints.empty());
}

// The centre point of a circle does not stand for their location.
TEST(Autoconstrain, ACircleStandsForTheLocationOfItsCentrePoint) {
    host h("point p 0 0 \n circle c1 0 0 1 \n concentric k p c1 \n circle c2 0.0000001 0 2 \n evaluate");
    listen(h);
    autoconstrain(h, 8, 1e-6, 1e-6);
    ASSERT_EQ(classes.size(), 1u);
    EXPECT_EQ(classes[0].type, RKN_CONCENTRIC);
    // c2 lies 0.0000001 from both p and c1, within the tolerance, so three geometries share the
    // location. Two members without p leave c1 and c2.
    ASSERT_EQ(classes[0].count, 2);
    for (void* item : classes[0].items) EXPECT_NE(item, &h["p"]);
}

TEST(Autoconstrain, AHostThatAdoptsNothingKeepsItsModel) {
    // p is 0.0000005 off the line and q 0.00000001, both under 0.000001, while p and q are 3
    // apart: one proposal for each point with the line and none between the points.
    host h("point p 0 0.0000005 \n line l 0 0 1 0 \n point q 3 0.00000001 \n evaluate");
    listen(h);
    autoconstrain(h, coincident_class, 1e-6, 1e-6);
    EXPECT_EQ(constraints.size(), 2u);
    EXPECT_EQ(h.g("p")->owner_partition()->autodim_constraint_list.size(), 0);
    EXPECT_EQ(h.g("p")->owner_partition()->constraint_list.size(), 0);
    // Compared exactly: a point left moved onto the line, even by this little, would fail here.
    EXPECT_EQ(h.at("p"), (vec2{0, 0.0000005}));
    h.evaluate();
    EXPECT_EQ(h.status("p"), "G_UNDER_DEFINED");
}

TEST(Autoconstrain, SymmetryNeedsAnAxis) {
    // The mirror image of a in y is (2, 1), and b is 0.0000001 away from it. The line y is in the
    // model for both runs, but only the second one lists it as an axis.
    host h("point a -2 1 \n point b 2.0000001 1 \n line y 0 0 0 1 \n evaluate");
    listen(h);
    autoconstrain(h, symmetric_class, 1e-6, 1e-6);
    EXPECT_TRUE(constraints.empty());
    g_node* axes[] = {h.g("y")};
    autoconstrain(h, symmetric_class, 1e-6, 1e-6, axes, 1);
    ASSERT_EQ(constraints.size(), 1u);
    EXPECT_EQ(constraints[0].type, RKN_SYMMETRIC);
    EXPECT_EQ(constraints[0].count, 3);
}

TEST(Autoconstrain, EqualDistancesMakeAClassOfPairs) {
    host h("point a 0 0 \n point b 3 0 \n point c 0 5 \n point d 3.0000001 5 \n point e 9 9 \n point f 9 10 "
           "\n evaluate");
    listen(h);
    // Read two at a time: a-b is 3 long, c-d 3.0000001 and e-f 1. The first two match within the
    // tolerance, and the class counts their four ends, not two pairs. The length passed is
    // likewise 6 points.
    g_node* pairs[] = {h.g("a"), h.g("b"), h.g("c"), h.g("d"), h.g("e"), h.g("f")};
    h.solver().autoconstrain(1e-6, 1e-6, 512, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0,
                             pairs, 6);
    ASSERT_EQ(classes.size(), 1u);
    EXPECT_EQ(classes[0].type, RKN_EQUAL_DISTANCE);
    EXPECT_EQ(classes[0].count, 4);
    EXPECT_TRUE(constraints.empty());
}

TEST(Autoconstrain, ARefusedContactMayStandBetweenOtherMembersOfItsCluster) {
    host h("point p 0 0.0000005 \n point q 0 0.0000005 \n coincident pq p q \n line l 0 0 1 0 \n evaluate");
    static void* refused;
    // Assigned apart from the declaration, because the initialiser of a static runs only once, and
    // a repeated test has a new host with other addresses.
    refused = &h["p"];
    listen(h);
    // Adds the weight to the table that listen has filled; the proposal counted below still
    // arrives through the callback set there. With p refused, the contact with l can still be
    // proposed through q, which lies at the same place.
    h.replace_callbacks([](RKN_frustum_functions& table) {
        table.autocon_weight = [](RKN_d_type, void*, void*, void* g1, void* g2, const double*, const double*,
                                  double, double) { return g1 == refused || g2 == refused ? -1.0 : 1.0; };
    });
    autoconstrain(h, coincident_class, 1e-6, 1e-6);
    EXPECT_EQ(constraints.size(), 1u);
    h.replace_callbacks([](RKN_frustum_functions& table) {
        table.autocon_weight = [](RKN_d_type, void*, void*, void*, void*, const double*, const double*,
                                  double, double) { return -1.0; };
    });
    // Cleared by hand, since listen is not called again and the proposal of the first run would
    // still be there.
    constraints.clear();
    autoconstrain(h, coincident_class, 1e-6, 1e-6);
    EXPECT_TRUE(constraints.empty());
}

TEST(Autoconstrain, ProposesNothingBeyondTheTolerances) {
    // The distance of p from l and the lean of m are both 0.001, ten times the tolerance. The mask
    // 1023 includes the bits of the classes that the other tests ask for.
    host h("point p 0 0.001 \n line l 0 0 1 0 \n line m 0 1 1 0.001 \n evaluate");
    listen(h);
    autoconstrain(h, 1023, 1e-4, 1e-4);
    EXPECT_TRUE(constraints.empty());
    EXPECT_TRUE(classes.empty());
}

// A cubic through four control vectors, the last two lifted by `lift`.
item& add_cubic(host& h, const std::string& name, RKN_bs_rigidity rigidity, double lift) {
    // The controls are x, y pairs: (0, 0), (1, 2), (2, 2 + lift), (3, lift).
    return add_cubic_by_controls(h, name, {0, 0, 1, 2, 2, 2 + lift, 3, lift}, rigidity);
}

constexpr int identical_class = 1;

// Only splines that keep their shape can be one curve.
TEST(Autoconstrain, IdenticalSplinesMustBothBeRigid) {
    for (const RKN_bs_rigidity second : {RKN_BS_RIGIDITY_RIGID, RKN_BS_RIGIDITY_FLEXIBLE}) {
        SCOPED_TRACE(second);
        host h;
        add_cubic(h, "s", RKN_BS_RIGIDITY_RIGID, 0);
        // Lifted by 0.00000001, t is within the tolerance of s in both rounds, so only its
        // rigidity decides. u, lifted by 0.5, is too far away to join either of them.
        add_cubic(h, "t", second, 1e-8);
        add_cubic(h, "u", RKN_BS_RIGIDITY_RIGID, 0.5);
        h.evaluate();
        listen(h);
        autoconstrain(h, identical_class, 1e-6, 1e-6);
        if (second == RKN_BS_RIGIDITY_FLEXIBLE) {
            EXPECT_TRUE(classes.empty());
            continue;
        }
        ASSERT_EQ(classes.size(), 1u);
        EXPECT_EQ(classes[0].type, RKN_COINCIDENT);
        EXPECT_EQ(classes[0].count, 2);
    }
}

// Two splines proposed coincident are as far apart as their widest gap along the first.
TEST(Autoconstrain, SplinesAreSampledForTheirDeviation) {
    host h;
    add_cubic(h, "s", RKN_BS_RIGIDITY_RIGID, 0);
    add_cubic(h, "t", RKN_BS_RIGIDITY_RIGID, 0.001);
    autocon_candidate c{.holder = std::make_unique<value_holder>(d_type::coincident)};
    c.nodes = {h.g("s"), h.g("t"), nullptr, nullptr};
    autocon_candidate_deviation(c);
    EXPECT_NEAR(c.deviation, 0.001, 1e-12); // at the end, where only the last control point counts
    // The call fills in the deviation but leaves this flag as it was.
    EXPECT_FALSE(c.deviation_known);
}

// Trials made and solved inside the engine, as automatic constraining makes them.
class trials {
public:
    // Needs a geometry named a in the host, whose partition it takes. The members are initialised
    // in the order of their declaration: the context is found through part_, so part_ has to stay
    // first.
    explicit trials(host& h)
        : part_(*h.g("a")->owner_partition()), context_(core_of(part_).context), scope_(part_) {
        part_.kind = evaluation_kind::autoconstrain;
    }
    // The body runs before the members are destroyed, so the clean-up still has the context and
    // partition current. The loop ends only because unlink takes a node off the list.
    ~trials() {
        part_.clear_status_data();
        while (d_node* left = part_.autodim_constraint_list.first()) left->unlink();
        part_.invalidate();
        set_position_mode(position_mode::original);
        part_.kind = evaluation_kind::none;
    }
    // The ends go to the node's constructor in the order given, followed by the list that it
    // joins. The caller does not delete the node; the destructor unlinks what is still listed.
    template <class Node, class... Ends>
    Node& make(Ends&... ends) {
        value_source source{.holder = std::make_unique<value_holder>(d_type::coincident)};
        Node* made = new Node(ends..., part_.autodim_constraint_list, std::move(source));
        made->reset();
        made->refresh();
        return *made;
    }
    // Chosen when no node class is named, since the template cannot deduce one. The holder gets
    // the same type as the node.
    d_node& make(d_type type, g_node& a, g_node& b) {
        d_node* made = new d_node(type, a, b, part_.autodim_constraint_list,
                                  {.holder = std::make_unique<value_holder>(type)});
        made->reset();
        made->refresh();
        return *made;
    }
    bool solve() { return autocon_solve(part_); }

private:
    partition& part_;
    context_scope context_;
    partition_scope scope_;
};

// Each kind of trial is refused for its own reason, and accepted once that reason is gone. The analysis gives
// the reasons rarely on so small a sketch; where it does not, the test gives them.
TEST(AutoconstrainTrial, IsRefusedForEachReasonOfItsKind) {
    host h("point a -2 1 \n point b 2 1 \n point c 0 5 \n point d 4 5 \n line y 0 0 0 1 \n "
           "line e 0 0 1 0 \n point g 9 9 \n point k 9 12 \n fix g k \n evaluate");
    trials t(h);
    g_node &a = *h.g("a"), &b = *h.g("b"), &c = *h.g("c"), &d = *h.g("d"), &y = *h.g("y");
    // Solved in name alone, before the analysis has taken them apart.
    for (d_node* unmade : {static_cast<d_node*>(&t.make<symmetric_d_node>(a, b, y)),
                           static_cast<d_node*>(&t.make<equal_distance_d_node>(a, b, c, d))}) {
        unmade->set_status(node_status::well_defined);
        EXPECT_FALSE(autocon_trial_accepted(*unmade));
        unmade->unlink();
    }
    symmetric_d_node& mirror = t.make<symmetric_d_node>(a, b, y);
    equal_distance_d_node& equal = t.make<equal_distance_d_node>(a, b, c, d);
    // The values already hold: a and b mirror each other in y, and a-b and c-d are both 4 long.
    // Only between_fixed has two fixed ends, which leave its distance nothing to decide.
    d_node& plain = t.make(d_type::distance, a, *h.g("e"));
    d_node& between_fixed = t.make(d_type::distance, *h.g("g"), *h.g("k"));
    ASSERT_TRUE(t.solve());
    for (d_node* trial : {static_cast<d_node*>(&mirror), static_cast<d_node*>(&equal), &plain})
        EXPECT_TRUE(autocon_trial_accepted(*trial)) << static_cast<int>(trial->type());
    EXPECT_FALSE(autocon_trial_accepted(between_fixed));

    // The same redundant trial gets both answers: refused at first, accepted once the option asks
    // for the most constraints.
    plain.set_status(node_status::redundant);
    EXPECT_FALSE(autocon_trial_accepted(plain));
    h.solver().set_option(RKN_OP_AUTOCON_MAX_CONSTRAINTS);
    EXPECT_TRUE(autocon_trial_accepted(plain));
    h.solver().set_option(RKN_OP_AUTOCON_MIN_CONSTRAINTS);
}

// Of two normals that say the same, the one that leads stands for both.
TEST(AutoconstrainTrial, ANormalStandsOnlyWhereItLeads) {
    host h("point a 0 0 \n line x 0 0 1 0 \n circle y 0 0 2 \n evaluate");
    trials t(h);
    normal_d_node& normal = t.make<normal_d_node>(*h.g("x"), *h.g("y"));
    // No solve is run here; the status is given by hand, so that the leader alone makes the
    // difference between the two answers.
    normal.set_status(node_status::well_defined);
    EXPECT_TRUE(autocon_trial_accepted(normal));
    normal_d_node& other = t.make<normal_d_node>(*h.g("x"), *h.g("y"));
    normal.leader = &other;
    EXPECT_FALSE(autocon_trial_accepted(normal));
    // Leads itself again before the destructor of t unlinks both nodes, so it no longer refers to
    // the other one.
    normal.leader = &normal;
}

} // namespace
} // namespace rkn::test
