#include "support/engine_of.h"
#include "support/host.h"
#include "support/near.h"

#include "automation/drag/anchors.h"
#include "geometry/position_mode.h"
#include "graph/g_node.h"
#include "graph/implied_constraints.h"
#include "partition/counts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace rkn::test {
namespace {

const std::string axes = "point O 0 0 \n line X 0 0 1 0 \n line Y 0 0 0 1 \n fix O X Y \n";
const RKN_solving_mode all_modes[] = {RKN_MINIMUM_MOVE_SOLVE, RKN_STANDARD_SOLVE, RKN_RELAXATION_SOLVE,
                                      RKN_WEIGHTED_STANDARD_SOLVE};

// A counter-clockwise turn about the origin, and then a shift.
struct motion {
    motion(double x = 0, double y = 0, double turn = 0)
        : matrix{{std::cos(turn), -std::sin(turn), x}, {std::sin(turn), std::cos(turn), y}, {0, 0, 1}} {}
    double matrix[3][3];
};

// Moves one node by `by` with `move_and_evaluate`; `size` is the new size the host gives it, if any.
RKN_m_and_e_outcome move_one(host& h, const char* name, motion by, RKN_solving_mode mode = RKN_STANDARD_SOLVE,
                             double* size = nullptr, double* second_size = nullptr) {
    g_node* node = h.g(name);
    double(*matrix)[3] = by.matrix;
    return h.solver().move_and_evaluate(1, &node, &matrix, size, second_size, mode);
}

// Moves every named node by its own motion with one `move_and_evaluate`.
RKN_m_and_e_outcome move_each(host& h, const std::vector<std::pair<std::string, motion>>& moves) {
    std::vector<g_node*> nodes;
    std::vector<double(*)[3]> matrices;
    std::vector<motion> motions;
    motions.reserve(moves.size());
    for (const auto& [name, by] : moves) {
        nodes.push_back(h.g(name));
        matrices.push_back(motions.emplace_back(by).matrix);
    }
    return h.solver().move_and_evaluate(static_cast<int>(nodes.size()), nodes.data(), matrices.data(),
                                        nullptr, nullptr, RKN_STANDARD_SOLVE);
}

struct pull {
    std::string name;
    motion by{};
    RKN_dragging_transformation kind = RKN_DT_GENERAL;
    double value = 0;
};

struct step_result {
    RKN_evaluation_type type;
    bool succeeded;
};

step_result drag(host& h, std::vector<pull> pulls, RKN_dragging_option option = RKN_DRAG_POSSIBLE,
                 RKN_solving_mode mode = RKN_STANDARD_SOLVE) {
    std::vector<g_node*> nodes;
    std::vector<double(*)[3]> matrices;
    std::vector<double> values;
    std::vector<RKN_dragging_transformation> kinds;
    for (pull& p : pulls) {
        nodes.push_back(h.g(p.name));
        matrices.push_back(p.by.matrix);
        values.push_back(p.value);
        kinds.push_back(p.kind);
    }
    RKN_dragging_result result = RKN_DRAG_FAILED;
    const RKN_evaluation_type type =
        h.solver().dynamic_evaluate(static_cast<int>(nodes.size()), nodes.data(), matrices.data(),
                                    values.data(), kinds.data(), &result, option, mode);
    return {type, result == RKN_DRAG_SUCCEEDED};
}

testing::AssertionResult is_at(const host& h, const std::string& name, vec2 place) {
    if (distance(h.at(name), place) < 1e-7) return testing::AssertionSuccess();
    return testing::AssertionFailure() << name << " is at " << h.at(name).x << ", " << h.at(name).y;
}

double off_line(const host& h, const std::string& line, vec2 point) {
    return std::abs(cross(h.direction(line), point - h.at(line)));
}

const std::vector<std::string> none;

TEST(drag, later_steps_reuse_the_plan_and_count_from_the_start) {
    for (const RKN_solving_mode mode : all_modes) {
        SCOPED_TRACE(mode);
        host h("point p 1 1 \n point q 4 5 \n point bystander 9 9 \n distance d p q 5 \n evaluate");
        EXPECT_EQ(drag(h, {{"p", {1, 0}}}, RKN_DRAG_SPECIFIC, mode).type, RKN_FULL_EVAL);
        for (const double x : {2.0, 3.0, -1.0}) {
            const step_result step = drag(h, {{"p", {x, 0}}}, RKN_DRAG_SPECIFIC, mode);
            EXPECT_EQ(step.type, RKN_FULLY_INCREMENTAL_EVAL);
            EXPECT_TRUE(step.succeeded);
            EXPECT_TRUE(is_at(h, "p", {1 + x, 1}));
            EXPECT_NEAR(distance(h.at("p"), h.at("q")), 5, 1e-8);
        }
        EXPECT_TRUE(is_at(h, "bystander", {9, 9}));
        EXPECT_EQ(drag(h, {{"q", {0, 1}}}, RKN_DRAG_SPECIFIC, mode).type, RKN_PARTIALLY_INCREMENTAL_EVAL);
        h.evaluate();
        EXPECT_EQ(h.status("p"), "G_UNDER_DEFINED");
        EXPECT_EQ(h.status("q"), "G_UNDER_DEFINED");
    }
}

// Without kinds each node moves in general, and so a line turns; without nodes nothing is listed.
TEST(drag, the_kinds_and_the_nodes_may_be_left_out) {
    host h("line l 3 0 1 0 \n point p 3 0 \n coincident on p l \n evaluate");
    g_node* line = h.g("l");
    motion by(0, 0, std::numbers::pi / 2);
    double(*matrices[])[3] = {by.matrix};
    RKN_dragging_result result = RKN_DRAG_FAILED;
    h.solver().dynamic_evaluate(1, &line, matrices, nullptr, nullptr, &result, RKN_DRAG_SPECIFIC,
                                RKN_STANDARD_SOLVE);
    EXPECT_EQ(result, RKN_DRAG_SUCCEEDED);
    EXPECT_NEAR(std::abs(h.direction("l").y), 1, 1e-8);
    EXPECT_LT(off_line(h, "l", {0, 3}), 1e-8);
    EXPECT_LT(off_line(h, "l", h.at("p")), 1e-8);

    result = RKN_DRAG_FAILED;
    h.solver().dynamic_evaluate(0, nullptr, nullptr, nullptr, nullptr, &result, RKN_DRAG_SPECIFIC,
                                RKN_STANDARD_SOLVE);
    EXPECT_EQ(result, RKN_DRAG_SUCCEEDED);
    EXPECT_NEAR(std::abs(h.direction("l").y), 1, 1e-8);
}

TEST(drag, an_evaluation_ends_the_drag) {
    host h("point p 0 0 \n point q 3 4 \n distance d p q 5");
    drag(h, {{"p", {1, 0}}});
    h.evaluate();
    EXPECT_EQ(drag(h, {{"p", {1, 0}}}).type, RKN_FULL_EVAL);
    EXPECT_TRUE(is_at(h, "p", {2, 0}));
}

TEST(drag, a_point_that_cannot_follow_stays_as_near_as_it_can) {
    for (const RKN_solving_mode mode : all_modes)
        for (const RKN_dragging_option option : {RKN_DRAG_POSSIBLE, RKN_DRAG_SPECIFIC}) {
            SCOPED_TRACE(mode);
            host h(axes + "point p 5 0 \n distance d O p 5 \n evaluate");
            EXPECT_EQ(drag(h, {{"p", {-5, 10}}}, option, mode).succeeded, option == RKN_DRAG_POSSIBLE);
            EXPECT_TRUE(is_at(h, "p", {0, 5}));
        }
}

TEST(drag, a_motion_that_is_not_finite_is_refused_every_time_and_moves_nothing) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN(),
                     inf = std::numeric_limits<double>::infinity();
    for (const double bad : {nan, inf, -inf}) {
        host h(axes + "point p 5 0 \n distance d O p 5 \n evaluate");
        for (int attempt = 0; attempt < 2; ++attempt) {
            SCOPED_TRACE(std::to_string(bad) + " attempt " + std::to_string(attempt));
            EXPECT_FALSE(drag(h, {{"p", {bad, 0}}}).succeeded);
            EXPECT_FALSE(drag(h, {{"p", {0, 0, bad}}}).succeeded);
            EXPECT_FALSE(drag(h, {{"p", {}, RKN_DT_GENERAL, bad}}).succeeded);
            EXPECT_TRUE(is_at(h, "p", {5, 0}));
        }
        EXPECT_EQ(move_one(h, "p", {bad, 0}), RKN_M_AND_E_FAILED);
        EXPECT_TRUE(is_at(h, "p", {5, 0}));
        EXPECT_TRUE(drag(h, {{"p", {0, 1}}}).succeeded);
    }
}

TEST(drag, a_node_listed_twice_keeps_its_fixed_state) {
    host h(axes + "point p 5 0 \n distance d O p 5 \n evaluate");
    drag(h, {{"O"}, {"O"}, {"p", {0, 1}}, {"p", {0, 1}}});
    EXPECT_TRUE(is_at(h, "O", {0, 0}));
    // Nothing else moves fixed geometry, but the host may.
    drag(h, {{"O", {1, 1}}, {"O", {1, 1}}});
    EXPECT_TRUE(is_at(h, "O", {1, 1}));
    h.evaluate();
    EXPECT_EQ(h.status("O"), "G_FIXED");
    EXPECT_EQ(h.status("p"), "G_UNDER_DEFINED");
}

TEST(drag, the_first_listed_node_wins_a_conflict) {
    host h("point p 0 0 \n point q 5 0 \n distance d p q 5 \n evaluate");
    drag(h, {{"p", {-1, 0}}, {"q", {1, 0}}});
    EXPECT_TRUE(is_at(h, "p", {-1, 0}));
    EXPECT_TRUE(is_at(h, "q", {4, 0}));
}

TEST(drag, lines) {
    const std::string line = axes + "line l 0 2 1 0 \n point p 3 2 \n coincident on p l \n";
    for (const RKN_dragging_transformation kind : {RKN_DT_GENERAL, RKN_DT_TRANSLATION}) {
        SCOPED_TRACE(kind);
        host free(line + "evaluate"), level(line + "parallel k l X \n evaluate");
        for (const double y : {1.0, 3.0}) {
            EXPECT_TRUE(drag(free, {{"l", {4, y}, kind}}, RKN_DRAG_SPECIFIC).succeeded);
            EXPECT_TRUE(drag(level, {{"l", {4, y}, kind}}).succeeded);
        }
        for (host* h : {&free, &level}) {
            EXPECT_LT(off_line(*h, "l", {0, 5}) + off_line(*h, "l", {10, 5}), 1e-7);
            EXPECT_EQ(h->unsolved(), none);
        }
    }
    // A line with a hinge gives up its position and keeps the turn.
    host hinged(line + "fix p \n evaluate");
    EXPECT_TRUE(drag(hinged, {{"l", {0, 0, 0.3}}}).succeeded);
    EXPECT_NEAR(hinged.direction("l").y, std::sin(0.3), 1e-8);
    EXPECT_LT(off_line(hinged, "l", {3, 2}), 1e-7);
}

TEST(drag, circles) {
    const std::string circle = axes + "circle c 5 2 2 \n tangent t c X \n";
    host resized(circle + "evaluate");
    for (const double r : {3.0, 4.0}) {
        EXPECT_TRUE(drag(resized, {{"c", {}, RKN_DT_RADIUS, r}}, RKN_DRAG_SPECIFIC).succeeded);
        EXPECT_NEAR(resized.radius("c"), r, 1e-8);
        EXPECT_NEAR(resized.at("c").y, r, 1e-8);
    }
    host lifted(circle + "evaluate");
    EXPECT_TRUE(drag(lifted, {{"c", {1, 1}, RKN_DT_TRANSLATION}}).succeeded);
    EXPECT_TRUE(is_at(lifted, "c", {6, 3}));
    EXPECT_NEAR(lifted.radius("c"), 3, 1e-8);

    host rolled(circle + "radius r c 2 \n evaluate");
    EXPECT_TRUE(drag(rolled, {{"c", {4, 1}}}).succeeded);
    EXPECT_TRUE(is_at(rolled, "c", {9, 2}));
    EXPECT_FALSE(drag(rolled, {{"c", {}, RKN_DT_RADIUS, 3}}, RKN_DRAG_SPECIFIC).succeeded);
    EXPECT_NEAR(rolled.radius("c"), 2, 1e-8);
}

TEST(drag, ellipses_and_their_offsets) {
    host h("ellipse e 0 0 1 0 5 3 \n point p 5 0 \n coincident on p e \n evaluate");
    EXPECT_TRUE(drag(h, {{"e", {}, RKN_DT_MAJOR_RADIUS, 7}}, RKN_DRAG_SPECIFIC).succeeded);
    EXPECT_TRUE(drag(h, {{"e", {}, RKN_DT_MINOR_RADIUS, 2}}, RKN_DRAG_SPECIFIC).succeeded);
    EXPECT_NEAR(h.radius("e"), 7, 1e-8);
    EXPECT_NEAR(h["e"].minor_radius, 2, 1e-8);
    h.evaluate();
    const vec2 centre = h.at("e");
    EXPECT_TRUE(drag(h, {{"e", {1, 2}, RKN_DT_TRANSLATION}}).succeeded);
    EXPECT_TRUE(is_at(h, "e", centre + vec2{1, 2}));
    const vec2 axis = h.direction("e");
    EXPECT_TRUE(drag(h, {{"e", {0, 0, 0.5}}}).succeeded);
    EXPECT_NEAR(cross(axis, h.direction("e")), std::sin(0.5), 1e-8);
    EXPECT_EQ(h.unsolved(), none);

    host offset("ellipse e 0 0 1 0 5 3");
    offset.add_offset("o", "e", RKN_OFFSET_OUTSIDE, 1);
    offset.evaluate();
    EXPECT_TRUE(drag(offset, {{"o", {}, RKN_DT_OFFSET_DISTANCE, 2}}, RKN_DRAG_SPECIFIC).succeeded);
    EXPECT_NEAR(offset["o"].value, 2, 1e-8);
    drag(offset, {{"o", {3, 0}}});
    EXPECT_TRUE(is_at(offset, "e", {3, 0}));
}

TEST(drag, a_set_moves_as_one_body_by_itself_or_by_a_member) {
    for (const char* handle : {"s", "a", "l", "c"})
        for (const RKN_dragging_transformation kind : {RKN_DT_GENERAL, RKN_DT_TRANSLATION}) {
            SCOPED_TRACE(handle + std::to_string(kind));
            host h("point a 1 1 \n line l 0 3 1 0 \n circle c 4 5 1 \n set s a l c \n evaluate");
            for (const double y : {1.0, 2.0}) EXPECT_TRUE(drag(h, {{handle, {0, y}, kind}}).succeeded);
            EXPECT_TRUE(is_at(h, "a", {1, 3}));
            EXPECT_TRUE(is_at(h, "c", {4, 7}));
        }
}

