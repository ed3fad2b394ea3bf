// The system that a sub-problem assembles: which freedoms are shared, held or counted.
#include "graph/implied_constraints.h"
#include "graph/unknowns/radius_carrier.h"
#include "kinds/splines/conditions/interpolation_condition.h"
#include "kinds/splines/spline_node.h"
#include "numeric/assembly/freedom_layout.h"
#include "numeric/assembly/gauge.h"
#include "numeric/assembly/relations.h"
#include "numeric/assembly/unknown_sharing.h"
#include "numeric/drawn_subproblem.h"
#include "numeric/equations/equation.h"
#include "numeric/solve/repeated_lengths.h"
#include "numeric/whole_sketch.h"
#include "resolution/proxy/member_proxy.h"
#include "support/engine_of.h"
#include "support/figure.h"
#include "support/near.h"
#include "support/small_stack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

namespace rkn::test {
namespace {

// A radius that a variable carries gives no length, so a sub-problem that nothing else sizes holds its scale
// at the circle; a radius of the host's own gives the scale, and nothing is held.
TEST(Assembly, HoldsTheScaleAtACircleWhoseRadiusAVariableCarries) {
    for (const bool carried : {true, false}) {
        host h(std::string("circle c 0 0 2 \n radius r c 2 \n point p 2 0 \n coincident k p c") +
               (carried ? " \n variable v of r" : ""));
        partition& part = *h.g("c")->owner_partition();
        const call_scope call(core_of(part));
        const partition_scope entered(part);
        for (const gather_scope scope : {gather_scope::component, gather_scope::restricted}) {
            SCOPED_TRACE(testing::Message() << carried << int(scope));
            subproblem sub(h.g("c"), scope);
            sub.add_member(*h.g("c"));
            sub.add_member(*h.g("p"));
            sub.add_entry(*h["r"].as<r_node>());
            sub.add_entry(*h.d("k"));
            sub.setup_members();
            EXPECT_TRUE(pin_scale(sub));
            EXPECT_EQ(h.g("c")->member->freedoms[circle_radius_freedom].state,
                      carried ? freedom_state::gauge : freedom_state::free);
        }
    }
}

// An attempt assembles the same sub-problem again, and its counts must not carry over from the one before.
TEST(Assembly, CountsTheSameOnEveryAttempt) {
    host h(
        "circle c 0 0 2 \n fix c \n circle d 5 0 1 \n point p 2 0 \n coincident k p c \n concentric e p d \n"
        "evaluate");
    whole_sketch sub(*h.d("k"));
    ASSERT_TRUE(sub.assemble());
    const int unknowns = sub.unknown_count, constants = sub.constant_count;
    // The fixed circle's radius, and that of the free one, on which only a concentricity acts.
    EXPECT_EQ(sub.constant_radius_count, 2);
    ASSERT_TRUE(sub.assemble());
    EXPECT_EQ(sub.unknown_count, unknowns);
    EXPECT_EQ(sub.constant_count, constants);
    EXPECT_EQ(sub.constant_radius_count, 2);
}

TEST(Assembly, SharesOneRotationAlongALongChainOfParallelsOnASmallStack) {
    constexpr int lines = 20000;
    std::string script;
    for (int i = 0; i < lines; ++i) {
        const std::string name = "l" + std::to_string(i);
        script += "line " + name + " 0 " + std::to_string(i) + " 1 " + std::to_string(1e-3 * (i % 7)) + "\n";
        if (i > 0)
            script += "parallel k" + std::to_string(i) + " l" + std::to_string(i - 1) + " " + name + "\n";
    }
    host h(script + "evaluate");
    whole_sketch sub(*h.d("k1"));
    on_small_stack([&] { ASSERT_TRUE(sub.assemble()); });
    const member_record& first = *h.g("l0")->member;
    for (int i = 1; i < lines; ++i) {
        const member_record& line = *h.g("l" + std::to_string(i))->member;
        ASSERT_EQ(line.column(line_rotation_freedom), first.column(line_rotation_freedom)) << i;
        ASSERT_TRUE(lies_at(h.g("l" + std::to_string(i))->geometry().line_direction(),
                            h.g("l0")->geometry().line_direction(), 1e-12))
            << i;
    }
}

// A line turns by its unknown over the model's size, an ellipse over its radius: two that share a rotation
// must turn by the same angle for the same step, whether the sub-problem is solved or only its ranks are
// looked at.
TEST(Assembly, ALineAndAnEllipseThatShareARotationStayParallelUnderAnyStep) {
    for (const assembly_purpose purpose : {assembly_purpose::solve, assembly_purpose::rank_analysis}) {
        host h("ellipse e 0 0 1 0 5 3 \n line l 0 8 1 0 \n point p 9 0 \n fix p \n parallel k e l \n"
               "distance d p l 7 \n evaluate");
        whole_sketch sub(*h.d("k"));
        ASSERT_TRUE(sub.assemble(purpose));
        const member_record &ellipse = *h.g("e")->member, &line = *h.g("l")->member;
        const int turn = rotation_freedom_index(sub, *h.g("e"));
        ASSERT_TRUE(ellipse.has_unknown(turn));
        ASSERT_EQ(ellipse.column(turn), line.column(line_rotation_freedom));
        jig_unknowns(sub, 4);
        const vec2 axis = h.g("e")->geometry().ellipse_direction(),
                   along = h.g("l")->geometry().line_direction();
        EXPECT_GT(std::abs(cross(axis, vec2{1, 0})), 1e-3) << "the step turns them";
        EXPECT_NEAR(cross(axis, along), 0, 1e-12) << int(purpose);
    }
}

// Coincidences that contradict each other can put two fixed lines that cross into one class of directions.
// Each keeps its own rotation, as one shared rotation would seem to turn a member onto both; lines that are
// parallel to the rounding share theirs.
TEST(Assembly, FixedLinesThatCrossKeepTheirOwnRotationsInOneDirectionClass) {
    struct fixed_pair {
        const char* y_direction;
        bool shares;
    };
    for (const fixed_pair& pair : {fixed_pair{"0 1", false}, fixed_pair{"1 1e-12", true}}) {
        host h(std::string("line X 0 0 1 0 \n line Y 0 0 ") + pair.y_direction +
               " \n fix X Y \n line l 0 5 0 1 \n coincident a X l \n coincident b Y l \n evaluate");
        drawn_subproblem sub(h, {"l", "X", "Y"}, {"a", "b"});
        ASSERT_TRUE(subproblem_build_system(sub, {}).built);
        ASSERT_TRUE(same_direction_id(*h.g("X"), *h.g("Y")));
        const member_record *x = h.g("X")->member, *y = h.g("Y")->member;
        ASSERT_TRUE(x && y);
        EXPECT_EQ(y->freedoms[line_rotation_freedom].owner == x, pair.shares) << pair.y_direction;
    }
}

// An offset takes the unknowns of its base when the two are made one; its distance keeps a row of its own.
TEST(Assembly, OffsetMadeOneWithItsBaseSharesItsUnknownsAndKeepsItsDistanceRow) {
    host h("ellipse e 0 0 1 0 4 2 \n");
    h.add_offset("o", "e", RKN_OFFSET_OUTSIDE, 0.3);
    h.run("coincident k e o \n evaluate");
    ASSERT_EQ(h.status("k"), "D_SOLVED");
    EXPECT_NEAR(h["o"].value, 0, 1e-8);

    whole_sketch sub(*h.d("k"));
    ASSERT_TRUE(sub.assemble());
    const member_record &base = *h.g("e")->member, &offset = *h.g("o")->member;
    ASSERT_EQ(offset.freedom_count, base.freedom_count + 1);
    for (int i = 0; i < base.freedom_count; ++i) EXPECT_EQ(offset.column(i), base.column(i)) << i;
    EXPECT_GE(offset.column(base.freedom_count), 0);
    ASSERT_NE(h.d("k")->entry->equation, nullptr);
    EXPECT_EQ(h.d("k")->entry->equation->row_count, 1);
}

// An offset moves with its root, so a sub-problem that holds an offset but not its root cannot be assembled.
TEST(Assembly, OffsetWithoutItsRootIsNotAssembled) {
    host h("ellipse e 0 0 1 0 4 2 \n fix e \n point q 0 3");
    h.add_offset("o", "e", RKN_OFFSET_OUTSIDE, 1);
    h.run("coincident on q o \n evaluate");
    ASSERT_EQ(h.unsolved(), std::vector<std::string>{});
    for (const bool with_root : {true, false}) {
        partition& part = *h.g("o")->owner_partition();
        const call_scope call(core_of(part));
        const partition_scope entered(part);
        subproblem sub(h.g("o"), gather_scope::component);
        if (with_root) sub.add_fixed_member(*h.g("e"));
        for (const char* name : {"o", "q"}) sub.add_member(*h.g(name));
        sub.add_entry(*h.d("on"));
        subproblem_prepare(sub);
        EXPECT_EQ(subproblem_build_system(sub, {}).built, with_root);
        delete_equations(sub);
        subproblem_reset_members(sub);
    }
}

// A line that shares the turn of a spline's slope is put on the slope's line before the solve, or a quarter
// turn from it where its direction class makes it perpendicular: a shared unknown keeps the relation only
// where it holds already.
TEST(Assembly, LineSharingTheTurnOfASplinesSlopeIsTurnedAsItsDirectionClassSays) {
    for (const bool perpendicular : {false, true}) {
        SCOPED_TRACE(perpendicular);
        figure f("point a -4 0; point b 0 4; point c -4 8; line m 3 1 1 0.2; "
                 "conditioned_spline s a b c slope 0.5 0 1");
        const call_scope call(core_of(f.part()));
        const auto& conditions = node_cast<spline_g_node>(f["s"])->conditions();
        const auto slope = std::find_if(conditions.begin(), conditions.end(), [](const auto* c) {
            return c->type == condition_type::first_derivative;
        });
        ASSERT_NE(slope, conditions.end());
        g_node* help = (*slope)->geometry();
        ASSERT_TRUE(help && help->is_line());
        g_node& line = f["m"];
        subproblem sub(&f["s"], gather_scope::component);
        for (g_node* member : {&f["s"], help, &line}) sub.add_member(*member);
        sub.setup_members();
        line.member->freedoms[line_rotation_freedom].owner =
            help->member->freedoms[line_rotation_freedom].owner;
        help->set_direction_id(7);
        line.set_direction_id(perpendicular ? -7 : 7);
        align_spline_condition_lines(sub);
        const vec2 slope_line = help->geometry().line_direction(), along = line.geometry().line_direction();
        EXPECT_NEAR(std::abs(cross(slope_line, vec2{0, 1})), 0, 1e-9) << "the slope's own line";
        EXPECT_NEAR(perpendicular ? dot(slope_line, along) : cross(slope_line, along), 0, 1e-12);
    }
}

// Stand-ins for two concentric circles are made one with them, so the concentricity of the stand-ins repeats
// theirs and gets no equation of its own. One between a stand-in and a circle itself repeats nothing.
TEST(Assembly, ARelationBetweenStandInsOfItsEndsRepeatsIt) {
    host h("circle c 0 0 2 \n circle d 0 0 3 \n concentric k c d");
    partition& part = *h.g("c")->owner_partition();
    const call_scope call(core_of(part));
    const partition_scope entered(part);
    g_node &c = *h.g("c"), &d = *h.g("d");
    g_node &c2 = make_proxy_node(c, part.unknown_list), &d2 = make_proxy_node(d, part.unknown_list);
    d_node& repeat = make_internal_d_node(c2, d2, d_type::concentric, part.internal_constraint_list);
    d_node& half = make_internal_d_node(c2, d, d_type::concentric, part.internal_constraint_list);

    subproblem sub(&c, gather_scope::component);
    for (g_node* node : {&c, &d, &c2, &d2}) sub.add_member(*node);
    for (d_node* constraint : {h.d("k"), &repeat, &half}) sub.add_entry(*constraint);
    sub.setup_members();
    merge_duplicate_members(sub);
    EXPECT_EQ(c2.member->merged_into, c.member);
    EXPECT_EQ(d2.member->merged_into, d.member);
    const std::vector<bool> repeats = {false, true, false};
    const std::vector<int> originals = {-1, 0, -1};
    for (std::size_t i = 0; i < sub.entries.size(); ++i) {
        EXPECT_EQ(sub.entries[i].without_equation, repeats[i]) << i;
        EXPECT_EQ(sub.entries[i].served_by, originals[i]) << i;
    }
    subproblem_reset_members(sub);
}

// A circle and its copy in one sub-problem are one record with one radius: the link of their radii holds
// already, and a row for it would pin the radius where it is. Without the copy, the circle's link takes the
// copy's radius as given and keeps its row. Once the freedoms are numbered the copy stands for itself again,
// so that what is said of it, its status first, is said of it alone.
TEST(Assembly, CircleAndItsCopyHaveOneRadiusAndNoRowForTheirLink) {
    for (const bool with_copy : {true, false}) {
        host h("circle c 0 0 2 \n point p 5 0 \n distance k p c 3 \n evaluate");
        g_node& circle = *h.g("c");
        partition& part = *circle.owner_partition();
        g_node& copy = make_piece_proxy(circle, part.unknown_list);
        whole_sketch sub(*h.d("k"));
        if (with_copy) sub.add_member(copy);
        for (r_node& link : part.internal_radius_list)
            if (with_copy || &link.node() == &circle) sub.add_entry(link);
        ASSERT_TRUE(sub.assemble());
        for (r_node& link : part.internal_radius_list) {
            if (!link.entry) continue;
            ASSERT_EQ(&link.carrier()->giver(), &copy) << with_copy;
            EXPECT_EQ(link.entry->equation != nullptr, !with_copy) << with_copy;
        }
        EXPECT_TRUE(circle.member->has_unknown(2)) << with_copy;
        if (with_copy) {
            EXPECT_EQ(copy.member->merged_into, nullptr);
        }
    }
}

// A node and its copy in one sub-problem are one record, the later merged into the earlier, and follow it
// wherever the sharing puts it; a merged node that is fixed, or lies in a set, stands for itself and stays
// where it is.
TEST(Assembly, MergedNodeFollowsItsCopyUnlessItIsFixedOrInASet) {
    struct case_ {
        const char* sketch;
        bool follows;
    };
    for (const case_& given :
         {case_{"point p 1 2 \n point q 5 5", true}, case_{"point p 1 2 \n point q 5 5 \n set s p q", false},
          case_{"point p 1 2 \n fix p", false}}) {
        host h(given.sketch);
        g_node& node = *h.g("p");
        partition& part = *node.owner_partition();
        const call_scope call(core_of(part));
        const partition_scope entered(part);
        g_node& copy = make_proxy_node(node, part.unknown_list);
        subproblem sub(&copy, gather_scope::component);
        sub.add_member(copy);
        sub.add_member(node);
        sub.setup_members();
        merge_duplicate_members(sub);
        ASSERT_EQ(node.member->merged_into, copy.member) << given.sketch;
        copy.geometry().translate_mode_transform({3, -1});
        const vec2 before = node.geometry().point_point();
        copy_merged_geometry(sub);
        const vec2 expected = given.follows ? copy.geometry().point_point() : before;
        EXPECT_NEAR(node.geometry().point_point().x, expected.x, 1e-12) << given.sketch;
        EXPECT_NEAR(node.geometry().point_point().y, expected.y, 1e-12) << given.sketch;
        subproblem_reset_members(sub);
    }
}

// A set without items turns about where it was told to, not about the mean of nothing.
TEST(Assembly, EmptySetKeepsItsReferencePoint) {
    host h("set s \n point p 1 2 \n evaluate");
    whole_sketch sub(*h.g("s"));
    ASSERT_TRUE(sub.assemble());
    const vec2 origin = h.g("s")->member->derivatives.origin;
    EXPECT_TRUE(std::isfinite(origin.x) && std::isfinite(origin.y));
    EXPECT_TRUE(lies_at(origin, {}));
}

// Parallels whose recorded sides disagree round a cycle: a line is turned as the first path of a depth-first
// search from the reference says, taking each node's constraints newest first.
TEST(Assembly, DirectionsFollowTheFirstPathOfADepthFirstSearch) {
    host h("line a 0 0 1 0 \n line b 0 1 1 0 \n line c 0 2 1 0 \n parallel ac a c \n parallel ab a b \n"
           "parallel bc b c");
    h.d("ab")->sign = h.d("bc")->sign = sign_code{1}; // the same way
    h.d("ac")->sign = sign_code{2};                   // the other way
    partition& part = *h.g("a")->owner_partition();
    const call_scope call(core_of(part));
    const partition_scope entered(part);
    subproblem sub(h.g("a"), gather_scope::component);
    for (const char* line : {"a", "b", "c"}) sub.add_member(*h.g(line));
    for (const char* parallel : {"ab", "bc", "ac"}) sub.add_entry(*h.d(parallel));
    sub.setup_members();

    ASSERT_EQ(&h.g("a")->all_edges().begin()->constraint(), h.d("ab"));
    direction_paths from_a(sub, *h.g("a"));
    EXPECT_EQ(from_a.chirality_of(*h.g("c")), 1u); // by way of b; the direct constraint says 2
    subproblem_reset_members(sub);
}

// Two lines of one body drawn square, x and y square, and a parallel from each line of the body to one of x
// and y: the drawing shows no sense for either parallel, and their recorded senses cannot both hold. The one
// entered first is followed, the other is read round the loop, and every reference reads the same turn.
TEST(Assembly, SensesOfLinesDrawnSquareGiveWayToTheLoopAlikeFromEveryReference) {
    struct order {
        std::vector<const char*> entries;
        unsigned b_to_x, a_to_y; // 1 along, 2 opposite
    };
    for (const order& given :
         {order{{"xy", "ab", "ay", "xb"}, 2, 1}, order{{"xy", "ab", "xb", "ay"}, 1, 2}}) {
        host h("line x 0 0 1 0 \n line y 0 0 0 1 \n line a 0 0 1 0 \n line b 0 0 0 1 \n"
               "perpendicular xy x y \n perpendicular ab a b \n parallel ay a y \n parallel xb x b");
        ASSERT_EQ(h.d("ay")->sign.get().value, 1u);
        ASSERT_EQ(h.d("xb")->sign.get().value, 1u);
        partition& part = *h.g("x")->owner_partition();
        const call_scope call(core_of(part));
        const partition_scope entered(part);
        subproblem sub(h.g("x"), gather_scope::component);
        for (const char* line : {"x", "y", "a", "b"}) sub.add_member(*h.g(line));
        for (const char* constraint : given.entries) sub.add_entry(*h.d(constraint));
        sub.setup_members();

        const auto reads = [&](const char* reference, const char* node) {
            return direction_paths(sub, *h.g(reference)).chirality_of(*h.g(node));
        };
        const std::string entered_first = given.entries[2];
        EXPECT_EQ(reads("x", "b"), given.b_to_x) << entered_first;
        EXPECT_EQ(reads("b", "x"), given.b_to_x) << entered_first;
        EXPECT_EQ(reads("y", "a"), given.a_to_y) << entered_first;
        EXPECT_EQ(reads("a", "y"), given.a_to_y) << entered_first;
        subproblem_reset_members(sub);
    }
}

// Where the analysis of over-definition takes twins as one, the coincidences that join them into one need no
// rows. One that closes a loop of them keeps its own, which can only be dependent, and so does one with fixed
// geometry, which holds the twins there.
TEST(Assembly, TwinPointsBecomeTheFirstOfThemAndOnlyTheirJoiningCoincidencesLoseTheirRows) {
    host h("point f 3 4 \n fix f \n point p 3 4 \n point q 3 4 \n point r 3 4 \n coincident a p q \n"
           "coincident b r q \n coincident c r p \n coincident e q f");
    partition& part = *h.g("p")->owner_partition();
    const call_scope call(core_of(part));
    const partition_scope entered(part);
    subproblem sub(h.g("p"), gather_scope::component);
    for (const char* point : {"p", "q", "r"}) sub.add_member(*h.g(point));
    sub.add_fixed_member(*h.g("f"));
    for (const char* coincidence : {"a", "b", "c", "e"}) sub.add_entry(*h.d(coincidence));
    sub.setup_members();
    EXPECT_TRUE(has_twin_points(sub));
    merge_twin_points(sub);
    EXPECT_EQ(h.g("p")->member->merged_into, nullptr);
    EXPECT_EQ(h.g("q")->member->merged_into, h.g("p")->member);
    EXPECT_EQ(h.g("r")->member->merged_into, h.g("p")->member);
    const std::vector<bool> without_rows = {true, true, false, false};
    for (std::size_t i = 0; i < sub.entries.size(); ++i)
        EXPECT_EQ(sub.entries[i].without_equation, without_rows[i]) << i;
    subproblem_reset_members(sub);
}

// A length given again between the same two spots repeats the first; one given between other spots, or at
// another value, does not. Only twins taken as one give rows that are copies of each other.
TEST(Assembly, LengthsRepeatEachOtherBetweenTheSameSpots) {
    host h("point O 0 0 \n fix O \n point p 3 4 \n point q 3 4 \n point s 0 5 \n coincident k p q \n"
           "distance d1 O p 5 \n distance d2 q O 5 \n distance d3 O p 5 \n distance d4 O s 5 \n"
           "distance d5 O q 5.5 \n distance d6 p s 3.1622776601683795");
    partition& part = *h.g("p")->owner_partition();
    const call_scope call(core_of(part));
    const partition_scope entered(part);
    subproblem sub(h.g("p"), gather_scope::component);
    for (const char* point : {"p", "q", "s"}) sub.add_member(*h.g(point));
    sub.add_fixed_member(*h.g("O"));
    for (const char* constraint : {"k", "d1", "d2", "d3", "d4", "d5", "d6"}) sub.add_entry(*h.d(constraint));
    subproblem_prepare(sub);
    const auto repeated = [&](twins_taken twins) {
        std::set<std::string> names;
        for (const constraint_equation* e : repeated_lengths(sub, twins))
            for (const char* name : {"d1", "d2", "d3", "d4", "d5", "d6"})
                if (e->constraint() == h.d(name)) names.insert(name);
        return names;
    };
    for (const bool merged : {false, true}) {
        sub.merges_twins = merged;
        ASSERT_TRUE(subproblem_build_system(sub, {assembly_purpose::over_definition_analysis}).built);
        // The first of the three, in the order of the rows, is the one that stays.
        EXPECT_EQ(repeated(twins_taken::coincident), (std::set<std::string>{"d2", "d3"})) << merged;
        const std::set<std::string> copies =
            merged ? std::set<std::string>{"d2", "d3"} : std::set<std::string>{"d3"};
        EXPECT_EQ(repeated(twins_taken::merged), copies) << merged;
        subproblem_reset_members(sub);
    }
}

// A point at which many twins meet is searched from the few entries of a small sub-problem, not by reading
// its ring; the search must reach what reading the ring reaches, by the same first steps, also where the
// entries cannot answer alone: two constraints lead to one twin (the first step is the ring's first), a
// constraint holds through its equivalent, or another sub-problem holds a twin's coincidence.
TEST(Assembly, TheSearchFromAHubReachesWhatReadingItsRingReaches) {
    constexpr int twins = 70;
    std::string script = "point h 3 4";
    for (int i = 0; i < twins; ++i)
        script += " \n point p" + std::to_string(i) + " 3 4 \n coincident k" + std::to_string(i) + " h p" +
                  std::to_string(i);
    host h(script + " \n coincident c3 h p3");
    g_node& hub = *h.g("h");
    partition& part = *hub.owner_partition();
    const call_scope call(core_of(part));
    const partition_scope entered(part);
    const auto k = [&](int i) { return h.d("k" + std::to_string(i)); };
    const auto p = [&](int i) { return h.g("p" + std::to_string(i)); };
    const d_node* first_to_p3 =
        &std::find_if(hub.all_edges().begin(), hub.all_edges().end(), [&](half_edge& edge) {
             return &edge.far_node() == p(3);
         })->constraint();
    struct search {
        const char* name;
        std::vector<const char*> entries;
        int held_elsewhere; // a twin whose coincidence another sub-problem holds, or -1
        int through_k3;     // a twin whose coincidence has k3 as its equivalent, or -1
    };
    const search searches[] = {
        {"one entry", {"k3"}, -1, -1},
        {"two twins", {"k5", "k3"}, -1, -1},
        {"two constraints to one twin", {"k3", "c3"}, -1, -1},
        {"another sub-problem", {"k3"}, 7, -1},
        {"an equivalent", {"k3"}, -1, 9},
    };
    for (const search& s : searches) {
        SCOPED_TRACE(s.name);
        subproblem sub(&hub, gather_scope::component);
        sub.add_member(hub);
        for (int i = 0; i < twins; ++i) sub.add_member(*p(i));
        for (const char* entry : s.entries) sub.add_entry(*h.d(entry));
        sub.setup_members();
        subproblem elsewhere(p(0), gather_scope::component);
        if (s.held_elsewhere >= 0) {
            elsewhere.add_entry(*k(s.held_elsewhere));
            elsewhere.setup_members();
        }
        if (s.through_k3 >= 0) k(s.through_k3)->set_equivalent(k(3));

        related_members from_hub(sub, hub, relation_class::location);
        const bool both_to_p3 = s.entries.size() == 2 && std::string(s.entries[1]) == "c3";
        for (int i = 0; i < twins; ++i) {
            const bool entered = std::any_of(s.entries.begin(), s.entries.end(), [&](const char* entry) {
                return std::string(entry) == "k" + std::to_string(i);
            });
            const bool held = entered || i == s.held_elsewhere || i == s.through_k3;
            EXPECT_EQ(from_hub.contains(*p(i)), held) << i;
            if (held) {
                EXPECT_EQ(from_hub.first_step_to(*p(i)), i == 3 && both_to_p3 ? first_to_p3 : k(i)) << i;
            }
        }

        if (s.through_k3 >= 0) k(s.through_k3)->set_equivalent(nullptr);
        if (s.held_elsewhere >= 0) subproblem_reset_members(elsewhere);
        subproblem_reset_members(sub);
    }
}

// An angle between two lines of a circular pattern is read as the turn of the steps between them, and the
// rows of the pattern turn a copy that runs against its source half a turn more: so must the angle's row.
TEST(Assembly, AngleBetweenPatternLinesCountsTheHalfTurnOfACopyThatRunsAgainstItsSource) {
    for (const char* copy : {"line m 3 4 -4 3\nangle k l m 53.13010235415598",
                             "line m 3 4 4 -3\nangle k l m 233.13010235415598"}) {
        host h(std::string("point o 0 0\nfix o\npattern n o\nline l 5 0 0 1\n") + copy +
               "\npatterned j l m n 1");
        h.evaluate();
        ASSERT_EQ(h.unsolved(), std::vector<std::string>{}) << copy;
        whole_sketch sub(*h.d("k"));
        ASSERT_TRUE(sub.assemble()) << copy;
        const constraint_entry* entry = h.d("k")->solver_record();
        ASSERT_TRUE(entry && entry->equation) << copy;
        ASSERT_EQ(entry->equation->form(), equation_form::pattern_angle) << copy;
        for (const double row : sub.residual()) EXPECT_NEAR(row, 0, 1e-9) << copy;
    }
}

} // namespace
} // namespace rkn::test