// s0 may slide along its fixed l8, but c3 lies on the fixed c7. A pull that names the set with a kind meant
// for a size still moves it, and where c3, solved outside the set, stays on c7, the set goes back whole, as
// it does for a pull that moves it.
TEST(drag, a_set_pulled_by_any_kind_goes_back_whole_where_a_member_stays_behind) {
    const vec2 c6_from_c3{-10, 46};
    for (const RKN_solving_mode mode : all_modes)
        for (const RKN_dragging_transformation kind : {RKN_DT_GENERAL, RKN_DT_RADIUS, RKN_DT_MAJOR_RADIUS,
                                                       RKN_DT_MINOR_RADIUS, RKN_DT_OFFSET_DISTANCE}) {
            SCOPED_TRACE(std::to_string(mode) + " " + std::to_string(kind));
            host h("circle c3 0 0 10 \n circle c6 -10 46 1 \n circle c7 0 0 10 \n line l8 0 0 0 1 \n"
                   "set s0 c3 c6 l8 \n fix l8 c7 \n coincident k1 c7 c3");
            drag(h, {{"s0", {0, 5}, kind, 3}}, RKN_DRAG_POSSIBLE, mode);
            EXPECT_TRUE(is_at(h, "c3", {0, 0}));
            EXPECT_TRUE(is_at(h, "c6", c6_from_c3));
        }
}

// A frozen member of a free set moves with the set. q lies on b and 3 from a, which the set holds sqrt(52)
// from b, so no step can solve the body; what a failing step puts back is the whole set, and the frozen
// member with it.
TEST(drag, a_set_with_a_frozen_member_stays_whole_when_a_step_fails) {
    for (const RKN_solving_mode mode : all_modes) {
        SCOPED_TRACE(mode);
        host h("point a -8 -1 \n point f -8 2 \n point b -4 5 \n set s f a b \n circle c 5 0 5 \n"
               "point q -8 7 \n point p -2 -4 \n coincident fc f c \n coincident qc q c \n"
               "coincident qb q b \n distance aq a q 3 \n distance fp f p 3");
        h.solver().freeze(h.g("f"));
        for (const double x : {1.5, 3.0}) drag(h, {{"p", {x, -x * 2 / 3}}}, RKN_DRAG_POSSIBLE, mode);
        EXPECT_NEAR(distance(h.at("f"), h.at("a")), 3, 1e-7);
        EXPECT_NEAR(distance(h.at("f"), h.at("b")), 5, 1e-7);
        EXPECT_NEAR(distance(h.at("a"), h.at("b")), std::sqrt(52), 1e-7);
    }
}

// n is a member of set t and a control point of spline k in set s, so each set holds a copy of it. The frozen
// f on the fixed circle c keeps the drag of c from moving it, and the failure puts back c with s, and so n:
// t, which holds n too, goes back with it, or a would stay where the solve had carried t.
TEST(drag, a_set_that_holds_a_point_of_a_set_put_back_goes_back_with_it) {
    for (const RKN_solving_mode mode : all_modes) {
        SCOPED_TRACE(mode);
        host h("point f -8 2 \n circle c 5 0 5 \n coincident fc f c \n point a -10 5 \n point n 8 -9 \n"
               "fix c \n spline k 2 n n n \n set t a n \n set s k c");
        h.solver().freeze(h.g("f"));
        drag(h, {{"c", {10, 3}}}, RKN_DRAG_POSSIBLE, mode);
        EXPECT_TRUE(is_at(h, "c", {5, 0}));
        EXPECT_TRUE(is_at(h, "n", {8, -9}));
        EXPECT_TRUE(is_at(h, "a", {-10, 5}));
    }
}

// Spline k on n, a and b is held by its frozen offset o, so the drag of b moves none of them. Set s holds n
// through the spline r built on it: the pull that cannot move n must not carry s off it either.
TEST(drag, a_set_on_a_control_point_of_a_spline_its_frozen_offset_holds_stays_whole) {
    host h("point m 5 -8 \n point a -10 -10 \n point b -7 -7 \n line l -7 -10 1 1 \n point n -4 -8 \n"
           "spline k 2 n a b \n spline r 2 n n n \n set s l r m");
    h.add_offset("o", "k", RKN_OFFSET_RIGHT, 5);
    h.solver().freeze(h.g("o"));
    h.run("drag b 6 -1 1 standard");
    EXPECT_TRUE(is_at(h, "n", {-4, -8}));
    EXPECT_TRUE(is_at(h, "b", {-7, -7}));
    EXPECT_TRUE(is_at(h, "m", {5, -8}));
    EXPECT_TRUE(is_at(h, "l", {-7, -10}));
}

// Spline k, on n a b, is held by its frozen offset o; line d lies on a, and set g holds spline r, built on n.
// The set that the offset holds is held with it: d slides through a, and nothing else moves.
TEST(drag, a_line_on_a_control_point_of_a_spline_its_frozen_offset_holds_slides_through_it) {
    for (const RKN_solving_mode mode : all_modes) {
        SCOPED_TRACE(mode);
        host h("point m 5 -8 \n line d 7 -10 1 1 \n point a -10 -10 \n point b -10 4 \n circle e -1 -8 3 \n"
               "coincident on d a \n point n -8 -6 \n spline k 2 n a b \n spline r 2 n n n \n set g e r m");
        h.add_offset("o", "k", RKN_OFFSET_RIGHT, 1.25);
        h.solver().freeze(h.g("o"));
        drag(h, {{"d", {1, 7}, RKN_DT_TRANSLATION}}, RKN_DRAG_POSSIBLE, mode);
        for (const auto& [name, place] : std::initializer_list<std::pair<const char*, vec2>>{
                 {"a", {-10, -10}}, {"b", {-10, 4}}, {"n", {-8, -6}}, {"m", {5, -8}}, {"e", {-1, -8}}})
            EXPECT_TRUE(is_at(h, name, place));
        EXPECT_LT(off_line(h, "d", {-10, -10}), 1e-7);
    }
}

// The ellipse e left set s1 for s2, and the degenerate spline r that sits on p holds it 5 from p, where the
// variable of k asks at least 4. Dragged, e leaves its set for the solve, and the solve that takes in s2
// fails: the copy of e in s2 is put back with q, while e, over defined, was carried on with its drag and tore
// the set.
TEST(drag, a_set_whose_copy_of_the_dragged_member_a_failure_put_back_stays_whole) {
    for (const RKN_solving_mode mode : all_modes) {
        SCOPED_TRACE(mode);
        host h(
            "ellipse e -8 3 1 0 13 2 \n set s1 e \n point p -10 -6 \n distance k e p 7 \n spline r 2 p p p \n"
            "point q 6 9 \n change k 5 \n evaluate \n set s2 q e \n variable v of k");
        h.add_relation("least", {"v"}, {.minimum = 4});
        h.run("distance reach r e 5");
        EXPECT_FALSE(drag(h, {{"e", {-8, 10}, RKN_DT_TRANSLATION}}, RKN_DRAG_POSSIBLE, mode).succeeded);
        EXPECT_TRUE(is_at(h, "e", {-8, 3}));
        EXPECT_TRUE(is_at(h, "q", {6, 9}));
    }
}

TEST(drag, curves) {
    const auto parabola = [](double t, RKN_discontinuity_side) {
        return curve_point{{t, t * t}, {1, 2 * t}, {0, 2}};
    };
    for (const RKN_dragging_transformation kind : {RKN_DT_GENERAL, RKN_DT_TRANSLATION}) {
        SCOPED_TRACE(kind);
        host h("point a 0 0 \n point b 2 3 \n point c 5 0 \n spline s 2 a b c");
        h.add_curve("k", {.at = parabola, .limits = parameter_range{0, 1}});
        h.evaluate();
        for (const char* curve : {"k", "s"}) {
            const vec2 before = h.on_curve(curve, 0.43265345).point;
            for (const double x : {1.0, 2.0}) EXPECT_TRUE(drag(h, {{curve, {x, 1}, kind}}).succeeded);
            EXPECT_LT(distance(h.on_curve(curve, 0.43265345).point, before + vec2{2, 1}), 1e-7) << curve;
        }
    }
    const struct {
        parameter_range limits;
        std::vector<double> corners;
        double anchor;
    } cases[] = {{{0, 1}, {}, 0.43265345},
                 {{10, 11}, {}, 10.43265345},
                 {{0, 1}, {0.8}, 0.9},
                 {{0, 1}, {0.2, 0.4}, 0.3}};
    for (const auto& c : cases) {
        host h;
        h.add_curve("k", {.at = parabola, .limits = c.limits, .corners = c.corners});
        h.evaluate();
        g_node* curve = h.g("k");
        EXPECT_NEAR(anchor_parameter_on_curve(*curve), c.anchor, 1e-12);
    }
}

// The anchor comes to carry what the drag did not make, as a copy of its node would: letting go takes off
// the drag's own ties, the coincidence and then the distance that stands in for it, and nothing else.
TEST(drag, letting_go_of_an_anchor_cuts_only_the_ties_the_drag_made) {
    for (const bool carried_first : {false, true}) {
        SCOPED_TRACE(carried_first ? "carried from the start" : "carried once the distance is made");
        host h(axes + "point p 1 1 \n point q 4 5 \n distance d p q 5 \n evaluate");
        g_node &p = *h.g("p"), &q = *h.g("q");
        partition& part = *p.owner_partition();
        const call_scope call(core_of(part));
        const partition_scope entered(part);
        g_node& anchor = make_drag_anchor(p, anchor_shape::point);
        const auto carry = [&] {
            return &make_internal_d_node(q, anchor, d_type::distance, part.internal_constraint_list);
        };
        const auto carries = [&](const d_node* constraint) {
            return std::any_of(anchor.attached_edges().begin(), anchor.attached_edges().end(),
                               [&](half_edge& edge) { return &edge.constraint() == constraint; });
        };
        const d_node* carried = carried_first ? carry() : nullptr;
        const auto release = [&] {
            return release_anchor_step(p, move_kind::general, true, part.unknown_list);
        };

        ASSERT_EQ(release(), release_result::more);
        if (!carried) carried = carry();
        const auto tie_to_anchor =
            std::find_if(anchor.attached_edges().begin(), anchor.attached_edges().end(),
                         [&](half_edge& edge) { return &edge.far_node() == &p; });
        ASSERT_NE(tie_to_anchor, anchor.attached_edges().end());
        const d_node* stand_in = &tie_to_anchor->constraint();
        EXPECT_TRUE(stand_in->is(d_type::distance));

        EXPECT_EQ(release(), release_result::last);
        EXPECT_FALSE(carries(stand_in));
        EXPECT_TRUE(carries(carried));
        EXPECT_EQ(p.move().anchor, nullptr);
        EXPECT_EQ(release(), release_result::nothing);
    }
}

TEST(drag, minimum_move_stops_the_change_as_soon_as_it_can) {
    host h("point a 0 0 \n point b 3 4 \n point c 6 0 \n point d 9 4 \n"
           "distance ab a b 5 \n distance bc b c 5 \n distance cd c d 5 \n evaluate");
    drag(h, {{"a", {0.5, 0}}}, RKN_DRAG_POSSIBLE, RKN_MINIMUM_MOVE_SOLVE);
    EXPECT_TRUE(is_at(h, "a", {0.5, 0}));
    EXPECT_LT(distance(h.at("d"), {9, 4}), 0.1);
    EXPECT_EQ(h.unsolved(), none);
}

TEST(drag, undo_goes_back_one_step_or_to_the_start) {
    host h(axes + "point p 1 0 \n point q 1 5 \n coincident on p X \n distance d p q 5 \n evaluate");
    for (const double x : {1.0, 2.0, 3.0}) drag(h, {{"p", {x, 0}}});
    const vec2 last = h.at("q");
    h.solver().undo_evaluation(RKN_UNDO_TO_PREVIOUS);
    EXPECT_TRUE(is_at(h, "p", {3, 0}));
    h.solver().undo_evaluation(RKN_UNDO_TO_PREVIOUS);
    EXPECT_TRUE(is_at(h, "p", {4, 0}));
    EXPECT_TRUE(is_at(h, "q", last));
    h.solver().undo_evaluation(RKN_UNDO_TO_PREVIOUS);
    drag(h, {{"p", {5, 0}}});
    EXPECT_TRUE(is_at(h, "p", {6, 0}));
    h.solver().undo_evaluation(RKN_UNDO_TO_INITIAL);
    EXPECT_TRUE(is_at(h, "p", {1, 0}));
    EXPECT_TRUE(is_at(h, "q", {1, 5}));
}

TEST(drag, undo_to_the_start_does_not_read_a_dimension_changed_since_solved_where_it_no_longer_holds) {
    host h(axes + "point p 1 0 \n point q 1 5 \n coincident on p X \n distance d p q 5 \n evaluate");
    for (const double x : {1.0, 2.0}) drag(h, {{"p", {x, 0}}});
    h.run("change d 6");
    h.solver().undo_evaluation(RKN_UNDO_TO_INITIAL);
    EXPECT_TRUE(is_at(h, "p", {1, 0}));
    EXPECT_EQ(h.status("d"), "D_NOT_SOLVED");
    EXPECT_EQ(h.status("on"), "D_SOLVED");
}

TEST(drag, undo_to_the_start_after_a_fix_leaves_the_fixed_geometry_where_it_was_fixed) {
    host h(axes + "point p 1 0 \n point q 1 5 \n coincident on p X \n distance d p q 5 \n evaluate");
    for (const double x : {1.0, 2.0}) drag(h, {{"p", {x, 0}}});
    h.run("fix p");
    h.solver().undo_evaluation(RKN_UNDO_TO_INITIAL);
    EXPECT_TRUE(is_at(h, "p", {3, 0}));
    EXPECT_TRUE(is_at(h, "q", {1, 5}));
    EXPECT_EQ(h.status("d"), "D_NOT_SOLVED");
    // A second undo takes the first back, and the fixed point stays.
    h.solver().undo_evaluation(RKN_UNDO_TO_INITIAL);
    EXPECT_TRUE(is_at(h, "p", {3, 0}));
    EXPECT_TRUE(is_at(h, "q", {3, 5}));
}

TEST(drag, undo_to_the_start_after_a_fix_leaves_a_set_with_a_fixed_member_whole) {
    host h(axes + "point p 1 0 \n point r 2 0 \n set s p r \n point q 1 5 \n coincident on p X \n"
                  "distance d p q 5 \n evaluate");
    drag(h, {{"p", {2, 0}}});
    h.run("fix r");
    h.solver().undo_evaluation(RKN_UNDO_TO_INITIAL);
    EXPECT_TRUE(is_at(h, "r", {4, 0}));
    EXPECT_TRUE(is_at(h, "p", {3, 0}));
    EXPECT_TRUE(is_at(h, "q", {1, 5}));
}

TEST(drag, undo_to_the_start_after_a_fix_leaves_fixed_geometry_that_the_fixed_part_shares_where_it_is) {
    // Y, dragged, is shared by l's part of the model, fixed since, and by q's. q's part would take Y back
    // under k, which l's part holds where Y is now.
    host h(axes + "line l 5 0 0 1 \n distance k l Y 5 \n point q 1 7 \n distance m q Y 1 \n evaluate \n"
                  "drag Y 1 0 2 \n fix l");
    for (int undo = 0; undo < 2; ++undo) {
        h.solver().undo_evaluation(RKN_UNDO_TO_INITIAL);
        EXPECT_TRUE(is_at(h, "Y", {1, 0}));
        EXPECT_TRUE(is_at(h, "l", {6, 0}));
        EXPECT_TRUE(is_at(h, "q", {2, 7}));
        EXPECT_EQ(h.status("k"), "D_SOLVED");
        EXPECT_EQ(h.status("m"), "D_SOLVED");
    }
}

TEST(drag, undo_after_a_constraint_that_joined_two_parts_was_added_and_erased_takes_both_back) {
    // p and q lie in parts of their own, each with a copy of X. g joins them and goes again: each part goes
    // back as it would have alone, p over the drag's last call or to where the drag began, q nowhere.
    struct expected {
        RKN_undo_mode mode;
        vec2 p, q;
    };
    for (const expected& undo : {expected{RKN_UNDO_TO_PREVIOUS, {3.5, 5}, {-3, 6}},
                                 expected{RKN_UNDO_TO_INITIAL, {3, 5}, {-3, 6}}}) {
        host h(axes + "point p 3 3 \n distance d p X 5 \n point q -3 3 \n distance e q X 6 \n evaluate \n"
                      "drag p 1 1 2 \n distance g p q 1 \n erase g");
        h.solver().undo_evaluation(undo.mode);
        EXPECT_TRUE(is_at(h, "p", undo.p)) << undo.mode;
        EXPECT_TRUE(is_at(h, "q", undo.q)) << undo.mode;
        // A second undo takes the first back.
        h.solver().undo_evaluation(undo.mode);
        EXPECT_TRUE(is_at(h, "p", {4, 5})) << undo.mode;
        EXPECT_TRUE(is_at(h, "q", {-3, 6})) << undo.mode;
        EXPECT_EQ(h.status("d"), "D_SOLVED");
    }
}

TEST(drag, undo_after_a_constraint_added_dragged_and_erased_takes_back_a_first_call_or_a_move_alone) {
    // g joined p and q, and the drag's first call (or a move) solved afresh with it: erased again, it leaves
    // the model that the call stepped back to, where it began, and the undo takes the call back, after a
    // reset of the dragged point or of the whole model (which a change of option makes too), which begins a
    // new drag too. A second call stepped back to where the first left the model with g, so the erase is an
    // edit there and the undo leaves it.
    enum class reset { none, of_the_point, of_the_model, by_an_option };
    struct expected {
        reset before;
        int calls; // none: a move
        vec2 p, q;
    };
    const vec2 dragged_p{4, 5}, dragged_q{-2.9282032302755088, 6};
    for (const expected& undo :
         {expected{reset::none, 1, {3, 5}, {-3, 6}}, expected{reset::of_the_point, 1, {3, 5}, {-3, 6}},
          expected{reset::of_the_model, 1, {3, 5}, {-3, 6}},
          expected{reset::by_an_option, 1, {3, 5}, {-3, 6}}, expected{reset::none, 0, {3, 5}, {-3, 6}},
          expected{reset::none, 2, dragged_p, dragged_q}}) {
        host h(axes + "point p 3 3 \n distance d p X 5 \n point q -3 3 \n distance e q X 6 \n evaluate \n"
                      "distance g p q 7");
        if (undo.before == reset::of_the_point) h.solver().reset(h.g("p"));
        if (undo.before == reset::of_the_model) h.solver().reset(0);
        if (undo.before == reset::by_an_option) h.solver().set_option(RKN_OP_ALLOW_ZERO_RADIUS_OFF);
        if (undo.calls == 0) move_one(h, "p", {1, 0});
        for (int call = 1; call <= undo.calls; ++call)
            drag(h, {{"p", {static_cast<double>(call) / undo.calls, 0}}});
        ASSERT_TRUE(is_at(h, "p", dragged_p));
        h.run("erase g");
        h.solver().undo_evaluation(RKN_UNDO_TO_PREVIOUS);
        EXPECT_TRUE(is_at(h, "p", undo.p)) << static_cast<int>(undo.before) << undo.calls;
        EXPECT_TRUE(is_at(h, "q", undo.q)) << static_cast<int>(undo.before) << undo.calls;
        EXPECT_EQ(h.status("d"), "D_SOLVED");
        EXPECT_EQ(h.status("e"), "D_SOLVED");
        // A second undo takes the first back.
        h.solver().undo_evaluation(RKN_UNDO_TO_PREVIOUS);
        EXPECT_TRUE(is_at(h, "p", dragged_p)) << static_cast<int>(undo.before) << undo.calls;
        EXPECT_TRUE(is_at(h, "q", dragged_q)) << static_cast<int>(undo.before) << undo.calls;
    }
}

TEST(drag, the_older_calls_take_a_radius_with_the_transform) {
    host h(
        axes +
        "circle c 5 5 1 \n point p 6 5 \n coincident on p c \n line l 0 1 1 0 \n parallel k l X \n evaluate");
    g_node* nodes[] = {h.g("c"), h.g("l")};
    double values[] = {2, 0};
    motion by(1, 2);
    RKN_dragging_result result = RKN_DRAG_FAILED;
    h.solver().old_transform_and_evaluate(2, nodes, by.matrix, values, RKN_DRAG_POSSIBLE, &result,
                                          RKN_STANDARD_SOLVE);
    EXPECT_EQ(result, RKN_DRAG_SUCCEEDED);
    EXPECT_TRUE(is_at(h, "c", {6, 7}));
    EXPECT_NEAR(h.radius("c"), 2, 1e-8);
    EXPECT_LT(off_line(h, "l", {0, 3}), 1e-7);
    EXPECT_EQ(h.unsolved(), none);
}

// The older call moves the geometry from where the last evaluation left it, not step by step from the drag
// before. A fixed member taken out of its set goes back with the set when the set cannot follow it, so
// the set keeps its shape.
TEST(drag, the_older_call_puts_back_a_fixed_member_whose_set_cannot_follow) {
    host h(axes + "circle c 0 -10 1 \n point p 1 0 \n fix p \n set s p c \n concentric k O c \n evaluate");
    g_node* nodes[] = {h.g("p")};
    motion by(40, 0);
    RKN_dragging_result result = RKN_DRAG_SUCCEEDED;
    h.solver().old_transform_and_evaluate(1, nodes, by.matrix, nullptr, RKN_DRAG_POSSIBLE, &result,
                                          RKN_STANDARD_SOLVE);
    EXPECT_TRUE(is_at(h, "p", {1, 0}));
    EXPECT_TRUE(is_at(h, "c", {0, -10}));
}

// The fixed line l has a copy in each partition that holds it: p lies on it in one, and in the other c, held
// by the origin, cannot stay 7 from it. A drag holds the line it pulls where the host puts it and leaves
// what cannot follow unsolved: neither partition puts its copy back, so p stays on the line that the host
// sees, step after step, whichever partition comes first.
TEST(drag, a_fixed_line_that_two_partitions_share_goes_where_the_host_puts_it_in_both) {
    for (const char* before : {"", "point a -10 -10 \n point b 6 9 \n point e -5 -1 \n point f -5 1 \n"
                                   "point g -10 6 \n point i 3 -10 \n point j -2 -3 \n point k -10 -10 \n"})
        for (const RKN_solving_mode mode : all_modes) {
            SCOPED_TRACE(before + std::to_string(mode));
            host h(axes + "line l 3 -3 0 3 \n circle c 3 -10 1 \n" + before +
                   "point p -4 -5 \n coincident on p l \n fix l \n distance d l c 7 \n radius r c 1 \n"
                   "concentric held c O");
            for (const double step : {-2.0, -6.0, -10.0}) {
                EXPECT_FALSE(drag(h, {{"l", {step, step}}}, RKN_DRAG_SPECIFIC, mode).succeeded);
                EXPECT_TRUE(is_at(h, "l", {3 + step, -3 + step}));
                EXPECT_EQ(h.status("on"), "D_SOLVED");
                EXPECT_LT(off_line(h, "l", h.at("p")), 1e-7);
                EXPECT_NE(h.status("d"), "D_SOLVED");
            }
        }
}

TEST(move, says_whether_the_nodes_got_where_they_were_put) {
    const struct {
        const char* constraints;
        RKN_m_and_e_outcome outcome;
        vec2 centre;
        double radius;
    } cases[] = {
        {"", RKN_M_AND_E_SOLVED_EXACTLY, {7, 5}, 3},
        {"point p 7 2 \n coincident on p c", RKN_M_AND_E_SOLVED_EXACTLY, {7, 5}, 3},
        {"radius r c 2 \n tangent t c X", RKN_M_AND_E_SOLVED, {7, 2}, 2},
    };
    for (const auto& c : cases)
        for (const RKN_solving_mode mode : all_modes) {
            SCOPED_TRACE(c.constraints + std::to_string(mode));
            host h(axes + "circle c 5 2 2 \n" + c.constraints + "\n evaluate");
            double radius = 3;
            EXPECT_EQ(move_one(h, "c", {2, 3}, mode, &radius), c.outcome);
            EXPECT_TRUE(is_at(h, "c", c.centre));
            EXPECT_NEAR(h.radius("c"), c.radius, 1e-8);
            EXPECT_EQ(h.unsolved(), none);
        }
    host broken("point a 0 0 \n point b 1 0 \n point c 0 1 \n distance ab a b 1 \n distance ac a c 1 \n "
                "distance bc b c 9");
    EXPECT_EQ(broken.solver().move_and_evaluate(0, nullptr, nullptr, nullptr, nullptr, RKN_STANDARD_SOLVE),
              RKN_M_AND_E_FAILED);
}

// The values are the new radii, not changes of them. One below the resolution leaves its radius alone, save
// that a circle that may shrink to a point takes it.
TEST(move, gives_the_values_as_new_radii) {
    const double absent = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* moved;
        bool zero_allowed;
        double first, second; // NaN: the array is not given
        double radius, minor_radius;
    } cases[] = {
        {"c", true, 3, absent, 3, 0},      {"c", true, 0, absent, 0, 0},  {"c", false, 0, absent, 2, 0},
        {"c", true, absent, 5, 2, 0},      {"e", true, 6, absent, 6, 2},  {"e", true, 0, 1, 4, 1},
        {"e", true, absent, absent, 4, 2}, {"e", true, 1e-9, 1e-9, 4, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.moved) + " " + std::to_string(c.first) + " " + std::to_string(c.second) +
                     (c.zero_allowed ? "" : ", no point"));
        host h;
        if (!c.zero_allowed)
            h.replace_callbacks([](RKN_frustum_functions& table) {
                table.circle_allow_zero_radius = [](void*) { return RKN_ALLOW_ZERO_RADIUS_OFF; };
            });
        h.run("circle c 5 2 2 \n ellipse e -5 2 1 0 4 2 \n evaluate");
        double first = c.first, second = c.second;
        EXPECT_EQ(move_one(h, c.moved, {1, 1}, RKN_STANDARD_SOLVE, std::isnan(first) ? nullptr : &first,
                           std::isnan(second) ? nullptr : &second),
                  RKN_M_AND_E_SOLVED_EXACTLY);
        EXPECT_NEAR(h.radius(c.moved), c.radius, 1e-12);
        if (c.moved == std::string("e")) {
            EXPECT_NEAR(h["e"].minor_radius, c.minor_radius, 1e-12);
        }
    }
}

// The set of the move tests: a and b 4 apart, and the circle c of radius 1 at three quarters of that to the
// left of a, all solved.
void expect_set_of_a_b_c_whole(host& h) {
    const vec2 along = h.at("b") - h.at("a");
    EXPECT_NEAR(length(along), 4, 1e-7);
    EXPECT_TRUE(is_at(h, "c", h.at("a") + 0.75 * left_of(along)));
    EXPECT_NEAR(h.radius("c"), 1, 1e-8);
    EXPECT_EQ(h.unsolved(), none);
}

// A member moves only with its set, which takes of the motion what its fixed members leave it: a set held
// by a fixed point turns about it towards where its member was put. Where the standard solve puts the member
// is given; in every mode the set keeps its shape, and the outcome says whether the member got there.
TEST(move, a_member_takes_its_set_along) {
    const vec2 asked{2, 3}, b{4, 0};
    const vec2 towards = b + 4 * unit(asked - b);
    const struct {
        const char* sketch;
        vec2 a;
    } cases[] = {
        {"set s a b c", asked},
        {"scalable_set s a b c", asked},
        {"circle k 4 6 6 \n tangent t k c \n set s a b c", asked},
        {"point q 0 0 \n fix q \n coincident k q a \n set s a b c", {0, 0}},
        {"fix b \n set s a b c", towards},
        {"fix b \n scalable_set s a b c", towards},
        {"fix a \n set s a b c", asked},
        {"fix a b \n set s a b c", {0, 0}},
        {"point q 9 9 \n distance d q b 5 \n fix b \n set s a b c", towards},
        {"point q 9 9 \n distance d q a 5 \n fix a \n set s a b c", asked},
        {"point q 4 0 \n fix q \n coincident k q b \n set s a b c", towards},
    };
    for (const auto& c : cases)
        for (const RKN_solving_mode mode : all_modes) {
            SCOPED_TRACE(c.sketch + std::to_string(mode));
            host h(std::string("point a 0 0 \n point b 4 0 \n circle c 0 3 1 \n") + c.sketch);
            const RKN_m_and_e_outcome outcome = move_one(h, "a", {asked.x, asked.y}, mode);
            EXPECT_NE(outcome, RKN_M_AND_E_FAILED);
            EXPECT_EQ(outcome == RKN_M_AND_E_SOLVED_EXACTLY, is_at(h, "a", asked));
            if (mode == RKN_STANDARD_SOLVE) {
                EXPECT_TRUE(is_at(h, "a", c.a));
            }
            expect_set_of_a_b_c_whole(h);
        }
}

// A set moves by a similarity, which has no sizes of its own: a new radius asked of a member is not given to
// the set, where it would resize every member by the same length, and the member keeps its radius too.
TEST(move, a_new_radius_asked_of_a_member_resizes_no_member) {
    for (const char* sketch : {"set s a b c e", "scalable_set s a b c e", "fix c \n set s a b c e"})
        for (const RKN_solving_mode mode : all_modes) {
            SCOPED_TRACE(sketch + std::to_string(mode));
            host h(std::string("point a 0 0 \n point b 4 0 \n circle c 0 3 1 \n circle e 4 3 2 \n") + sketch);
            double radius = 3;
            const RKN_m_and_e_outcome outcome = move_one(h, "c", {2, 3}, mode, &radius);
            EXPECT_NE(outcome, RKN_M_AND_E_FAILED);
            EXPECT_NE(outcome, RKN_M_AND_E_SOLVED_EXACTLY);
            expect_set_of_a_b_c_whole(h);
            EXPECT_NEAR(h.radius("e"), 2, 1e-8);
        }
}

// A listed set carries its members as one body, by what its fixed members leave it: a set held by a fixed
// point may only turn about it, so a shift moves nothing. Where member a ends is given; the outcome says
// whether every member got where the motion takes it.
TEST(move, a_listed_set_carries_its_members) {
    const motion turn_and_shift(2, 3, std::numbers::pi / 2);
    const struct {
        const char* sketch;
        motion by;
        vec2 a;
    } cases[] = {
        {"set s a b c", {2, 3}, {2, 3}},
        {"scalable_set s a b c", {2, 3}, {2, 3}},
        {"set s a b c", turn_and_shift, {2, 3}},
        {"circle k 4 6 6 \n tangent t k c \n set s a b c", {2, 3}, {2, 3}},
        {"point q 9 9 \n distance d q b 5 \n set s a b c", {2, 3}, {2, 3}},
        {"fix b \n set s a b c", {2, 3}, {0, 0}},
        {"fix a b \n set s a b c", {2, 3}, {0, 0}},
        {"point q 0 0 \n fix q \n coincident k q a \n set s a b c", {2, 3}, {0, 0}},
    };
    for (const auto& c : cases)
        for (const RKN_solving_mode mode : all_modes) {
            SCOPED_TRACE(c.sketch + std::to_string(mode));
            host h(std::string("point a 0 0 \n point b 4 0 \n circle c 0 3 1 \n") + c.sketch);
            const RKN_m_and_e_outcome outcome = move_one(h, "s", c.by, mode);
            EXPECT_NE(outcome, RKN_M_AND_E_FAILED);
            const vec2 shift{c.by.matrix[0][2], c.by.matrix[1][2]};
            const vec2 b_asked = shift + vec2{4 * c.by.matrix[0][0], 4 * c.by.matrix[1][0]};
            EXPECT_EQ(outcome == RKN_M_AND_E_SOLVED_EXACTLY, is_at(h, "a", shift) && is_at(h, "b", b_asked));
            EXPECT_TRUE(is_at(h, "a", c.a));
            expect_set_of_a_b_c_whole(h);
        }
}

// A listed set whose member is tied to a point outside it goes where it is put in every mode, the point with
// it, whatever ties them: the tie holds there as well as where they were.
TEST(move, a_listed_set_takes_what_is_tied_to_its_member_along) {
    const struct {
        const char* sketch;
        double apart;
    } cases[] = {
        {"point w 0 0 \n coincident k u w \n set s u", 0},
        {"point w 1 0 \n distance k u w 1 \n set s u", 1},
        {"point w 0 0 \n point v 0 0 \n coincident k u w \n set s u v", 0},
        {"point w 0 0 \n coincident k u w \n scalable_set s u", 0},
    };
    for (const auto& c : cases)
        for (const bool evaluated_before : {false, true})
            for (const RKN_solving_mode mode : all_modes) {
                SCOPED_TRACE(c.sketch + std::to_string(evaluated_before) + std::to_string(mode));
                host h(std::string("point u 0 0 \n") + c.sketch);
                if (evaluated_before) h.run("evaluate");
                EXPECT_EQ(move_one(h, "s", {-3, -2}, mode), RKN_M_AND_E_SOLVED_EXACTLY);
                EXPECT_TRUE(is_at(h, "u", {-3, -2}));
                EXPECT_NEAR(distance(h.at("u"), h.at("w")), c.apart, 1e-7);
            }
}

// A frozen member of a free set is frozen against its set only, not held in the world: listing another member
// carries it with the set, as listing the frozen member does. A line may land anywhere along itself, so the
// set may slide along l. A spline through two members splits the set.
TEST(move, a_frozen_member_goes_with_its_set) {
    for (const char* listed : {"l", "a"}) {
        SCOPED_TRACE(listed);
        host h("line l 3 -8 3 -4 \n point a -5 -10 \n point b -6 -1 \n point q -10 -4 \n set s a l b \n"
               "spline k 2 a q b");
        h.solver().freeze(h.g("a"));
        h.evaluate();
        EXPECT_EQ(move_one(h, listed, {-10, -10}), RKN_M_AND_E_SOLVED_EXACTLY);
        const vec2 carried{-15, -20};
        if (listed == std::string("a")) {
            EXPECT_TRUE(is_at(h, "a", carried));
        }
        EXPECT_NEAR(cross(h.at("a") - carried, h.direction("l")), 0, 1e-7);
        EXPECT_NEAR(distance(h.at("a"), h.at("b")), std::hypot(1, 9), 1e-7);
        EXPECT_NEAR(off_line(h, "l", h.at("a")), 7.6, 1e-7);
        EXPECT_NEAR(off_line(h, "l", h.at("b")), 3, 1e-7);
        EXPECT_EQ(h.status("a"), "G_FROZEN");
    }
}

// A listed fixed member carries its whole set; where the set cannot follow it, the member stays with the set.
TEST(move, a_fixed_member_that_its_set_cannot_follow_stays_with_it) {
    host h("point a -8 -10 \n point b -10 -9 \n spline k 2 b b a \n point q -9 6 \n point f -10 9 \n"
           "circle c -7 -7 4 \n fix f \n set s c f b \n distance d k q 8");
    EXPECT_EQ(move_one(h, "f", {-10, -10}), RKN_M_AND_E_FAILED);
    EXPECT_TRUE(is_at(h, "f", {-10, 9}));
    EXPECT_TRUE(is_at(h, "b", {-10, -9}));
    EXPECT_TRUE(is_at(h, "c", {-7, -7}));
    EXPECT_NEAR(h.radius("c"), 4, 1e-8);
}

// p cannot lie on l and as far from m as from l, for its set holds it 7 from m. The move fails, and the
// failure that puts the set back puts back with it the fixed member that the host moved out of it.
TEST(move, a_fixed_member_goes_back_with_its_set_when_the_move_fails) {
    host h("point p -10 -10 \n line l 2 -4 6 -5 \n line m -3 -7 0 1 \n point q -10 7 \n fix p \n"
           "set s p q m \n coincident on p l \n midpoint mid m l p");
    EXPECT_EQ(move_one(h, "p", {-10, -10}), RKN_M_AND_E_FAILED);
    EXPECT_TRUE(is_at(h, "p", {-10, -10}));
    EXPECT_TRUE(is_at(h, "q", {-10, 7}));
    EXPECT_TRUE(is_at(h, "m", {-3, -7}));
}

// The fixed f takes its set s along, and with it the spline k, whose control points lie on f. One of them, a,
// is also in the scalable set t, which follows it. In the first solve of s, a copy of s stands for it with
// copies of the control points: carried ahead with the points while the copy stayed, they went twice as far
// when the solve brought the copy onto f, and t followed them while its circle kept its radius.
TEST(move, a_fixed_member_carries_its_set_and_what_follows_the_set_by_the_motion_once) {
    host h("point f 9 -10 \n point a 9 -10 \n point b 9 -10 \n point e 9 -10 \n circle c 12 -20 1 \n"
           "coincident k1 a e \n coincident k2 b f \n coincident k3 a b \n spline k 2 b e a \n fix f \n"
           "scalable_set t a c \n evaluate \n set s f k");
    EXPECT_NE(move_one(h, "f", {-10, -10}), RKN_M_AND_E_FAILED);
    for (const char* point : {"f", "a", "b", "e"}) EXPECT_TRUE(is_at(h, point, {-1, -20}));
    EXPECT_TRUE(is_at(h, "c", {2, -30}));
    EXPECT_NEAR(h.radius("c"), 1, 1e-8);
}

// The move of p fails in its real pass, once the solve has carried p's set with the circle c, the point q on
// c and on the spline k, and e, 5 from p, part of the way. None of that is shown, whether p is fixed or free:
// p stays where it was with all the rest, and the host is told of no motion.
TEST(move, a_move_that_fails_shows_nothing_of_its_solve) {
    static int told;
    static void (*moved)(const double(*)[3], void*);
    static void (*resized)(double, void*);
    for (const char* fixed : {"fix p \n", ""}) {
        SCOPED_TRACE(fixed);
        host h("point p 3 -8 \n point a 9 -10 \n point e -4 5 \n" + std::string(fixed) +
               "spline k 2 a a p \n circle c 3 -8 1 \n point q -10 -1 \n coincident on_k k q \n"
               "coincident on_c q c \n distance d e p 5 \n set s p c");
        h.replace_callbacks([](RKN_frustum_functions& table) {
            moved = std::exchange(table.transform, [](const double(*matrix)[3], void* g) {
                ++told;
                moved(matrix, g);
            });
            resized = std::exchange(table.set_radius, [](double radius, void* g) {
                ++told;
                resized(radius, g);
            });
        });
        told = 0;
        ASSERT_EQ(move_one(h, "p", {-10, -10}), RKN_M_AND_E_FAILED);
        EXPECT_EQ(told, 0);
        EXPECT_TRUE(is_at(h, "p", {3, -8}));
        EXPECT_TRUE(is_at(h, "c", {3, -8}));
        EXPECT_TRUE(is_at(h, "e", {-4, 5}));
        EXPECT_TRUE(is_at(h, "q", {-10, -1}));
        EXPECT_TRUE(is_at(h, "a", {9, -10}));
    }
}

// The fixed circle c of s cannot move, since the frozen f lies on it, and the move fails. On the way the
// solve carried t, which holds n, the control point of the spline k of s, by the motion of c; a, the other
// member of t, goes back with the set, as does everything else the move touched.
TEST(move, a_set_that_holds_a_point_of_a_set_the_failed_move_carried_goes_back_with_it) {
    for (const RKN_solving_mode mode : all_modes) {
        SCOPED_TRACE(mode);
        host h("point f -8 2 \n circle c 5 0 5 \n coincident fc f c \n point a -10 5 \n point n 8 -9 \n"
               "fix c \n spline k 2 n n n \n set t a n \n set s k c");
        h.solver().freeze(h.g("f"));
        EXPECT_EQ(move_one(h, "c", {10, 3}, mode), RKN_M_AND_E_FAILED);
        EXPECT_TRUE(is_at(h, "c", {5, 0}));
        EXPECT_TRUE(is_at(h, "n", {8, -9}));
        EXPECT_TRUE(is_at(h, "a", {-10, 5}));
        EXPECT_TRUE(is_at(h, "f", {-8, 2}));
    }
}

// While the set is split, a stand-in holds the place of its fixed member; the set is not carried off it.
TEST(move, a_set_that_cannot_follow_its_member_stays_whole) {
    for (const RKN_solving_mode mode : all_modes) {
        SCOPED_TRACE(mode);
        host h("point a 0 0 \n point b 4 0 \n point c 0 3 \n set s a b c \n point q 9 9 \n fix a q \n"
               "distance qb q b 5 \n distance qc q c 5");
        EXPECT_EQ(move_one(h, "b", {2, 3}, mode), RKN_M_AND_E_FAILED);
        EXPECT_TRUE(is_at(h, "a", {0, 0}));
        EXPECT_TRUE(is_at(h, "b", {4, 0}));
        EXPECT_TRUE(is_at(h, "c", {0, 3}));
    }
}

// The fixed spline k keeps its control point b, and with it b's set: the set may only turn about b, so the
// member l, moved along, goes back with its set, and k keeps its shape. A fixed member is held by k as well,
// and goes back with its set. The same holds where the host moves the set itself, where the set may scale
// about b, and where the set lies in another set: b stays, and whatever the host moves comes back to it.
TEST(move, a_set_held_by_a_control_point_of_a_fixed_spline_stays_however_it_is_reached) {
    const struct {
        const char* member;
        const char* sets;
        const char* moved;
    } cases[] = {
        {"line l 9 6 0 1", "set s b l", "l"},
        {"circle l 6 -3 3", "set s b l", "l"},
        {"line l 9 6 0 1 \n fix l", "set s b l", "l"},
        {"line l 9 6 0 1", "set s b l", "s"},
        {"line l 9 6 0 1", "scalable_set s b l", "l"},
        {"line l 9 6 0 1", "scalable_set s b l", "s"},
        {"line l 9 6 0 1", "set s b l \n point m 3 3 \n set t s m", "l"},
        {"line l 9 6 0 1", "set s b l \n point m 3 3 \n set t s m", "s"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.member) + " \n " + c.sets + " moving " + c.moved);
        host h("point a -10 -10 \n point b -10 -10 \n point c -7 -4 \n spline k 2 c b a \n fix k \n" +
               std::string(c.member) + " \n " + c.sets);
        const vec2 line = h.at("l"), inside = h.on_curve("k", 0.5).point;
        EXPECT_EQ(move_one(h, c.moved, {4, -10}), RKN_M_AND_E_SOLVED);
        EXPECT_TRUE(is_at(h, "l", line));
        EXPECT_TRUE(is_at(h, "b", {-10, -10}));
        EXPECT_TRUE(lies_at(h.on_curve("k", 0.5).point, inside));
    }
}

// The spline k lies in the fixed set f, which keeps k's control point b where it is, and with it b's set s:
// whether the host moves the set, its free member l, a fixed member m or b itself, b stays and k keeps its
// shape. So too where f lies in another set, where f holds k's other control point a as well, where s may
// scale, and where s lies in another set.
TEST(move, a_set_held_by_a_control_point_of_a_spline_in_a_fixed_set_keeps_the_point) {
    const struct {
        const char* spline;
        vec2 b;
    } splines[] = {
        {"point a -10 -10 \n point b -10 -10 \n point c -7 -4 \n spline k 2 c b a \n line l 9 6 0 1",
         {-10, -10}},
        {"point b -10 -7 \n point a -2 5 \n point c 4 -3 \n spline k 2 a c b \n line l -7 -10 1 1",
         {-10, -7}}};
    for (const auto& [spline, b] : splines)
        for (const char* fixed : {"set f k \n fix f", "set f k \n set g f \n fix f", "set f k a \n fix f"})
            for (const char* set :
                 {"set s b l", "fix m \n set s b l m", "scalable_set s b l", "set s b l \n set t s m"})
                for (const char* moved : {"l", "m", "s", "b"})
                    for (const RKN_solving_mode mode : all_modes) {
                        SCOPED_TRACE(std::string(spline) + " \n " + fixed + " \n " + set + " moving " +
                                     moved + std::to_string(mode));
                        host h(std::string(spline) + " \n" + fixed + " \n point m 3 -2 \n" + set);
                        const vec2 inside = h.on_curve("k", 0.5).point;
                        move_one(h, moved, {4, -10}, mode);
                        EXPECT_TRUE(is_at(h, "b", b));
                        EXPECT_TRUE(lies_at(h.on_curve("k", 0.5).point, inside));
                    }
}

// The host moves the control point a of the fixed spline k, in a set with k's other control point b: a goes
// back and the set stays, whether the set is whole or a coincidence of its member l has split it.
TEST(move, a_moved_control_point_of_a_fixed_spline_keeps_its_set_where_it_was) {
    for (const char* more : {"", "coincident on l p"}) {
        SCOPED_TRACE(more);
        host h("point a -10 -7 \n line l -7 -10 1 1 \n point p -5 -3 \n point b -2 5 \n spline k 2 b b a \n"
               "fix k \n set s b a l \n" +
               std::string(more));
        const vec2 line = h.at("l"), inside = h.on_curve("k", 0.5).point;
        EXPECT_EQ(move_one(h, "a", {-10, -10}), RKN_M_AND_E_SOLVED);
        EXPECT_TRUE(is_at(h, "a", {-10, -7}));
        EXPECT_TRUE(is_at(h, "b", {-2, 5}));
        EXPECT_TRUE(is_at(h, "l", line));
        EXPECT_TRUE(lies_at(h.on_curve("k", 0.5).point, inside));
    }
}

// The host moves the fixed point f, in a set with b, a control point of the fixed spline k: k keeps b, and b
// its set, so f stays with the set. So too where f is one of k's control points, or is a fixed ellipse.
TEST(move, a_fixed_member_stays_with_its_set_where_a_control_point_of_a_fixed_spline_holds_it) {
    const struct {
        const char* f;
        const char* spline;
    } cases[] = {
        {"point f 3 -8", "spline k 2 b c f"},
        {"point f 3 -8", "spline k 2 b c c"},
        {"ellipse f 3 -8 1 0 4 2", "spline k 2 b c c"},
    };
    for (const auto& [f, spline] : cases) {
        SCOPED_TRACE(std::string(f) + " \n " + spline);
        host h(std::string(f) + " \n point c 9 -10 \n point b 6 -7 \n " + spline +
               " \n fix f c k \n set s f b");
        const vec2 inside = h.on_curve("k", 0.5).point;
        move_one(h, "f", {-10, -10});
        EXPECT_TRUE(is_at(h, "b", {6, -7}));
        EXPECT_TRUE(is_at(h, "f", {3, -8}));
        EXPECT_TRUE(lies_at(h.on_curve("k", 0.5).point, inside));
    }
}

// The host moves the fixed point f, a control point of the fixed spline k, and f carries its set with p. The
// move fails at the ellipses, and what it puts back includes the scalable set of k and e, in which a copy
// stands for f. k is the shape that its points give it, so f goes back with that set, and takes its own set
// back with it: everything is where it was. Without d, f and its set may go only where k goes with f: k,
// fixed in its set, ends at f wherever the move leaves them, and p keeps its place beside f.
TEST(move, a_fixed_control_point_goes_back_with_its_own_set_when_the_set_of_its_spline_goes_back) {
    const std::string sketch = "point f 3 0 \n point a -10 9 \n point b -4 5 \n point p -10 -1 \n"
                               "spline k 2 b a f \n fix f k \n set s f p \n ellipse g -5 2 1 -4 10 1 \n"
                               "point e -3 -7 \n scalable_set t k e \n tangent on k g";
    host failing(sketch + " \n distance d e g 7 along 1 -1");
    EXPECT_EQ(move_one(failing, "f", {-10, -10}), RKN_M_AND_E_FAILED);
    for (const auto& [name, at] :
         {std::pair{"f", vec2{3, 0}}, {"p", {-10, -1}}, {"a", {-10, 9}}, {"e", {-3, -7}}})
        EXPECT_TRUE(is_at(failing, name, at)) << name;
    host carried(sketch);
    move_one(carried, "f", {-10, -10});
    EXPECT_TRUE(lies_at(carried.on_curve("k", 1).point, carried.at("f")));
    EXPECT_TRUE(lies_at(carried.at("p") - carried.at("f"), vec2{-13, -1}));
}

// f, fixed and in no set, is a control point of k in the set s. p cannot lie on f, which s holds apart from
// it, and where d is over-defined the solve leaves s where it was: the move fails, and f goes back to s.
TEST(move, a_fixed_control_point_in_no_set_goes_back_to_the_set_of_its_spline_that_a_failure_leaves) {
    host h("point f -8 5 \n point p 8 8 \n point q -1 10 \n spline k 2 q q f \n fix f \n set s k q p \n"
           "distance d p f 0");
    EXPECT_EQ(move_one(h, "f", {-10, -8}), RKN_M_AND_E_FAILED);
    EXPECT_TRUE(is_at(h, "f", {-8, 5}));
    EXPECT_TRUE(is_at(h, "q", {-1, 10}));
    EXPECT_TRUE(is_at(h, "p", {8, 8}));
    EXPECT_NE(h.status("d"), "D_SOLVED");
}

// The host moves the fixed point f, which carries its set t with p. f is also a control point of the spline k
// of the set s, which keeps a copy of f as its own: the solve never hands f a place in s. The move fails at
// the distance from the ellipse e to k, and t goes back whole, f with p, where the move found them.
TEST(move, a_fixed_control_point_in_a_set_apart_from_its_spline_goes_back_with_its_own_set) {
    host h("point f 3 -8 \n point c 9 -10 \n ellipse e -6 -1 1 -7 11 7 \n point b 6 -7 \n fix f c \n"
           "drag e 1 -9 2 relaxation \n spline k 2 b c f \n point p 5 -4 \n distance d b f 3 \n"
           "distance touch e k 0 \n set s f k \n set t f p");
    EXPECT_EQ(move_one(h, "f", {-10, -10}), RKN_M_AND_E_FAILED);
    EXPECT_TRUE(is_at(h, "f", {3, -8}));
    EXPECT_TRUE(is_at(h, "p", {5, -4}));
    EXPECT_NE(h.status("touch"), "D_SOLVED");
}

// A fixed circle that the host moves carries its set, whose circle c has left it for its centre's coincidence
// with p. What stands for c in the set holds c's centre and no radius: c lies where it stands in, the set
// came after f, and f stays where the host put it.
TEST(move, a_fixed_circle_keeps_its_set_when_a_circle_left_it_for_a_point_on_it) {
    host h("circle f -3 -3 8 \n point q -6 -9 \n circle c -3 -5 8 \n point p -10 -10 \n set s f q c \n"
           "coincident on c p \n fix f");
    double unchanged = 0;
    EXPECT_NE(move_one(h, "f", {-10, -10}, RKN_STANDARD_SOLVE, &unchanged, &unchanged), RKN_M_AND_E_FAILED);
    EXPECT_TRUE(is_at(h, "f", {-13, -13}));
    EXPECT_NEAR(distance(h.at("f"), h.at("c")), 2, 1e-7);
    EXPECT_NEAR(distance(h.at("f"), h.at("q")), std::hypot(3, 6), 1e-7);
    EXPECT_NEAR(distance(h.at("c"), h.at("q")), 5, 1e-7);
    EXPECT_NEAR(distance(h.at("p"), h.at("c")), h.radius("c"), 1e-7);
    EXPECT_NEAR(h.radius("c"), 8, 1e-8);
}

// p, fixed and alone in its set t, has a proxy outside t that stands in for it in the solve: q and a are its
// mirrors in l, and q lies 4 from it. The host moves p, which carries t; the proxy goes too, or the solve
// finds p both moved and where it was, leaves q on p and s, which holds q, split where it was.
TEST(move, a_fixed_member_carried_with_its_set_takes_the_proxy_that_stands_in_for_it) {
    host h("point p -4 -1 \n line l 5 -4 0 9 \n line m -2 -8 8 1 \n point a -3 -3 \n point r -10 3 \n"
           "point q -1 -10 \n symmetric ka a p l \n coincident on l q \n symmetric kq q p l \n"
           "equal_distance e q m a m \n re_evaluate weighted \n distance d p q 4 \n erase on \n"
           "set s r q \n set t p \n fix p");
    const double apart = distance(h.at("r"), h.at("q"));
    const vec2 start = h.at("p");
    EXPECT_NE(move_one(h, "p", motion(-10, -10)), RKN_M_AND_E_FAILED);
    EXPECT_TRUE(is_at(h, "p", start + vec2{-10, -10}));
    EXPECT_NEAR(distance(h.at("p"), h.at("q")), 4, 1e-7);
    EXPECT_NEAR(distance(h.at("r"), h.at("q")), apart, 1e-7);
    EXPECT_EQ(h.status("d"), "D_SOLVED");
}

// The set holds a 14.5 from f, so m, 3 from f, cannot touch a, whose radius is 7: the move of f fails. The
// solve may carry part of the set onto the moved f before it fails; then f goes back, and the whole set with
// it, the circle a that stands outside the set and the circle c inside it as one body. The relaxation alone
// solves the set whole, and f carries it: f stays where the host put it, the whole set with it, and the move
// fails for d and t, which cannot hold and are not reported solved. Either way the set is whole about f.
TEST(move, a_fixed_member_that_fails_to_carry_its_set_takes_the_whole_body_back) {
    for (const RKN_solving_mode mode : all_modes) {
        SCOPED_TRACE(mode);
        host h("line f 3 -8 3 9 \n circle c -7 -1 5 \n line m -4 2 0 1 \n circle a -10 -1 7 \n set s a f c \n"
               "distance d f m 3 \n fix f \n tangent t a m");
        const double a_off = off_line(h, "f", h.at("a")), c_off = off_line(h, "f", h.at("c"));
        EXPECT_EQ(move_one(h, "f", {1, -2}, mode), RKN_M_AND_E_FAILED);
        const vec2 carried = mode == RKN_RELAXATION_SOLVE ? vec2{1, -2} : vec2{};
        EXPECT_TRUE(is_at(h, "f", vec2{3, -8} + carried));
        EXPECT_TRUE(is_at(h, "a", vec2{-10, -1} + carried));
        EXPECT_TRUE(is_at(h, "c", vec2{-7, -1} + carried));
        EXPECT_TRUE(is_at(h, "m", {-4, 2}));
        EXPECT_NE(h.status("d"), "D_SOLVED");
        EXPECT_NE(h.status("t"), "D_SOLVED");
        EXPECT_NEAR(distance(h.at("a"), h.at("c")), 3, 1e-7);
        EXPECT_NEAR(off_line(h, "f", h.at("a")), a_off, 1e-7);
        EXPECT_NEAR(off_line(h, "f", h.at("c")), c_off, 1e-7);
    }
}

// The fixed line l has a copy in each partition that holds it: p lies on it in one, and in the other c
// cannot be 7 from it, for l runs through c's centre and c's radius is given. That partition fails and puts
// l back; p, which the other partition solved onto the moved copy, goes back with it. The order of the
// partitions, which the points made before l set, must not matter: each way l is put back, and what is
// reported solved holds.
TEST(move, a_fixed_line_put_back_by_one_partition_takes_back_what_another_solved_on_it) {
    for (const char* before : {"", "point a -10 -10 \n point b 6 9 \n point e -5 -1 \n point f -5 1 \n"
                                   "point g -10 6 \n point i 3 -10 \n point j -2 -3 \n point k -10 -10 \n"}) {
        SCOPED_TRACE(before);
        host h(std::string("line l 3 -3 0 3 \n circle c 3 -10 1 \n") + before +
               "point p -4 -5 \n coincident on p l \n fix l \n distance d l c 7 \n radius rc c 1");
        EXPECT_EQ(move_one(h, "l", {-10, -10}), RKN_M_AND_E_FAILED);
        EXPECT_TRUE(is_at(h, "l", {3, -3}));
        EXPECT_TRUE(is_at(h, "p", {-4, -5}));
        EXPECT_NE(h.status("on"), "D_SOLVED");
    }
    // After an evaluation that put p on l, the move goes back to it: p on l where it was, as reported.
    host h("line l 3 -3 0 3 \n circle c 3 -10 1 \n point p -4 -5 \n coincident on p l \n fix l \n"
           "distance d l c 7 \n radius rc c 1 \n evaluate");
    const vec2 solved = h.at("p");
    EXPECT_EQ(h.status("on"), "D_SOLVED");
    EXPECT_EQ(move_one(h, "l", {-10, -10}), RKN_M_AND_E_FAILED);
    EXPECT_TRUE(is_at(h, "l", {3, -3}));
    EXPECT_TRUE(is_at(h, "p", solved));
    EXPECT_EQ(h.status("on"), "D_SOLVED");
}

// The partitions put back after a failed move are put back each in its own scope: outside every partition
// the position mode is where the move found it, for the next call and for another solver.
TEST(move, a_failed_move_puts_back_no_position_mode_outside_its_partitions) {
    host h("line l 3 -3 0 3 \n circle c 3 -10 1 \n point p -4 -5 \n coincident on p l \n fix l \n"
           "distance d l c 7 \n radius rc c 1 \n evaluate");
    ASSERT_EQ(current_position_mode(), position_mode::solved);
    EXPECT_EQ(move_one(h, "l", {-10, -10}), RKN_M_AND_E_FAILED);
    EXPECT_EQ(current_position_mode(), position_mode::solved);
}

// A spline of a partition put back goes back with the points that define it, and is shown through them.
TEST(move, a_spline_put_back_after_a_failed_move_goes_back_with_its_points) {
    host h("line l 3 -3 0 3 \n circle c 3 -10 1 \n point p -4 -5 \n point a -8 0 \n point b -2 4 \n"
           "spline k 2 p a b \n coincident on p l \n fix l \n distance d l c 7 \n radius rc c 1");
    const curve_point start = h.on_curve("k", 0), inside = h.on_curve("k", 0.43265345);
    EXPECT_EQ(move_one(h, "l", {-10, -10}), RKN_M_AND_E_FAILED);
    EXPECT_TRUE(is_at(h, "p", {-4, -5}));
    EXPECT_TRUE(is_at(h, "b", {-2, 4}));
    EXPECT_TRUE(lies_at(h.on_curve("k", 0).point, start.point));
    EXPECT_TRUE(lies_at(h.on_curve("k", 0.43265345).point, inside.point));
}

// The move of p solves, and then fails its check at the tangency t of the spline k and the ellipse f; the
// solve had scaled the set s of e and l. The move shows none of it: e stays where it was with its radii.
TEST(move, a_scalable_set_that_a_failed_move_had_scaled_stays_as_it_was) {
    host h("line l 3 -8 3 5 \n point p -9 -1 \n line m -9 1 0 -5 \n ellipse e -3 -7 1 -1 11 1 \n"
           "point a -1 4 \n coincident on p l \n distance d m e 4 \n spline k 2 a a p \n point b -2 -7 \n"
           "symmetric mirror p b m \n spline r 2 a p p \n ellipse f 9 -4 1 5 8 1 \n coincident fb f b \n"
           "distance db r b 4 \n evaluate \n tangent t k f \n scalable_set s e l");
    const vec2 e = h.at("e"), l = h.at("l");
    const double radius = h.radius("e"), minor_radius = h["e"].minor_radius;
    EXPECT_EQ(move_one(h, "p", {4, -4}), RKN_M_AND_E_FAILED);
    EXPECT_TRUE(is_at(h, "e", e));
    EXPECT_TRUE(is_at(h, "l", l));
    EXPECT_EQ(h.radius("e"), radius);
    EXPECT_EQ(h["e"].minor_radius, minor_radius);
}

// A partition taken back so shows the statuses of the step it goes back to, solved for the values of then:
// lm was 7 when l and m were solved, and the host has made it 1 since. The move read that value, so lm is
// no longer solved; p, still on m, is.
TEST(move, a_partition_taken_back_with_a_fixed_line_judges_its_statuses_at_the_values_of_now) {
    host h("line l 3 -3 0 3 \n line m -7 -7 0 1 \n point p -7 0 \n coincident on p m \n"
           "distance lm l m 7 along 1 -1 \n fix l \n evaluate \n circle c 3 -10 1 \n distance d l c 7 \n "
           "radius rc c 1 \n"
           "change lm 1");
    const vec2 solved = h.at("m");
    EXPECT_EQ(h.status("lm"), "D_SOLVED");
    EXPECT_EQ(move_one(h, "l", {-10, -10}), RKN_M_AND_E_FAILED);
    EXPECT_TRUE(is_at(h, "l", {3, -3}));
    EXPECT_TRUE(is_at(h, "m", solved));
    EXPECT_EQ(h.status("lm"), "D_NOT_SOLVED");
    EXPECT_EQ(h.status("on"), "D_SOLVED");
}

// The fixed f carries s, and k's copy of f carries r; the scalable t holds the other control points of both
// splines, and nothing else holds anything: the move is a translation of everything, whatever the order in
// which the sets were made. The piece that hangs on f is solved apart, about a free copy of f that stands in
// for it in both s and r; neither set may stay where f was while that copy moves.
TEST(move, a_piece_hanging_on_a_fixed_point_goes_with_it_whatever_the_order_of_its_sets) {
    const std::string points = "point f 2 -10 \n point a -8 -5 \n point b -5 -4 \n point c -1 -4 \n"
                               "spline m 2 b c a \n spline k 2 c a f \n fix f \n";
    std::vector<std::string> sets = {"scalable_set t a c b", "set r k", "set s f m"};
    std::sort(sets.begin(), sets.end());
    do {
        const std::string order = sets[0] + " \n " + sets[1] + " \n " + sets[2];
        SCOPED_TRACE(order);
        host h(points + order);
        std::vector<std::pair<std::string, vec2>> before;
        for (const char* name : {"f", "a", "b", "c"}) before.emplace_back(name, h.at(name));
        EXPECT_EQ(move_one(h, "f", {2, 6}), RKN_M_AND_E_SOLVED_EXACTLY);
        for (const auto& [name, at] : before) EXPECT_TRUE(is_at(h, name, at + vec2{2, 6}));
    } while (std::next_permutation(sets.begin(), sets.end()));
}

TEST(changes, announced_values_are_followed_step_after_step) {
    for (const RKN_changed_longevity longevity : {CHANGED_UNTIL_EVALUATE, CHANGED_UNTIL_RE_EVALUATE}) {
        host h(axes +
               "point p 3 0 \n point q 3 4 \n point r 0 7 \n coincident on p X \n distance x O p 3 \n"
               "distance up q X 4 \n distance pq p q 5 \n coincident ry r Y \n distance y O r 7 \n evaluate");
        const vec2 reach = h.at("q") - h.at("p");
        for (const double x : {4.0, 6.0, 5.0}) {
            h["x"].value = x;
            h.solver().changed(h.d("x"), longevity);
            EXPECT_EQ(h.solver().re_evaluate(0, nullptr, 0, RKN_STANDARD_SOLVE), RKN_FULLY_INCREMENTAL_EVAL);
            EXPECT_TRUE(is_at(h, "q", vec2{x, 0} + reach));
            EXPECT_TRUE(is_at(h, "r", {0, 7}));
            EXPECT_EQ(h.unsolved(), none);
        }
    }
}

// From its third step on, a drag reads and solves only where the dragged geometry is. A value changed
// elsewhere meanwhile waits for the next evaluation; announced, it is no longer reported solved.
TEST(changes, a_value_changed_while_a_drag_is_under_way_waits_for_the_next_evaluation) {
    for (const bool announced : {false, true}) {
        SCOPED_TRACE(announced);
        host h("point p 1 1 \n point q 4 5 \n distance d p q 5 \n point dragged 9 9 \n evaluate");
        for (const double x : {1.0, 2.0}) drag(h, {{"dragged", {x, 0}, RKN_DT_TRANSLATION}});
        h["d"].value = 2;
        if (announced) h.solver().changed(h.d("d"), CHANGED_UNTIL_EVALUATE);
        EXPECT_EQ(drag(h, {{"dragged", {3, 0}, RKN_DT_TRANSLATION}}).type, RKN_FULLY_INCREMENTAL_EVAL);
        EXPECT_TRUE(is_at(h, "dragged", {12, 9}));
        EXPECT_TRUE(is_at(h, "p", {1, 1}));
        EXPECT_TRUE(is_at(h, "q", {4, 5}));
        EXPECT_EQ(h.status("d"), announced ? "D_UNKNOWN" : "D_SOLVED");
        h.evaluate();
        EXPECT_NEAR(distance(h.at("p"), h.at("q")), 2, 1e-8);
        EXPECT_EQ(h.status("d"), "D_SOLVED");
    }
}

// A move can fail in its statuses alone, with its solve shown: a partition that solved on the fixed line the
// host moved keeps it moved, and nothing is put back under what holds on it.
TEST(move, a_move_that_fails_only_in_its_statuses_leaves_the_fixed_line_where_the_host_put_it) {
    host h("line a 1 1 2 1 \n line b 1 1 2 1 \n line f 1 1 2 1 \n equal_distance same a f b a \n fix f \n"
           "perpendicular square a f \n distance apart a f 4 \n evaluate minimum_move");
    EXPECT_EQ(h.status("apart"), "D_SOLVED");
    EXPECT_EQ(move_one(h, "f", {2, 2}), RKN_M_AND_E_FAILED);
    EXPECT_TRUE(is_at(h, "f", {3, 3}));
    EXPECT_NEAR(off_line(h, "f", h.at("a")), 4, 1e-8);
    EXPECT_EQ(h.status("apart"), "D_SOLVED");
    EXPECT_EQ(h.status("square"), "D_OVER_DEFINED");
}

// The set s may only turn about its fixed member p, and turns towards where the host puts its line l. Where m
// cannot be both 5 and 6 from p, the move fails in its statuses: the solve left s where it was, and so it
// stays, turned by nothing that the solve did not do.
TEST(move, a_move_that_fails_in_its_statuses_turns_no_set_that_its_solve_left) {
    const double turn = -0.75;
    const struct {
        const char* lengths;
        RKN_m_and_e_outcome outcome;
        double turned;
    } cases[] = {
        {"distance d1 m q 5 \n distance d2 m p 6", RKN_M_AND_E_SOLVED, turn},
        {"distance d1 m p 5 \n distance d2 m p 6", RKN_M_AND_E_FAILED, 0},
    };
    for (const auto& c : cases)
        for (const RKN_solving_mode mode :
             {RKN_STANDARD_SOLVE, RKN_RELAXATION_SOLVE, RKN_WEIGHTED_STANDARD_SOLVE}) {
            SCOPED_TRACE(c.lengths + std::to_string(mode));
            host h(std::string("point p 0 0 \n point q 4 0 \n line l 4 0 0 1 \n set s p q l \n fix p \n"
                               "point m 0 -5 \n") +
                   c.lengths);
            EXPECT_EQ(move_one(h, "l", {1, -10, turn}, mode), c.outcome);
            const vec2 q = 4 * vec2{std::cos(c.turned), std::sin(c.turned)};
            EXPECT_TRUE(is_at(h, "q", q));
            EXPECT_LT(off_line(h, "l", q), 1e-8);
            EXPECT_NEAR(cross(h.direction("l"), {-std::sin(c.turned), std::cos(c.turned)}), 0, 1e-8);
            EXPECT_TRUE(is_at(h, "p", {0, 0}));
        }
}

// The set s slides along its fixed line f towards where the host puts a, and the free line y follows it to
// stay as far from a as f is from b. After the solve, the component of a would be carried on along f to
// where the host put a, but y would stay behind, for the equal distance ties y to a by its value alone: that
// motion is not made, and the move stands where its solve left it, solved.
TEST(move, a_solved_move_is_carried_on_no_further_than_its_relations_hold) {
    for (const RKN_solving_mode mode :
         {RKN_STANDARD_SOLVE, RKN_RELAXATION_SOLVE, RKN_WEIGHTED_STANDARD_SOLVE}) {
        SCOPED_TRACE(mode);
        host h("line f 1 10 1 0 \n point a 0 -7 \n point b 1 0 \n line y 0 0 0 1 \n set s a f b \n fix f \n"
               "equal_distance k f b y a");
        EXPECT_EQ(move_one(h, "a", {-10, -0.5, -0.5}, mode), RKN_M_AND_E_SOLVED);
        EXPECT_EQ(h.unsolved(), none);
        EXPECT_NEAR(h.at("a").y, -7, 1e-8);
        EXPECT_TRUE(is_at(h, "b", h.at("a") + vec2{1, 7}));
        EXPECT_NEAR(off_line(h, "y", h.at("a")), 10, 1e-8);
    }
}

// A failed solve leaves what it could not place where the move put it, which for a set that a listed member
// carries is not where the host had it: none of that reads G_NOT_CHANGED, while a set that the move left
// where it was still does. The fixed circle c carries its scalable set s, which cannot scale to put l 3 from
// c; in the second sketch the free line a carries its scalable set s, whose lengths are given twice over.
TEST(move, geometry_that_a_failed_move_carried_along_is_not_told_that_it_is_unchanged) {
    const std::string held_by_a_circle =
        "point p 5 0 \n line l -10 10 0 1 \n circle c -10 10 6 \n scalable_set s l c p \n fix c \n"
        "distance k c l 3";
    const std::string given_twice =
        axes +
        "line a 1e-9 -10 -0.1944092090470026 0.98092051637108646 \n line b 0 1e-9 1 0 \n"
        "line p 10 1e-9 1 0 \n scalable_set s p b a \n equal_distance k0 O p b X \n distance k1 Y a 10 \n"
        "equal_distance k2 a X b O";
    const struct {
        const std::string& sketch;
        const char* listed;
        motion by;
        vec2 p;
        const char* status;
    } cases[] = {
        {held_by_a_circle, "c", {10, -10}, {15, -10}, "G_UNKNOWN"},
        {held_by_a_circle, "c", {}, {5, 0}, "G_NOT_CHANGED"},
        {given_twice, "a", {3.03, -4.37}, {13.03, -4.37}, "G_UNKNOWN"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sketch + " \n move " + c.listed + " to " + std::to_string(c.p.x));
        host h(c.sketch);
        EXPECT_EQ(move_one(h, c.listed, c.by), RKN_M_AND_E_FAILED);
        EXPECT_TRUE(is_at(h, "p", c.p));
        EXPECT_EQ(h.status("p"), c.status);
        EXPECT_EQ(h.status("s"), c.status);
    }
}

// Lengths given again between the same two points, or a point and a line, repeat each other wherever a move
// puts them: the lengths that hold the listed point are solved about it, the other end following, and are
// named over defined, as an evaluation names them, for which the move answers that it failed, with its solve
// shown.
TEST(move, a_length_given_twice_follows_the_point_that_it_holds) {
    for (const char* other : {"point b 1 0", "line b 1 0 0 1"})
        for (const char* again : {"distance ba b a 1", "distance ba b a 1 \n distance twice a b 1"})
            for (const RKN_solving_mode mode : all_modes) {
                SCOPED_TRACE(std::string(other) + " \n " + again + std::to_string(mode));
                host h(std::string("point a 0 0 \n") + other + " \n distance ab a b 1 \n" + again +
                       "\n evaluate");
                EXPECT_EQ(move_one(h, "a", {5, 5}, mode), RKN_M_AND_E_FAILED);
                EXPECT_TRUE(is_at(h, "a", {5, 5}));
                const double length =
                    h["b"].g_type == RKN_LINE ? off_line(h, "b", h.at("a")) : distance(h.at("a"), h.at("b"));
                EXPECT_NEAR(length, 1, 1e-8);
                for (const char* node : {"ab", "ba"}) EXPECT_EQ(h.status(node), "D_OVER_DEFINED");
                for (const char* node : {"a", "b"}) EXPECT_EQ(h.status(node), "G_OVER_DEFINED");
            }
}

// The host moves the rigid set s of the ellipse e and the circle c, and the normals from e to a and b have
// a and b follow. A piece of the drawing solved apart held a copy of e, let out of s, with its radii free,
// and gave e the radii of its solve: e came out 0.91 times its size, and s lost its shape.
TEST(move, an_ellipse_of_a_set_that_the_host_moves_keeps_its_radii) {
    host h("ellipse e 1 -8 1 5 13 3 \n circle a 6 7 4 \n circle b -4 8 5 \n circle c -8 -2 6 \n evaluate");
    h.constrain("ea", RKN_NORMAL, {"e", "a"}, 4, {.parameter_pair = {0.25, 0.75}});
    h.constrain("eb", RKN_NORMAL, {"e", "b"}, 8, {.parameter_pair = {0.25, 0.75}});
    h.run("set s e c \n evaluate");
    move_one(h, "s", {-2, 2});
    EXPECT_NEAR(h.radius("e"), 13, 1e-9);
    EXPECT_NEAR(h["e"].minor_radius, 3, 1e-9);
}

// The host moves the fixed ellipse e, and its set s carries the line l along. The equal curvature of the
// parabola k to the line m cannot hold, so the pass leaves what reaches it unchanged: m, and through the
// distance between m and l, l. l lies in s, which e holds: it stays with the body, where e took it.
TEST(move, a_member_of_a_set_that_a_moved_fixed_member_holds_stays_with_it_where_the_move_fails) {
    host h("ellipse e 6 -3 1 1 5 2 \n line m 6 -7 0 -6 \n line l 3 -9 1 0 \n distance d m l 1");
    h.add_curve("k", {.at =
                          [](double t, RKN_discontinuity_side) {
                              return curve_point{{t, t * t / 8}, {1, t / 4}, {0, 0.25}};
                          },
                      .limits = parameter_range{-8, 8}});
    h.run("line n -4 2 0 1 \n fix e");
    h.constrain("bent", RKN_EQUAL_CURVATURE, {"k", "m"}, 1, {.parameter_pair = {0.25, 0.75}});
    h.run("set s n l e");
    const vec2 line = h.at("l"), ellipse = h.at("e");
    EXPECT_EQ(move_one(h, "e", {4, -10}), RKN_M_AND_E_FAILED);
    EXPECT_TRUE(is_at(h, "e", ellipse + vec2{4, -10}));
    EXPECT_TRUE(is_at(h, "l", line + vec2{4, -10}));
    EXPECT_EQ(h.status("bent"), "D_NOT_CONSISTENT_UNKNOWN");
}

// The host moves the fixed n1 of the set n16, which holds with it the spline n8, whose control points n7 and
// n2 lie in the rigid set n9; n7 is also a control point of the spline n14 of the set n15, which keeps a copy
// of n1. All of it follows n1 by its motion, exactly, whatever the order in which the sets were made.
TEST(move, a_fixed_member_carries_the_sets_that_follow_its_body_whatever_their_order) {
    const std::string sets[] = {"set n9 n2 n5 n7", "set n15 n14", "set n16 n1 n8"};
    const int orders[][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    for (const auto& order : orders) {
        std::string made;
        for (const int i : order) made += sets[i] + " \n";
        SCOPED_TRACE(made);
        host h("point n1 3 -8 \n point n2 9 -10 \n point n5 -6 5 \n fix n1 \n point n7 -10 7 \n"
               "spline n8 2 n7 n2 n7 \n spline n14 2 n7 n1 n7 \n" +
               made);
        const vec2 n1 = h.at("n1"), n2 = h.at("n2"), n5 = h.at("n5"), n7 = h.at("n7");
        EXPECT_EQ(move_one(h, "n1", {-10, -10}), RKN_M_AND_E_SOLVED_EXACTLY);
        const vec2 by{-10, -10};
        EXPECT_TRUE(is_at(h, "n1", n1 + by));
        EXPECT_TRUE(is_at(h, "n2", n2 + by));
        EXPECT_TRUE(is_at(h, "n5", n5 + by));
        EXPECT_TRUE(is_at(h, "n7", n7 + by));
    }
}

// The fixed f lies in two sets, whose splines hold copies of a and of b; b also stands outside its split
// scalable set with the circle c. f carries its set u, the copies that stand for f in the solve go with it,
// and the solve brings the other sets after it, each as one body: s by the copy of f that l holds, and t by
// b. Where nothing else holds them, every one of them goes as far as f, c's set keeping its size. Where the
// fixed g holds b, f cannot take all of that along: the move fails, and f goes back with each set that the
// solve carried after it, c's as well, and c's set keeps its shape.
TEST(move, a_fixed_member_carries_the_sets_that_hold_copies_of_it_or_goes_back_with_all_of_them) {
    const struct {
        const char* more;
        RKN_m_and_e_outcome outcome;
        vec2 by; // how far everything goes
    } cases[] = {
        {"", RKN_M_AND_E_SOLVED_EXACTLY, {-10, -10}},
        {"point g 9 -10 \n fix g \n coincident hold b g", RKN_M_AND_E_FAILED, {0, 0}},
    };
    for (const auto& [more, outcome, by] : cases) {
        SCOPED_TRACE(more);
        host h("point f 3 -8 \n point b 9 -10 \n circle c -5 -3 1 \n fix f \n point a -10 7 \n"
               "spline k 2 b a b \n scalable_set t c b \n spline l 2 a a f \n set s f f l \n set u f f k \n" +
               std::string(more));
        EXPECT_EQ(move_one(h, "f", {-10, -10}), outcome);
        EXPECT_TRUE(is_at(h, "f", vec2{3, -8} + by));
        EXPECT_TRUE(is_at(h, "a", vec2{-10, 7} + by));
        EXPECT_TRUE(is_at(h, "b", vec2{9, -10} + by));
        EXPECT_TRUE(is_at(h, "c", vec2{-5, -3} + by));
        EXPECT_NEAR(h.radius("c"), 1, 1e-8);
    }
}

// The host moves the fixed ellipse e, which carries its scalable set s, and p with it, along. p cannot be
// on the circle c and 1 from it at once, so the pass puts p back as free geometry: e, and the set, go back
// with it, for left where the host put e the body would lose its shape.
TEST(move, a_scalable_set_carried_by_its_fixed_member_goes_back_whole_where_the_move_fails) {
    host h(
        "point a -4 -1 \n line m 5 -10 0 9 \n line l -2 -8 8 1 \n ellipse e 5 4 1 4 9 2 \n point q -3 -3 \n"
        "circle c -3 -3 8 \n symmetric mirror q a m \n coincident a_on a c \n coincident q_on q c \n"
        "point p 7 6 \n fix e \n equal_distance same l q m l \n distance off c p 1 \n"
        "coincident at p q \n distance qc c q 7 \n scalable_set s p e");
    const vec2 e = h.at("e"), p = h.at("p");
    EXPECT_EQ(move_one(h, "e", {-10, -10}), RKN_M_AND_E_FAILED);
    EXPECT_TRUE(is_at(h, "e", e));
    EXPECT_TRUE(is_at(h, "p", p));
    EXPECT_NEAR(distance(h.at("p"), h.at("e")), distance(p, e), 1e-9);
}

// The set s holds the spline k, and with it k's control point f, which the host fixed and did not put in s:
// a copy of f stands for it in s. Each move of f carries s along, whether an evaluation came first or not;
// the copy, once gone, leaves f outside s, as the host made it.
TEST(move, a_fixed_control_point_outside_the_set_of_its_spline_carries_the_set_every_time) {
    for (const char* before : {"", "evaluate"}) {
        SCOPED_TRACE(before);
        host h("point a 1 3 \n point b -7 0 \n point f 7 6 \n spline k 2 a b f \n fix f \n set s k b a \n" +
               std::string(before));
        for (int moves = 1; moves <= 2; ++moves) {
            EXPECT_EQ(move_one(h, "f", {0, 1}), RKN_M_AND_E_SOLVED_EXACTLY);
            EXPECT_TRUE(is_at(h, "f", {7, 6.0 + moves}));
            EXPECT_TRUE(is_at(h, "a", {1, 3.0 + moves}));
            EXPECT_TRUE(is_at(h, "b", {-7, 0.0 + moves}));
        }
    }
}

// The fixed control point f of the spline k lies in a set of its own, and k in another, which keeps a copy
// of f. The host moves f, which carries its own set; the copy stays with k's set, and the solve brings that
// set after f as one body, of either kind, whether an evaluation came first or not.
TEST(move, a_fixed_control_point_in_a_set_of_its_own_takes_the_set_of_its_spline_along) {
    for (const char* own : {"set", "scalable_set"})
        for (const char* spline_set : {"set", "scalable_set"})
            for (const char* before : {"", "evaluate"}) {
                SCOPED_TRACE(std::string(own) + " / " + spline_set + " / " + before);
                host h("point f 8 -8 \n point a -2 -7 \n point b 5 4 \n spline k 2 a f b \n fix f \n" +
                       std::string(own) + " s f \n" + spline_set + " t k \n" + before);
                EXPECT_EQ(move_one(h, "f", {-3, -3}), RKN_M_AND_E_SOLVED_EXACTLY);
                EXPECT_TRUE(is_at(h, "f", {5, -11}));
                EXPECT_TRUE(is_at(h, "a", {-5, -10}));
                EXPECT_TRUE(is_at(h, "b", {2, 1}));
            }
}

// Fixed members listed together move as one: a set follows unless a fixed member that the host moves
// otherwise, or not at all, holds it; and no set placed for one of them takes back what another carried. In
// the second sketch p2 carries s0 out of s1, whose spline k0 has p2 and p0 for control points, and p1 carries
// s1; each set follows the motion of all that holds it, whatever the order of the sets. In the fifth, a holds
// s where b would take it elsewhere: nothing moves. A node listed twice by one motion is moved once, and a
// fixed member carries its set by the motion that a free member listed after it asks too.
TEST(move, fixed_members_listed_together_carry_their_sets_as_one_body) {
    const motion by{7, -3};
    struct {
        std::string sketch;
        std::vector<std::pair<std::string, motion>> moves;
        RKN_m_and_e_outcome outcome;
    } cases[] = {
        {"point a 0 0 \n point b 5 0 \n point c 1 3 \n fix a b \n set s a b c",
         {{"a", by}, {"b", by}},
         RKN_M_AND_E_SOLVED_EXACTLY},
        {"point a 0 0 \n point b 5 0 \n point c 1 3 \n fix a \n set s a b c",
         {{"a", by}, {"a", by}},
         RKN_M_AND_E_SOLVED_EXACTLY},
        {"point p0 0 5 \n point p1 4 0 \n point p2 4 -2 \n spline k0 2 p2 p0 p0 \n fix p2 p1 \n"
         "set s0 p2 p0 \n set s1 p1 k0",
         {{"p2", by}, {"p1", by}},
         RKN_M_AND_E_SOLVED_EXACTLY},
        {"point p0 0 5 \n point p1 4 0 \n point p2 4 -2 \n spline k0 2 p2 p0 p0 \n fix p2 p1 \n"
         "set s1 p1 k0 \n set s0 p2 p0",
         {{"p2", by}, {"p1", by}},
         RKN_M_AND_E_SOLVED_EXACTLY},
        // The same with s1 scalable: the copy of p2 in it goes with p2, and holds s1 no more than p1 does.
        {"point p0 0 5 \n point p1 4 0 \n point p2 4 -2 \n spline k0 2 p2 p0 p0 \n fix p2 p1 \n"
         "set s0 p2 p0 \n scalable_set s1 p1 k0",
         {{"p2", by}, {"p1", by}},
         RKN_M_AND_E_SOLVED_EXACTLY},
        {"point p0 0 5 \n point p1 4 0 \n point p2 4 -2 \n spline k0 2 p2 p0 p0 \n fix p2 p1 \n"
         "scalable_set s1 p1 k0 \n set s0 p2 p0",
         {{"p2", by}, {"p1", by}},
         RKN_M_AND_E_SOLVED_EXACTLY},
        {"point a 0 0 \n point b 5 0 \n point c 1 3 \n fix a b \n set s a b c",
         {{"a", by}, {"b", {1, 1}}},
         RKN_M_AND_E_SOLVED},
        // A free member listed after the fixed one: the fixed member still carries the set.
        {"point a 0 0 \n point b 5 0 \n point c 1 3 \n fix a \n set s a b c",
         {{"a", by}, {"b", by}},
         RKN_M_AND_E_SOLVED_EXACTLY},
        {"point p0 6 1 \n point p1 2 -5 \n point p2 -3 7 \n spline k0 2 p1 p0 p0 \n fix p2 \n set s1 k0 p2 "
         "p1",
         {{"p2", by}, {"p1", by}},
         RKN_M_AND_E_SOLVED_EXACTLY},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sketch);
        host h(c.sketch);
        std::vector<std::pair<std::string, vec2>> start;
        for (const item& one : h.items())
            if (one.role == sketch::role::shape) start.emplace_back(one.name, h.at(one.name));
        EXPECT_EQ(move_each(h, c.moves), c.outcome);
        const vec2 shift = c.outcome == RKN_M_AND_E_SOLVED_EXACTLY ? vec2{7, -3} : vec2{0, 0};
        for (const auto& [name, at] : start) EXPECT_TRUE(is_at(h, name, at + shift)) << name;
    }
}

// The same with a length that the sets make over defined: the move may fail on it, but the sets keep their
// shape, and the fixed members are where the sets are.
TEST(move, fixed_members_listed_together_keep_their_sets_whole_beside_a_length_over_defined) {
    host h("point p0 0 5 \n point p1 4 0 \n point p2 4 -2 \n spline k0 2 p2 p0 p0 \n fix p2 p1 \n"
           "distance d0 p0 p1 5 \n set s0 p2 p0 \n set s1 p1 k0");
    h.evaluate();
    const vec2 p0 = h.at("p0"), p1 = h.at("p1"), p2 = h.at("p2");
    const RKN_m_and_e_outcome outcome = move_each(h, {{"p2", {7, -3}}, {"p1", {7, -3}}});
    // Everything moves by the motion, or, where the move fails, by that or not at all; never apart.
    const vec2 shift = h.at("p2") - p2;
    if (outcome != RKN_M_AND_E_FAILED || !is_at(h, "p2", p2)) {
        EXPECT_TRUE(is_at(h, "p2", p2 + vec2{7, -3}));
    }
    EXPECT_TRUE(is_at(h, "p0", p0 + shift));
    EXPECT_TRUE(is_at(h, "p1", p1 + shift));
}

// The fixed p2 carries its set s1 and the spline k0 in it, whose control points p1 and p0 are a member of the
// set s0 and a point in no set; k1 of s0 runs through p2 too. All of it can follow p2 only as one body, and
// does, whatever the order in which the sets were made: every point moves by p2's motion, and no spline of a
// rigid set is bent where the set's other members stayed.
TEST(move, a_body_of_sets_joined_through_their_splines_answers_the_same_in_either_order) {
    const std::string sets[] = {"set s0 p1 k1 \n set s1 p2 k0", "set s1 p2 k0 \n set s0 p1 k1"};
    for (const std::string& made : sets) {
        SCOPED_TRACE(made);
        host h("point p0 6 5 \n point p1 -4 -4 \n point p2 -8 -3 \n spline k0 2 p1 p1 p0 \n"
               "spline k1 2 p1 p0 p2 \n fix p2 \n" +
               made);
        const vec2 p0 = h.at("p0"), p1 = h.at("p1"), p2 = h.at("p2");
        EXPECT_EQ(move_one(h, "p2", {1, 9}), RKN_M_AND_E_SOLVED_EXACTLY);
        const vec2 by{1, 9};
        EXPECT_TRUE(is_at(h, "p0", p0 + by));
        EXPECT_TRUE(is_at(h, "p1", p1 + by));
        EXPECT_TRUE(is_at(h, "p2", p2 + by));
    }
}

// The fixed p1 lies in the set s2 with p0, and the spline k0 of the set s1 runs through p1, p2 and p0; while
// the sets are split, s1 holds p1 itself and s2 a copy of it. With the fixed p2 where it is, s1 cannot take
// p1 along, so the move fails and everything stays where it was, s2 whole, whether or not p0 is tied besides.
TEST(move, a_fixed_member_held_by_another_set_while_split_fails_where_its_own_set_cannot_follow) {
    for (const char* more : {"", "circle c1 -2 -10 1 \n coincident d0 p0 c1"}) {
        SCOPED_TRACE(more);
        host h("point p0 -1 7 \n point p1 -6 -4 \n point p2 0 -2 \n spline k0 2 p1 p2 p0 \n"
               "spline k1 2 p2 p1 p0 \n fix p1 p2 \n" +
               std::string(more) + "\n set s0 k1 \n set s1 k0 p2 \n set s2 p0 p1 \n evaluate");
        EXPECT_EQ(move_one(h, "p1", {-1, 4}), RKN_M_AND_E_FAILED);
        EXPECT_TRUE(is_at(h, "p0", {-1, 7}));
        EXPECT_TRUE(is_at(h, "p1", {-6, -4}));
        EXPECT_TRUE(is_at(h, "p2", {0, -2}));
    }
}

// The set t holds the spline k, and with it a copy of k's control point p, which lies in the set s with f.
// The host moves f, free or fixed, which carries s and p; the copy stays with t, and the solve brings t after
// p as one body, whether an evaluation came first or not. Where f is free nothing holds s, and everything
// goes as far as f.
TEST(move, a_set_carried_by_its_member_takes_the_set_of_a_spline_through_its_points_along) {
    const vec2 f{8, 7}, p{-6, 1}, q{10, 8}, by{-7, -9};
    for (const char* kind : {"set", "scalable_set"})
        for (const char* fixed : {"", "fix f \n"})
            for (const char* before : {"", "evaluate"}) {
                SCOPED_TRACE(std::string(kind) + " / " + fixed + before);
                host h(std::string("point f 8 7 \n point p -6 1 \n point q 10 8 \n spline k 2 p p p \n") +
                       fixed + kind + " s p f \n set t k q \n" + before);
                const RKN_m_and_e_outcome outcome = move_one(h, "f", {by.x, by.y});
                EXPECT_TRUE(is_at(h, "f", f + by));
                EXPECT_NEAR(distance(h.at("p"), h.at("f")), distance(p, f), 1e-7);
                EXPECT_NEAR(distance(h.at("q"), h.at("p")), distance(q, p), 1e-7);
                if (*fixed) {
                    EXPECT_NE(outcome, RKN_M_AND_E_FAILED);
                } else {
                    EXPECT_EQ(outcome, RKN_M_AND_E_SOLVED_EXACTLY);
                    EXPECT_TRUE(is_at(h, "p", p + by));
                    EXPECT_TRUE(is_at(h, "q", q + by));
                }
            }
}

// The fixed p carries its set s, which holds a and b; the set t holds the spline k through them, and the
// fixed e, which keeps t where it is. t cannot follow a and b, so the move fails and everything stays where
// it was, whichever set was made first and whether an evaluation came first or not.
TEST(move, a_set_that_holds_copies_of_the_members_of_a_carried_set_and_cannot_follow_fails_the_move) {
    for (const char* made : {"set t e k \n set s b p a", "set s b p a \n set t e k"})
        for (const char* before : {"", "evaluate"}) {
            SCOPED_TRACE(std::string(made) + " / " + before);
            host h("point p 7 -8 \n point a 3 3 \n point b -6 3 \n point e 6 10 \n spline k 2 a b b \n"
                   "fix e p \n" +
                   std::string(made) + "\n" + before);
            EXPECT_EQ(move_one(h, "p", {-7, -10}), RKN_M_AND_E_FAILED);
            EXPECT_TRUE(is_at(h, "p", {7, -8}));
            EXPECT_TRUE(is_at(h, "a", {3, 3}));
            EXPECT_TRUE(is_at(h, "b", {-6, 3}));
            EXPECT_TRUE(is_at(h, "e", {6, 10}));
        }
}

// The fixed f holds its set s with p, and the set t holds a copy of p for its spline k: the solve takes p out
// of s, tied to f at its distance. f carries s and p by its motion, and the solve places p from f without
// taking it along by f's motion a second time, which would turn the whole body about f: everything goes
// exactly as far as f, of either kind of s, whether an evaluation came first or not.
TEST(move, a_member_carried_out_of_its_split_set_does_not_follow_the_fixed_member_again) {
    for (const char* kind : {"set", "scalable_set"})
        for (const char* before : {"", "evaluate"}) {
            SCOPED_TRACE(std::string(kind) + " / " + before);
            host h(std::string("point f 8 7 \n point p -6 1 \n spline k 2 p p p \n fix f \n") + kind +
                   " s p f \n set t k \n" + before);
            EXPECT_EQ(move_one(h, "f", {-7, -9}), RKN_M_AND_E_SOLVED_EXACTLY);
            EXPECT_TRUE(is_at(h, "f", {1, -2}));
            EXPECT_TRUE(is_at(h, "p", {-13, -8}));
        }
}

// The fixed f carries its set s with p, which d ties to f as members of one set, and the set t of the spline
// k through p follows. The solve takes p out of s while it places it, but p is a member of s all the same: d
// lies between members of one set, and the move is exact, whichever set was made first and whether an
// evaluation came first or not.
TEST(move, a_constraint_between_members_of_a_set_that_the_solve_split_holds_when_the_move_is_told) {
    for (const char* made : {"set s f p \n set t k q", "set t k q \n set s f p"})
        for (const char* before : {"", "evaluate"}) {
            SCOPED_TRACE(std::string(made) + " / " + before);
            host h("point p 4 5 \n point f 2 -4 \n point q 0 -2 \n spline k 2 q p p \n fix f \n"
                   "distance d f p 0 \n" +
                   std::string(made) + "\n" + before);
            EXPECT_EQ(move_one(h, "f", {4, 4}), RKN_M_AND_E_SOLVED_EXACTLY);
            EXPECT_TRUE(is_at(h, "f", {6, 0}));
            EXPECT_TRUE(is_at(h, "p", {8, 9}));
            EXPECT_TRUE(is_at(h, "q", {4, 2}));
            EXPECT_EQ(h.status("d"), "D_BETWEEN_SET_MEMBERS");
        }
}

// The control point a of the spline k lies in no set, but k's set holds a copy of it, which the move of a
// takes along. The set goes with a, rigid or scalable, whether the spline runs through a once or only through
// it, and whether an evaluation came first or not. Where the fixed member f holds the set, a goes only as far
// as the set can take it, as a member would, and the set keeps its shape. A frozen a goes the same way.
TEST(move, a_free_control_point_outside_the_set_of_its_spline_takes_the_set_along) {
    const vec2 by{-6, -1};
    for (const char* kind : {"set", "scalable_set"})
        for (const char* spline : {"spline k 2 b a c", "spline k 2 a a a"})
            for (const char* more : {"", "evaluate", "fix f", "fix f \n evaluate"})
                for (const bool frozen : {false, true}) {
                    SCOPED_TRACE(std::string(kind) + " / " + spline + " / " + more +
                                 (frozen ? " / frozen" : ""));
                    host h("point f -4 -1 \n point a -4 -4 \n point b 0 -4 \n point c 2 -6 \n" +
                           std::string(spline) + "\n" + kind + " s k f \n" + more);
                    if (frozen) h.solver().freeze(h.g("a"));
                    const bool held = std::string(more).starts_with("fix");
                    const bool through_b = std::string(spline).find('b') != std::string::npos;
                    const vec2 a = h.at("a"), b = h.at("b"), c = h.at("c"), f = h.at("f");
                    EXPECT_EQ(move_one(h, "a", {by.x, by.y}),
                              held ? RKN_M_AND_E_SOLVED : RKN_M_AND_E_SOLVED_EXACTLY);
                    if (!held) {
                        EXPECT_TRUE(is_at(h, "a", a + by));
                        EXPECT_TRUE(is_at(h, "f", f + by));
                        EXPECT_TRUE(is_at(h, "b", through_b ? b + by : b));
                        EXPECT_TRUE(is_at(h, "c", through_b ? c + by : c));
                        continue;
                    }
                    EXPECT_TRUE(is_at(h, "f", f));
                    EXPECT_NEAR(distance(h.at("a"), h.at("f")), distance(a, f), 1e-9);
                    if (through_b) {
                        EXPECT_NEAR(distance(h.at("a"), h.at("b")), distance(a, b), 1e-9);
                        EXPECT_NEAR(distance(h.at("a"), h.at("c")), distance(a, c), 1e-9);
                    }
                }
}

// The point a is a control point of k in the rigid set s and of l in the scalable set t: both sets go with
// it, or, where the fixed e holds t, both go only as t can, and keep their shapes.
TEST(move, a_control_point_of_splines_in_two_sets_takes_both_along_as_one_body) {
    for (const char* more : {"", "fix e"}) {
        SCOPED_TRACE(more);
        host h("point a 0 0 \n point b 3 1 \n point c 5 -2 \n point d -4 2 \n point e -6 -1 \n"
               "spline k 2 a b c \n spline l 2 d a e \n set s k \n scalable_set t l \n" +
               std::string(more));
        std::vector<std::pair<std::string, vec2>> start;
        for (const char* name : {"a", "b", "c", "d", "e"}) start.emplace_back(name, h.at(name));
        const vec2 by{2, 3};
        if (*more == '\0') {
            EXPECT_EQ(move_one(h, "a", {by.x, by.y}), RKN_M_AND_E_SOLVED_EXACTLY);
            for (const auto& [name, at] : start) EXPECT_TRUE(is_at(h, name, at + by)) << name;
            continue;
        }
        EXPECT_EQ(move_one(h, "a", {by.x, by.y}), RKN_M_AND_E_SOLVED);
        EXPECT_TRUE(is_at(h, "e", start[4].second));
        for (const auto& [one, other] : {std::pair{0, 1}, {0, 2}, {1, 2}, {0, 3}, {0, 4}, {3, 4}})
            EXPECT_NEAR(distance(h.at(start[one].first), h.at(start[other].first)),
                        distance(start[one].second, start[other].second), 1e-9);
    }
}

// The host moves the set s, which holds the spline k and a copy of k's control point a, which lies in no set.
// The pattern and the circle over define s, so the solve leaves it, and a followed the copy where the host
// put it: the move fails, and nothing has moved.
TEST(move, a_listed_set_that_the_solve_leaves_apart_from_a_control_point_fails_and_moves_nothing) {
    host h("circle c 0 4 4 \n point q 2 5 \n point b -1 9 \n pattern p c \n patterned n8 q b p 1 \n"
           "coincident on c q \n point a -4 -1 \n spline k 2 a b a \n set s p k b c");
    EXPECT_EQ(move_one(h, "s", {-4, -10}), RKN_M_AND_E_FAILED);
    for (const auto& [name, at] :
         {std::pair{"a", vec2{-4, -1}}, {"b", {-1, 9}}, {"c", {0, 4}}, {"q", {2, 5}}})
        EXPECT_TRUE(is_at(h, name, at)) << name;
}

// The move of p2 fails: p0 cannot meet the fixed p1, for its set holds it by the fixed c1. The spline k0
// through the points of the two sets goes back with its points, not to where the solve's first pass had
// shaken them.
TEST(move, a_spline_whose_points_lie_in_sets_goes_back_with_them_when_the_move_fails) {
    host h("point p0 10 -1 \n point p1 8 6 \n point p2 -2 -8 \n circle c1 9 -6 5 \n spline k0 2 p0 p2 p1 \n"
           "fix p1 c1 \n coincident d0 p0 p1 \n scalable_set s0 p2 p1 \n set s1 p0 c1");
    EXPECT_EQ(move_one(h, "p2", {-9, 1}), RKN_M_AND_E_FAILED);
    EXPECT_TRUE(is_at(h, "p2", {-2, -8}));
    EXPECT_TRUE(lies_at(h.on_curve("k0", 0).point, {10, -1}));
    EXPECT_TRUE(lies_at(h.on_curve("k0", 0.5).point, {3.5, -2.75}));
}

// The control point a of k lies in no set, and k's set s holds a copy of it, and is held by the fixed line f.
// m cannot lie 7 from f and 3 from b, which s holds 2.8 from f, so the move of a fails in its statuses and
// shows its solve: s slides along f as far as f lets it, a with it, and the spline still runs through a. A
// frozen a, which the solve hands its copy's place in s, goes the same way.
TEST(move, a_control_point_in_no_set_goes_with_the_set_of_its_spline_where_the_solve_made_it_a_member) {
    for (const bool frozen : {false, true}) {
        SCOPED_TRACE(frozen ? "frozen" : "free");
        host h("point b -8 -5 \n line m 5 4 3 -7 \n point a 7 -3 \n line f 0 7 1 1 \n fix f \n"
               "distance d1 m f 7 \n distance d2 m b 3 \n spline k 2 a b b \n set s f b k");
        if (frozen) h.solver().freeze(h.g("a"));
        const vec2 a = h.at("a"), b = h.at("b");
        EXPECT_EQ(move_one(h, "a", {-10, 7}), RKN_M_AND_E_FAILED);
        const vec2 slid = h.at("b") - b;
        EXPECT_NEAR(cross(slid, h.direction("f")), 0, 1e-9);
        EXPECT_TRUE(is_at(h, "a", a + slid));
        EXPECT_TRUE(lies_at(h.on_curve("k", 0).point, h.at("a")));
        EXPECT_EQ(h.status("a"), frozen ? "G_FROZEN" : "G_OVER_DEFINED");
    }
}

// The host moves a fixed point and a set that holds a copy of it, which the set of the point holds in place
// by a second fixed member. The solve leaves the point where it was, and with it whatever hangs on it: the
// point still anchors the rest, which keeps its shape about it, carried by no motion that the point did not
// take.
TEST(move, a_body_held_by_a_fixed_point_that_the_move_left_keeps_its_shape_about_the_point) {
    struct case_ {
        const char* script;
        std::vector<std::pair<std::string, motion>> moves;
        std::vector<std::string> body; // the fixed point first
        bool scalable = false;
    };
    const case_ cases[] = {
        // s1 holds a copy of p1, a control point of its spline k0.
        {"point p0 1 9 \n point p1 9 -1 \n point p2 -8 6 \n line l1 -10 -9 0 1 \n spline k0 2 p0 p1 p0 \n"
         "spline k1 2 p1 p1 p2 \n fix p1 l1 \n set s0 p1 l1 \n set s1 k0 p2 p0 \n set s2 k1",
         {{"s1", {2, 9}}, {"p1", {2, 9}}},
         {"p1", "p0", "p2"}},
        {"point p0 -8 0 \n point p1 -6 8 \n point p2 -5 -7 \n point p3 6 -3 \n circle c1 -5 -7 4 \n"
         "spline k0 2 p2 p1 p3 \n spline k1 2 p1 p3 p0 \n fix p3 c1 \n set s0 p1 p2 k0 \n set s1 p3 c1",
         {{"p3", {-8, 1}}, {"s0", {-8, 1}}},
         {"p3", "p1", "p2"}},
        // The scalable s1 may turn about p3 to follow p4; it keeps its shape as it does.
        {"point p0 -4 -10 \n point p1 4 -1 \n point p2 10 3 \n point p3 5 9 \n point p4 -1 10 \n"
         "spline k0 2 p0 p3 p1 \n fix p3 p2 \n scalable_set s1 k0 p1 p4 \n scalable_set s2 p2 p3",
         {{"p4", {-6, 10}}, {"p3", {-6, 10}}},
         {"p3", "p0", "p1", "p4"},
         true},
    };
    for (const case_& one : cases) {
        SCOPED_TRACE(one.script);
        host h(one.script);
        std::vector<vec2> start;
        for (const std::string& name : one.body) start.push_back(h.at(name));
        EXPECT_EQ(move_each(h, one.moves), RKN_M_AND_E_SOLVED);
        EXPECT_TRUE(is_at(h, one.body[0], start[0]));
        const double scale =
            one.scalable ? distance(h.at(one.body[1]), h.at(one.body[0])) / distance(start[1], start[0]) : 1;
        for (std::size_t i = 0; i < start.size(); ++i)
            for (std::size_t j = i + 1; j < start.size(); ++j)
                EXPECT_NEAR(distance(h.at(one.body[i]), h.at(one.body[j])),
                            scale * distance(start[i], start[j]), 1e-9)
                    << one.body[i] << " " << one.body[j];
    }
}

} // namespace
} // namespace rkn::test
