// Every kind of equation must have the derivatives that its residual shows under the solver's own steps.
#include "graph/implied_constraints.h"
#include "kinds/sets/set_node.h"
#include "kinds/splines/spline_node.h"
#include "numeric/assembly/freedom_layout.h"
#include "numeric/equations/curves/parameter_unknown.h"
#include "numeric/equations/moving_shape.h"
#include "numeric/solve/inequalities.h"
#include "numeric/whole_sketch.h"
#include "resolution/profile_fixture.h"
#include "support/driven_curve.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <set>

namespace rkn::test {
namespace {

struct derivative_case {
    const char* name;
    const char* script; // the partition of its constraint `k` is examined
    std::vector<equation_form> forms;
    std::function<void(host&)> more{};
    bool second_order = true;
    std::function<void(host&)> after{}; // the evaluation
    assembly_purpose purpose = assembly_purpose::solve;
};

void PrintTo(const derivative_case& given, std::ostream* out) { *out << given.name; }

curve_shape cubic(double bend) {
    return {.at =
                [=](double t, RKN_discontinuity_side) {
                    return curve_point{{t, bend * t * t * (1 + t / 40)},
                                       {1, bend * t * (2 + 3 * t / 40)},
                                       {0, bend * (2 + 6 * t / 40)}};
                },
            .limits = parameter_range{-10, 10}};
}

// Two curves that touch at the origin, in a constraint of the given type there.
std::function<void(host&)> joined_curves(RKN_d_type type) {
    return [=](host& h) {
        h.add_curve("u", cubic(0.1));
        h.add_curve("w", cubic(type == RKN_TANGENT ? -0.05 : 0.1));
        const extras at_apex{.help_parameters = {{&h["u"], 0}, {&h["w"], 0}}};
        h.constrain("k", type, {"u", "w"}, 0, at_apex);
    };
}

using enum equation_form;

// The place on a cubic `u` of a point that the incidence `name` holds there.
p_node* place_on_curve(host& h, const std::string& name, const std::string& point, double t) {
    h.add_curve("u", cubic(0.1));
    h.constrain(name, RKN_COINCIDENT, {point, "u"}, 0, {.help_parameters = {{&h["u"], t}}});
    item& place = h.add_item({.name = "t"}, sketch::role::variable);
    return h.solver().parameter_node(&place, h.g("u"), h.d(name));
}

struct condition {
    RKN_bs_itype type;
    vec2 value;
    std::vector<const char*> variables{}; // that drive the value
    double parameter = 0.5;
    const char* point = nullptr;
};

// A flexible spline whose conditions always hold. With `by_conditions` they define it, and the control points
// given follow it.
void add_spline(host& h, int degree, std::vector<double> knots, std::vector<g_node*> control_points,
                const std::vector<condition>& conditions, bool by_conditions = false) {
    std::vector<double> vectors, parameters, weights(conditions.size(), 1);
    std::vector<RKN_bs_itype> types;
    std::vector<RKN_bs_iduration> durations(conditions.size(), RKN_BS_IDURATION_ALWAYS);
    std::vector<g_node*> points;
    std::vector<v_node*> drivers;
    for (const condition& one : conditions) {
        vectors.insert(vectors.end(), {one.value.x, one.value.y});
        parameters.push_back(one.parameter);
        types.push_back(one.type);
        points.push_back(one.point ? h.g(one.point) : nullptr);
        for (std::size_t i = 0; i < 2; ++i)
            drivers.push_back(i < one.variables.size() ? h[one.variables[i]].as<v_node>() : nullptr);
    }
    RKN_bs_data data{};
    if (by_conditions) {
        data.mask = RKN_BS_DEPENDENCE;
        data.dependence = RKN_BS_DEPENDENCE_INTERP;
    } else {
        data.mask = RKN_BS_CP_N;
        data.cp_n = static_cast<int>(control_points.size());
    }
    if (!control_points.empty()) {
        data.mask |= RKN_BS_CP_G_NODES;
        data.cp_g_nodes = control_points.data();
    }
    data.mask |= RKN_BS_RIGIDITY | RKN_BS_PERIODICITY | RKN_BS_RATIONALITY | RKN_BS_DEGREE |
                 RKN_BS_KNOT_VECTOR | RKN_BS_INTERP_N | RKN_BS_INTERP_G_NODES | RKN_BS_INTERP_V_NODES |
                 RKN_BS_INTERP_VECTORS | RKN_BS_INTERP_PARAMETERS | RKN_BS_INTERP_TYPES |
                 RKN_BS_INTERP_WEIGHTS | RKN_BS_INTERP_DURATIONS;
    data.rigidity = RKN_BS_RIGIDITY_FLEXIBLE;
    data.degree = degree;
    data.knot_vector = knots.data();
    data.interp_n = static_cast<int>(conditions.size());
    data.interp_g_nodes = points.data();
    data.interp_v_nodes = drivers.data();
    data.interp_vectors = vectors.data();
    data.interp_parameters = parameters.data();
    data.interp_types = types.data();
    data.interp_weights = weights.data();
    data.interp_durations = durations.data();
    h.add_spline("s", data);
}

// A quadratic that passes through the points a, m and c, which define it.
void spline_through(host& h, std::vector<g_node*> control_points = {}) {
    add_spline(h, 2, {0, 0, 0, 1, 1, 1}, std::move(control_points),
               {{RKN_BS_ITYPE_G_COI, {}, {}, 0, "a"},
                {RKN_BS_ITYPE_G_COI, {}, {}, 0.5, "m"},
                {RKN_BS_ITYPE_G_COI, {}, {}, 1, "c"}},
               true);
}

constexpr const char* cubic_points =
    "point a 0 0\npoint b 2 6\npoint c 6 4\npoint d 8 0\npoint p 0 -1\ndistance k a p 1\n"
    "variable u 9\nvariable w -1.5\nvariable v 0\nvariable z -30";

// The script's points a, b, c and d are the control points of a cubic whose conditions, at its middle, hold
// as drawn: there its first derivative is (9, -1.5) and its second (0, -30).
std::function<void(host&)> spline_with(std::vector<condition> conditions) {
    return [=](host& h) {
        add_spline(h, 3, {0, 0, 0, 0, 1, 1, 1, 1}, {h.g("a"), h.g("b"), h.g("c"), h.g("d")}, conditions);
    };
}

const derivative_case cases[] = {
    {"points_and_lines",
     "point a 1 2\npoint b 4 6\nline l 0 -1 1 0\nline m 9 0 1 1\ndistance k a b 5\ndistance d a l 3\n"
     "angle t l m 45\npoint c 10 1\ncoincident on c m",
     {dimension}},
    {"circles",
     "circle a 0 0 2\ncircle b 3 4 3\ncircle in 1 0 1\nline l 0 -2 1 0\npoint p 6 4\ntangent k a b\n"
     "tangent inside a in\ntangent t a l\ncoincident on p b\nradius r b 3\ndistance d b l 3",
     {dimension, radius}},
    // A free point held at no distance from a fixed one has a row for each coordinate.
    {"meeting_points",
     "point a 1 2\npoint b 1 2\npoint c 1 4\nfix a\ndistance k a b 0\ndistance d b c 2",
     {dimension}},
    {"reversed_line",
     "line l 0 0 1 0\nline m 5 0 -1 0\npoint p 2 3\npoint q 7 -2\ncoincident same l m\ndistance k p m 3\n"
     "distance d q l 2",
     {dimension}},
    {"parallel_lines",
     "line l 0 0 1 0\nline m 5 4 -1 0\npoint p 2 7\ndistance k l m 4\ndistance d p m 3",
     {dimension}},
    // The distance between the two has the terms of both at the rotation that they share.
    {"line_turning_with_ellipse",
     "ellipse e 0 0 1 0 5 3\nline l 0 8 1 0\npoint p 3 8\npoint q 0 3\nparallel along e l\ncoincident k p l\n"
     "coincident on q e\nmajor_radius a e 5\nminor_radius b e 3\ndistance g e l 5",
     {dimension, curve_contact, radius}},
    // Identical curves share their unknowns, but not when over-definition is looked for.
    {"coincident_ellipses",
     "ellipse e 0 0 1 0 5 3\nellipse f 0 0 1 0 5 3\npoint p 5 0\ncoincident on p e\ncoincident k e f",
     {dimension},
     {},
     true,
     {},
     assembly_purpose::over_definition_analysis},
    {"ellipse_tangents",
     "ellipse e 0 0 1 0 5 3\nline l 0 3 1 0\ncircle c 7 0 2\nellipse f 0 -5 1 0 4 2\ntangent k e l\n"
     "tangent t e c\ntangent s e f",
     {curve_contact}},
    // Distances of a point, a line and another ellipse from an ellipse act where each meets its normal.
    {"distances_to_curves",
     "ellipse e 0 0 1 0 4 2\npoint p 0 5\nline l 0 -4 1 0\nellipse f 10 0 1 0 3 1\ndistance k p e 3\n"
     "distance dl l e 2\ndistance de e f 3",
     {curve_contact}},
    // Tangencies whose sense the host keeps: circles outside each other, and a circle above a line.
    {"kept_tangencies",
     "circle a 0 0 2\ncircle b 3 4 3\nline l 0 -2 1 0\ntangent k a b\ntangent t a l",
     {dimension},
     {},
     true,
     [](host& h) {
         for (const char* tangency : {"k", "t"}) h.d(tangency)->sign_record().tangent_kept = true;
         h.d("t")->sign_record().aligned = true;
     }},
    // Mirrored ellipses have equal radii; that is looked for as rows when over-definition is.
    {"mirrored_ellipses",
     "ellipse e 0 0 1 0 5 3\nellipse f 12 0 1 0 4 2\nline m 6 0 0 1\nsymmetric k e f m",
     {dimension},
     {},
     true,
     {},
     assembly_purpose::over_definition_analysis},
    // A distance that the host holds rigid does not make its lines turn together, so when they turn apart
    // they are measured apart.
    {"rigid_line_pair",
     "line l 0 0 1 0\nline m 5 4 1 0\npoint p 2 7\ndistance k l m 4\ndistance d p m 3",
     {dimension},
     {},
     true,
     [](host& h) { h.d("k")->rigid = true; },
     assembly_purpose::over_definition_analysis},
    // Distances that share their values with others, from a circle's rim to its centre and between the rims
    // of concentric circles, are measured along a radius.
    {"radial_shared_distances",
     "circle c 0 0 2\npoint p 0 0\nconcentric q p c\ncircle d 0 0 3\nconcentric r c d\npoint a 5 0\n"
     "point b 7 0\npoint e 5 5\npoint f 6 5\nequal_distance k c p a b\nequal_distance m c d e f",
     {dimension}},
    // A length shared with a circle's rim is reached between the centres with the radii folded in, as a
    // length that the host gives is: the rows meet the rims, and the radii and the shared value are unknowns
    // of them.
    {"shared_lengths_to_rims",
     "circle c 0 0 2\npoint p 5 0\npoint a 0 8\npoint b 3 8\nequal_distance k p c a b\ncircle d 10 0 1\n"
     "point e 0 12\npoint f 7 12\nequal_distance m c d e f",
     {dimension}},
    // A distance between the rims of concentric circles, or from a rim to its centre, is met only by their
    // radii, and must keep driving them when they are away from it.
    {"rims_about_one_centre",
     "circle c 0 0 2\ncircle d 0 0 3\nconcentric q c d\ndistance k c d 1\ncircle e 10 0 1\npoint p 10 0\n"
     "distance n e p 1",
     {dimension}},
    {"set_members",
     "point a 1 1\nline l 0 4 1 0\ncircle c 6 0 1\nset s a l c\npoint p 4 5\npoint q 9 4\ndistance k a p 5\n"
     "coincident on q l\ndistance d q c 4",
     {dimension}},
    {"scalable_set_members",
     "point a 1 1\nline l 0 4 1 0\ncircle c 6 0 1\nscalable_set s a l c\npoint p 4 5\npoint q 9 4\n"
     "distance k a p 5\ncoincident on q l\ndistance d q c 4",
     {dimension}},
    // A set that one fixed member holds moves only as that member lets it. Each is drawn where the evaluation
    // leaves it.
    {"scalable_set_held_by_a_fixed_line",
     "point O 0 0\nline X 0 0 1 0\nline Y 0 0 0 1\nfix O X Y\n"
     "circle c4 1.104987562112089 11.04987562112089 1.104987562112089\npoint p6 1.104987562112089 "
     "11.04987562112089\nscalable_set s p6 X c4\ndistance k O c4 10\ntangent t c4 Y",
     {dimension},
     {},
     true,
     hold_by_the_fixed_member},
    {"scalable_set_held_by_a_fixed_point",
     "point O 0 0\nline X 0 0 1 0\nline Y 0 0 0 1\nfix O X Y\n"
     "circle c 5 5 5\npoint q 8 2\nscalable_set s c q O\ntangent k c X",
     {dimension},
     {},
     true,
     hold_by_the_fixed_member},
    {"scalable_set_held_by_a_fixed_circle",
     "point O 0 0\nline X 0 0 1 0\nline Y 0 0 0 1\nfix O X Y\n"
     "circle c 20 0 3\nfix c\npoint u 25 5\npoint w 28 2\nscalable_set s u w c\ndistance k u X 5",
     {dimension},
     {},
     true,
     hold_by_the_fixed_member},
    {"set_held_by_a_fixed_line",
     "point O 0 0\nline X 0 0 1 0\nline Y 0 0 0 1\nfix O X Y\n"
     "circle c4 4.5825756949558398 10 1\npoint p6 4.5825756949558398 10\nset s p6 X c4\ndistance k O c4 10",
     {dimension},
     {},
     true,
     hold_by_the_fixed_member},
    {"set_held_by_a_fixed_point",
     "point O 0 0\nline X 0 0 1 0\nline Y 0 0 0 1\nfix O X Y\n"
     "circle c 5 5 5\npoint q 8 2\nset s c q O\ntangent k c X",
     {dimension},
     {},
     true,
     hold_by_the_fixed_member},
    {"set_held_by_a_fixed_circle",
     "point O 0 0\nline X 0 0 1 0\nline Y 0 0 0 1\nfix O X Y\n"
     "circle c 20 0 3\nfix c\npoint u 25 5\npoint w 28 2\nset s u w c\ndistance k u X 5",
     {dimension},
     {},
     true,
     hold_by_the_fixed_member},
    {"distance_along_line",
     "line l 0 0 1 0\npoint a 1 0\npoint b 5 0\ncoincident i a l\ncoincident j b l\ndistance k a b 4",
     {distance_along_line}},
    {"directed_distance", "point a 1 0\npoint b 5 3\ndistance k a b 4 along 1 0", {}},
    {"symmetry",
     "line x 0 0 0 1\npoint a -3 1\npoint b 3 1\nline l -2 0 1 2\nline m 2 0 -1 2\ncircle c -5 4 1\n"
     "circle d 5 4 1\nsymmetric k a b x\nsymmetric s l m x\nsymmetric t c d x",
     {symmetry}},
    {"midpoint", "point a 0 0\npoint b 6 0\npoint m 3 2\nmidpoint k a b m", {midpoint}},
    {"linear_pattern",
     "line x 0 0 1 0\npattern n x\npoint a 0 1\npoint b 3 1\npoint c 6 1\npatterned k a b n 1\n"
     "patterned j b c n 1",
     {pattern_member}},
    {"circular_pattern",
     "point o 0 0\npattern n o\npoint a 5 0\npoint b 3 4\nline l 5 0 0 1\nline m 3 4 -4 3\n"
     "patterned k a b n 1\npatterned j l m n 1",
     {pattern_member}},
    {"equal_distances",
     "point a 0 0\npoint b 3 4\npoint c 8 4\nequal_distance e a b b c\npoint p 8 6\ndistance k c p 2",
     {dimension}},
    {"equations",
     "point a 0 0\npoint b 3 4\npoint c 9 4\ndistance k a b 5\ndistance d b c 6\nvariable u of k\n"
     "variable v of d\nvariable w 30\nequation e 1 1 u -1 v",
     {linear, nonlinear},
     [](host& h) {
         h.add_relation("product", {"u", "v", "w"},
                        {.residual = [&h] { return h.value("u") * h.value("v") - h.value("w"); }});
     }},
    {"point_where_circles_touch",
     "circle a 0 0 2\ncircle b 5 0 3\npoint p 2 0\ntangent k a b\ncoincident i p a\ncoincident j p b",
     {point_at_tangency}},
    {"point_where_line_touches_ellipse",
     "ellipse e 0 0 1 0 5 3\nline l 0 3 1 0\npoint p 0 3\ntangent k e l\ncoincident i p e\ncoincident j p l",
     {point_at_curve_tangency}},
    {"point_where_ellipses_touch",
     "ellipse e 0 0 1 0 5 3\nellipse f 0 5 1 0 4 2\npoint p 0 3\ntangent k e f\ncoincident i p e\n"
     "coincident j p f",
     {point_at_contact_pair}},
    {"spline",
     "point a 0 0\npoint b 4 8\npoint c 8 0\nspline s 2 a b c\npoint p 2 3\nline l 0 4 1 0\n"
     "coincident k p s at 0.25\ntangent t l s at 0.5",
     {curve_contact},
     {},
     false}, // the columns of the control points, by differences, have no second derivatives
    {"spline_on_fixed_points",
     "point a 0 0\npoint b 4 8\npoint c 8 0\nfix a b c\nspline s 2 a b c\npoint p 2 3\nline l 0 4 1 0\n"
     "coincident k p s at 0.25\ntangent t l s at 0.5",
     {curve_contact}},
    {"host_curves", "", {curve_contact}, joined_curves(RKN_TANGENT)},
    {"point_where_curves_touch",
     "point p 0 0",
     {curve_contact, shared_parameter},
     [](host& h) {
         h.add_curve("u", cubic(0.1));
         h.add_curve("w", cubic(-0.05));
         h.constrain("k", RKN_TANGENT, {"u", "w"});
         h.constrain("i", RKN_COINCIDENT, {"p", "u"});
         h.constrain("j", RKN_COINCIDENT, {"p", "w"});
     }},
    {"offset_from_its_base",
     "ellipse e 0 0 1 0 5 3\npoint q 5 0\ncoincident on q e",
     {offset_distance},
     [](host& h) {
         h.add_offset("o", "e", RKN_OFFSET_OUTSIDE, 1);
         h.constrain("k", RKN_DISTANCE, {"o", "e"}, 1);
     }},
    {"pattern_angle",
     "point o 0 0\npattern n o\nline l 5 0 0 1\nline m 3 4 -4 3\npatterned j l m n 1\n"
     "angle k l m 53.13010235415598",
     {pattern_angle}},
    {"points_together_on_a_circle",
     "circle c 0 0 5\npoint a 3 4\npoint b 3 4\ncoincident i a c\ncoincident j b c\ndistance k a b 0",
     {radial_alignment}},
    // The links between derivatives of curves have first derivatives only.
    {"equal_direction", "", {direction_link}, joined_curves(RKN_EQUAL_DIRECTION), false},
    {"equal_curvature", "", {curvature_link}, joined_curves(RKN_EQUAL_CURVATURE), false},
    {"equal_first_derivative", "", {first_derivative_link}, joined_curves(RKN_EQUAL_FIRST_DERIVATIVE), false},
    {"equal_second_derivative",
     "",
     {second_derivative_link},
     joined_curves(RKN_EQUAL_SECOND_DERIVATIVE),
     false},
    // The length has first derivatives only. Its value is the length as drawn, from which the unknowns of
    // the ends start.
    {"curve_length",
     "ellipse e 0 0 1 0 5 3\npoint q 5 0\ncoincident k q e",
     {curve_length},
     [](host& h) {
         h.constrain("length", RKN_CURVE_LENGTH, {"e", "e"}, 1.787839923242451,
                     {.parameter_pair = {0.25, 0.75}});
     },
     false},
    {"length_of_a_host_curve",
     "point q 0 0",
     {curve_length},
     [](host& h) {
         h.add_curve("u", cubic(0.1));
         h.constrain("k", RKN_COINCIDENT, {"q", "u"});
         h.constrain("length", RKN_CURVE_LENGTH, {"u", "u"}, 2.698778079330488, {.parameter_pair = {0.5, 3}});
     },
     false},
    // Points of the two sets mark where the curves touch, and only the tangents are left to agree.
    {"set_tangency",
     "ellipse e 0 0 1 0 5 3\npoint p 0 3\nset s e p\nellipse f 0 5 1 0 4 2\npoint q 0 3\nset r f q\n"
     "tangent k e f\ncoincident j p q",
     {set_tangency}},
    {"spline_derivatives",
     cubic_points,
     {spline_first_derivative, spline_second_derivative},
     spline_with({{RKN_BS_ITYPE_DERIV1, {9, -1.5}}, {RKN_BS_ITYPE_DERIV2, {0, -30}}})},
    // A host cannot give a curvature; the second derivative given becomes one, which a variable drives too.
    // It bends, but has first derivatives only.
    {"spline_curvature",
     "point a 0 0\npoint b 2 6\npoint c 6 4\npoint d 8 0\npoint p 0 -1\ndistance k a p 1\n"
     "variable u -0.35545726984942116",
     {spline_curvature},
     [](host& h) {
         spline_with({{RKN_BS_ITYPE_DERIV1, {9, -1.5}}, {RKN_BS_ITYPE_DERIV2, {0, -30}}})(h);
         interpolation_condition& bend = *node_cast<spline_g_node>(*h.g("s"))->conditions()[1];
         bend.type = condition_type::curvature;
         bend.vector = {-0.35545726984942116, 0};
         bend.host_variable_a = h["u"].as<v_node>();
     },
     false},
    // The direction and the speed bend, but have first derivatives only.
    {"spline_direction_and_speed",
     cubic_points,
     {spline_direction, spline_speed},
     spline_with({{RKN_BS_ITYPE_DERIV1_DIR, {6, -1}}, {RKN_BS_ITYPE_DERIV1_LEN, {9.1241437954473288, 0}}}),
     false},
    {"spline_derivatives_of_variables",
     cubic_points,
     {spline_first_derivative_x, spline_first_derivative_y, spline_second_derivative_x,
      spline_second_derivative_y},
     spline_with(
         {{RKN_BS_ITYPE_DERIV1, {9, -1.5}, {"u", "w"}}, {RKN_BS_ITYPE_DERIV2, {0, -30}, {"v", "z"}}})},
    {"spline_speed_of_a_variable",
     "point a 0 0\npoint b 2 6\npoint c 6 4\npoint d 8 0\npoint p 0 -1\ndistance k a p 1\n"
     "variable u 9.1241437954473288",
     {spline_direction, spline_speed},
     spline_with(
         {{RKN_BS_ITYPE_DERIV1_DIR, {6, -1}}, {RKN_BS_ITYPE_DERIV1_LEN, {9.1241437954473288, 0}, {"u"}}}),
     false},
    // The bound is passed after the evaluation, and the solve enforces it with a row of its own.
    {"broken_inequality",
     "point a 0 0\npoint b 3 4\nfix a\ndistance k a b 5\nvariable v of k",
     {inequality},
     [](host& h) { h.add_relation("limit", {"v"}, {.maximum = 6}); },
     true,
     [](host& h) { h.more("limit").maximum = 1; }},
    // The points that define a spline stay on it whatever they do, and the rows that hold them there must
    // show that. The columns of the points, by differences, have no second derivatives.
    {"spline_through_its_points",
     "point a 0 0\npoint m 4 4\npoint c 8 0\nline l 0 4 1 0\nfix m l",
     {curve_contact, dependence},
     [](host& h) {
         spline_through(h);
         h.constrain("k", RKN_TANGENT, {"l", "s"}, 0, {.help_parameters = {{&h["s"], 0.5}}});
     },
     false},
    // A spline through a fixed point on a fixed line touches the line there. The columns of its points, by
    // differences, have no second derivatives.
    {"spline_touching_a_line_at_its_point",
     "point a 0 0\npoint m 4 4\npoint c 8 0\nline l 0 4 1 0\nline v 8 0 0 1\nfix a m l v\ncoincident on c v",
     {pinned_spline_tangency},
     [](host& h) {
         spline_through(h);
         h.constrain("k", RKN_TANGENT, {"l", "s"}, 0, {.help_parameters = {{&h["s"], 0.5}}});
     },
     false},
    // A curve whose end is held on a fixed line, at a place on the curve that is fixed, touches the line
    // there.
    {"curve_touching_a_line_at_its_end",
     "point p 10 12.5\nline l 10 12.5 1 2.75\nfix l",
     {end_tangency},
     [](host& h) {
         h.solver().fix(place_on_curve(h, "i", "p", 10));
         h.constrain("j", RKN_COINCIDENT, {"p", "l"});
         h.constrain("k", RKN_TANGENT, {"u", "l"}, 0, {.help_parameters = {{&h["u"], 10}}});
     }},
    // The same where the curve goes on smoothly into another.
    {"curves_joined_end_to_end",
     "point p 10 12.5",
     {end_tangency},
     [](host& h) {
         h.add_curve("w",
                     {.at =
                          [](double t, RKN_discontinuity_side) {
                              const double s = t + 10;
                              return curve_point{{10 + s - 0.1375 * s * s, 12.5 + 2.75 * s + 0.05 * s * s},
                                                 {1 - 0.275 * s, 2.75 + 0.1 * s},
                                                 {-0.275, 0.1}};
                          },
                      .limits = parameter_range{-10, 10}});
         h.solver().fix(h.g("w"));
         h.solver().fix(place_on_curve(h, "i", "p", 10));
         h.constrain("j", RKN_COINCIDENT, {"p", "w"}, 0, {.help_parameters = {{&h["w"], -10}}});
         item& place = h.add_item({.name = "tw"}, sketch::role::variable);
         h.solver().fix(h.solver().parameter_node(&place, h.g("w"), h.d("j")));
         h.constrain("k", RKN_TANGENT, {"u", "w"}, 0, {.help_parameters = {{&h["u"], 10}, {&h["w"], -10}}});
     },
     true,
     [](host& h) { // the constructions that placed the point have taken its incidences out
         h.d("i")->attach_halves();
         h.d("j")->attach_halves();
     }},
    // Two splines joined where the end of each is held at one of two twin points: the twins are one point.
    // Only the directions are left to agree, or the rows of the contact repeat the twins' coincidence.
    {"splines_joined_at_twin_points",
     "point a 0 0\npoint b 2 4\npoint c 6 4\npoint d 8 0\nspline s 3 a b c d\npoint e 8 0\n"
     "point f 10 -4\npoint g 14 -4\npoint h 16 0\nspline r 3 h g f e\ntangent k r s at 1\ncoincident de d e",
     {end_tangency},
     {},
     false},
    // Points that stand for the control points of a spline that its points define follow it. The columns
    // of its points, by differences, have no second derivatives.
    {"control_points_of_a_spline_through_points",
     "point a 0 0\npoint m 4 4\npoint c 8 0\npoint e 0 0\npoint q 4 8\npoint f 8 0\nfix a m\ndistance k q e "
     "8.94427190999916",
     {control_point},
     [](host& h) {
         spline_through(h, {h.g("e"), h.g("q"), h.g("f")});
     },
     false},
    // A dragged point on a line that touches a curve gives the line its direction through the point of
    // contact.
    {"dragged_point_on_a_tangent_line",
     "point q 2 0.42\nline l 2 0.42 1 0.43\npoint p 4 1.28\ncoincident j q l\ncoincident d p l",
     {tangent_line_point},
     [](host& h) {
         h.add_curve("u", cubic(0.1));
         h.constrain("i", RKN_COINCIDENT, {"q", "u"}, 0, {.help_parameters = {{&h["u"], 2}}});
         h.constrain("k", RKN_TANGENT, {"u", "l"}, 0, {.help_parameters = {{&h["u"], 2}}});
     },
     true,
     [](host& h) {
         h.run("drag p 0 -0.3 1");
         h.d("j")->attach_halves(); // which the construction that placed the point of contact took out
     }},
    // The length of a chain of curves, or the area that it encloses, is measured again after small moves,
    // and has first derivatives only. The chain is given to partitions that have been analysed once.
    {"profile_length",
     "circle c 1 1 2\npoint p 3 1\ncoincident k p c",
     {profile},
     [](host& h) {
         h.evaluate();
         add_profile(h, "length", profile_measure::length, 4 * pi, {{.curve = h.g("c")}}, true);
     },
     false},
    {"profile_area",
     "point a -1 0\npoint b 1 0\nfix a\ncircle c 0 0 1\ncoincident k a c\ncoincident j b c",
     {profile},
     [](host& h) {
         h.evaluate();
         add_profile(h, "area", profile_measure::area, pi / 2,
                     {{.forward = true, .start = h.g("b"), .end = h.g("a"), .curve = h.g("c")}}, false);
     },
     false},
    // A point holds a line to the end of a curve, at a place on the curve that is fixed.
    {"fixed_place_at_an_end",
     "point p 10 12.5\nline l 10 12.5 1 2.75",
     {held_parameter, shared_parameter},
     [](host& h) {
         h.solver().fix(place_on_curve(h, "i", "p", 10));
         h.constrain("j", RKN_COINCIDENT, {"p", "l"});
         h.constrain("k", RKN_TANGENT, {"u", "l"}, 0, {.help_parameters = {{&h["u"], 10}}});
     }},
    // The place of a contact is a term of an equation.
    {"place_in_an_equation",
     "point q 1.5 0.2334375",
     {variable_parameter},
     [](host& h) {
         p_node* p = place_on_curve(h, "k", "q", 1.5);
         item& term = h.add_item({.name = "term", .value = 1}, sketch::role::variable);
         item& e = h.add_item({.name = "te", .value = -1.5}, sketch::role::equation);
         e.node = h.solver().add_e(&e, -1.5);
         h.solver().add_p_to_e(&term, e.as<e_node>(), p);
     }},
    // A point at the place of one of the spline's points shares that place, which the spline decides.
    {"place_of_a_spline_point",
     "point a 0 0\npoint m 4 4\npoint c 8 0\npoint q 4 4\nfix a c",
     {condition_parameter},
     [](host& h) {
         spline_through(h);
         const extras at_middle{.help_parameters = {{&h["s"], 0.5}}};
         h.constrain("k", RKN_COINCIDENT, {"m", "s"}, 0, at_middle);
         h.constrain("j", RKN_COINCIDENT, {"q", "s"}, 0, at_middle);
         equal_parameter(h, "same", "s", "k", "j");
     },
     false,
     [](host& h) { // the construction that placed the spline has taken out the places of its points
         for (half_edge& edge : h.g("s")->all_edges())
             if (edge.constraint().is(d_type::curve_parameter)) {
                 edge.constraint().attach_halves();
                 edge.constraint().set_status(node_status::resolved);
             }
     }},
    // A curve of the host that it draws from a point. The point lies on the curve too, so the row that holds
    // it there has the point's own columns as well as those through the curve, which must cancel.
    {"curve_rebuilt_from_its_point",
     "point p 0 0\npoint q 2 0.42",
     {curve_contact, dependence},
     [](host& h) {
         add_driven_curve(h, "u", "p", cubic(0.1), "by");
         h.constrain("k", RKN_COINCIDENT, {"q", "u"}, 0, {.help_parameters = {{&h["u"], 2}}});
         h.constrain("on", RKN_COINCIDENT, {"p", "u"}, 0, {.help_parameters = {{&h["u"], 0}}});
     },
     false,
     [](host& h) { h.d("on")->attach_halves(); }}, // which the analysis takes out, as it always holds
    {"offset",
     "ellipse e 0 0 1 0 5 3\npoint p 0 4\npoint q 5 0\ncoincident k q e",
     {curve_contact},
     [](host& h) {
         h.add_offset("o", "e", RKN_OFFSET_OUTSIDE, 1);
         h.constrain("on", RKN_COINCIDENT, {"p", "o"});
     }},
};

// The tie that holds the scale of a free body has derivatives only.
int rows_to_check(const constraint_equation& equation) {
    return equation.has_rows() && equation.form() != scale_tie ? equation.row_count : 0;
}

std::vector<constraint_equation*> all_equations(const subproblem& sub) {
    std::vector<constraint_equation*> all;
    for (const equation_list* list : {&sub.equations, &sub.inequality_watches})
        for (const auto& equation : *list) all.push_back(equation.get());
    return all;
}

// The rows after a step, which is then taken back exactly.
std::vector<double> residual_after(whole_sketch& sub, std::vector<double> step, double size) {
    std::vector<std::tuple<g_node*, transform, vec2>> before;
    const auto keep = [&](g_node& node) {
        if (!node.is_parameter_like())
            before.emplace_back(&node, node.geometry().mode_record(),
                                node.member ? node.member->derivatives.origin : vec2{});
    };
    for (const member_record& member : sub.members) {
        keep(*member.node);
        if (member.node->is_set())
            for (g_node& carried : *member.node->member_list()) keep(carried);
    }
    scale_step(step, size);
    apply_step_to_members(sub, step);
    std::vector<double> rows = sub.residual();
    scale_step(step, -1);
    apply_step_to_members(sub, step);
    for (const auto& [node, record, origin] : before) {
        node->geometry().mode_record() = record;
        if (node->member) node->member->derivatives.origin = origin;
    }
    return rows;
}

void expect_first_derivatives(whole_sketch& sub) {
    constexpr double h = 1e-5;
    sub.residual();
    const linearisation jacobian = subproblem_fill_jacobian(sub);
    for (int column = 0; column < sub.unknown_count; ++column) {
        std::vector<double> step(sub.unknown_count);
        step[column] = 1;
        const std::vector<double> ahead = residual_after(sub, step, h),
                                  behind = residual_after(sub, step, -h);
        for (const constraint_equation* equation : all_equations(sub))
            for (int row = equation->first_row; row < equation->first_row + rows_to_check(*equation); ++row)
                EXPECT_NEAR(jacobian.at(row, column), (ahead[row] - behind[row]) / (2 * h), 1e-4)
                    << "form " << int(equation->form()) << " row " << row - equation->first_row << " column "
                    << column;
    }
}

void expect_second_derivatives(whole_sketch& sub, double seed) {
    constexpr double h = 1e-3;
    const int n = sub.unknown_count;
    std::vector<double> way(n);
    for (int i = 0; i < n; ++i) way[i] = std::sin(seed + 2.3 * i * i);
    const std::vector<double> ahead = residual_after(sub, way, h), behind = residual_after(sub, way, -h);
    const std::vector<double> here = sub.residual();
    for (constraint_equation* equation : all_equations(sub)) {
        for (int own = 0; own < rows_to_check(*equation); ++own) {
            linearisation hessian(n, n, 1);
            equation->second_derivatives(hessian, own);
            double bend = 0;
            for (int i = 0; i < n; ++i)
                for (const auto& [j, value] : hessian.row(i)) bend += way[i] * value * way[j];
            const int row = equation->first_row + own;
            EXPECT_NEAR(bend, (ahead[row] - 2 * here[row] + behind[row]) / (h * h),
                        1e-4 * (1 + std::abs(bend)))
                << "form " << int(equation->form()) << " row " << own;
        }
        // The minimiser takes all rows of an equation at once, to the same bits as row by row. The rows of
        // equations that the host states are differenced by moving their geometry, which need not come back
        // to the same bits, so they are left out.
        const equation_form form = equation->form();
        if (!equation->has_rows() || form == equation_form::nonlinear || form == equation_form::inequality)
            continue;
        std::vector<double> weights(static_cast<std::size_t>(sub.row_count));
        for (std::size_t row = 0; row < weights.size(); ++row) weights[row] = std::cos(seed + 1.7 * row);
        linearisation by_rows(n, n, 1), at_once(n, n, 1);
        for (int own = 0; own < equation->row_count; ++own) {
            by_rows.set_weight(weights[equation->first_row + own]);
            equation->second_derivatives(by_rows, own);
        }
        equation->weighted_second_derivatives(at_once, weights);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                EXPECT_EQ(std::bit_cast<std::uint64_t>(at_once.at(i, j)),
                          std::bit_cast<std::uint64_t>(by_rows.at(i, j)))
                    << "form " << int(equation->form()) << " at " << i << ", " << j;
    }
}

class Derivatives : public testing::TestWithParam<derivative_case> {};

TEST_P(Derivatives, MatchDifferencesOfTheResidual) {
    const derivative_case& given = GetParam();
    host h(given.script);
    if (given.more) given.more(h);
    h.evaluate();
    ASSERT_EQ(h.unsolved(), std::vector<std::string>{});
    if (given.after) given.after(h);

    whole_sketch sub(*h.d("k"));
    const solve_links links(sub);
    ASSERT_TRUE(sub.assemble(given.purpose));
    const std::vector<double> solved = sub.residual();
    for (const constraint_equation* equation : all_equations(sub))
        for (int row = 0; row < rows_to_check(*equation); ++row)
            EXPECT_NEAR(solved[equation->first_row + row], 0, 1e-7) << "form " << int(equation->form());

    // An inequality that is broken is enforced.
    if (!sub.inequality_watches.empty()) update_active_inequalities(sub, sub.residual(), false);
    ASSERT_GT(sub.row_count, 0);
    std::set<equation_form> made; // with rows, or with columns in the rows of others
    for (const constraint_equation* equation : all_equations(sub))
        if (equation->has_rows()) made.insert(equation->form());
    for (const auto& equation : sub.gradient_terms) made.insert(equation->form());
    std::string forms_made;
    for (const equation_form form : made) forms_made += ' ' + std::to_string(int(form));
    for (const equation_form form : given.forms)
        EXPECT_TRUE(made.contains(form)) << "no form " << int(form) << "; made" << forms_made;

    jig_unknowns(sub, 1);
    expect_first_derivatives(sub);
    if (given.second_order)
        for (const double seed : {0.4, 1.9}) expect_second_derivatives(sub, seed);
}

INSTANTIATE_TEST_SUITE_P(Equations, Derivatives, testing::ValuesIn(cases),
                         [](const auto& info) { return info.param.name; });

enum class table_place { row, simplified, no_row_yet, no_kind };

// Where each kind of equation stands in the table. The switch names every kind, so that the compiler asks
// where a new one goes.
table_place place_in_table(equation_form form) {
    switch (form) {
    // Held parameters are checked, but ties of scale have derivatives only.
    case scale_tie: return table_place::simplified;
    case dimension:
    case radius:
    case linear:
    case nonlinear:
    case inequality:
    case symmetry:
    case pattern_member:
    case point_at_tangency:
    case distance_along_line:
    case curve_contact:
    case point_at_curve_tangency:
    case point_at_contact_pair:
    case set_tangency:
    case end_tangency:
    case pinned_spline_tangency:
    case held_parameter:
    case offset_distance:
    case shared_parameter:
    case midpoint:
    case dependence:
    case variable_parameter:
    case pattern_angle:
    case spline_first_derivative:
    case spline_second_derivative:
    case spline_direction:
    case spline_speed:
    case spline_curvature:
    case spline_first_derivative_x:
    case spline_first_derivative_y:
    case spline_second_derivative_x:
    case spline_second_derivative_y:
    case direction_link:
    case curvature_link:
    case first_derivative_link:
    case second_derivative_link:
    case tangent_line_point:
    case radial_alignment:
    case control_point:
    case curve_length:
    case condition_parameter:
    case profile: return table_place::row;
    }
    return table_place::no_kind;
}

// Each case makes the kinds that it lists, so the lists tell which kinds the table reaches.
TEST(Derivatives, EveryKindOfEquationHasARow) {
    std::set<equation_form> listed;
    for (const derivative_case& given : cases) listed.insert(given.forms.begin(), given.forms.end());
    int kinds = 0;
    for (int code = 0; code < 256; ++code) {
        const auto form = static_cast<equation_form>(code);
        const table_place place = place_in_table(form);
        if (place == table_place::no_kind) continue;
        ++kinds;
        EXPECT_EQ(listed.contains(form), place == table_place::row) << "kind " << code;
    }
    EXPECT_EQ(kinds, 42);
}

} // namespace
} // namespace rkn::test

namespace rkn::test {
namespace {

// The equation of constraint `k`, assembled where the geometry has been moved after an evaluation.
class off_solution {
public:
    off_solution(const char* script, const std::function<void(host&)>& move,
                 std::optional<equation_form> form = {}, assembly_purpose purpose = assembly_purpose::solve)
        : h(script) {
        h.evaluate();
        EXPECT_EQ(h.unsolved(), std::vector<std::string>{});
        move(h);
        sub.emplace(*h.d("k"));
        links.emplace(*sub);
        EXPECT_TRUE(sub->assemble(purpose));
        refill();
        equation = h.d("k")->solver_record()->equation;
        for (const auto& e : sub->equations)
            if (e->form() == form) equation = e.get();
    }
    void refill() {
        rows = sub->residual();
        jacobian.emplace(subproblem_fill_jacobian(*sub));
    }
    double row(int i) const { return rows[equation->first_row + i]; }
    member_record& member(const std::string& name) const { return *h.g(name)->member; }
    double entry(const std::string& name, int freedom, int i = 0) const {
        const member_record& m = member(name);
        EXPECT_TRUE(m.has_unknown(freedom)) << name << ' ' << freedom;
        return jacobian->at(equation->first_row + i, m.column(freedom));
    }

    host h;
    std::optional<whole_sketch> sub;
    std::optional<solve_links> links;
    std::vector<double> rows;
    std::optional<linearisation> jacobian;
    constraint_equation* equation = nullptr;
};

TEST(OffTheSolution, DistanceOfAPointFromALine) {
    off_solution at("point p 3 1\nline l 0 0 1 0\ndistance k p l 1", [](host& h) {
        h.g("p")->geometry().move_point_to({3, 4});
    });
    derivative_record& line = at.member("l").derivatives;
    line.origin = {};
    at.refill();
    EXPECT_NEAR(at.row(0), 3, 1e-12);
    EXPECT_NEAR(at.entry("p", 0), 0, 1e-12);
    EXPECT_NEAR(at.entry("p", 1), 1, 1e-12);
    EXPECT_NEAR(at.entry("l", 0), -1, 1e-12);
    EXPECT_NEAR(at.entry("l", 1), -3 / line.rotation_scale, 1e-12);
    line.translation_reversed = true;
    at.refill();
    EXPECT_NEAR(at.entry("l", 0), 1, 1e-12);
}

TEST(OffTheSolution, TangencyOfTwoCirclesOutsideAndInside) {
    const struct {
        const char* script;
        double residual, radius_entry_a, radius_entry_b;
    } cases[] = {{"circle a 0 0 2\ncircle b 6 8 8\ntangent k a b", 5, -1, -1},
                 {"circle a 0 0 2\ncircle b 6 8 12\ntangent k a b", 9, 1, -1}};
    for (const auto& c : cases) {
        // Each circle in turn moves while the other is fixed.
        for (const auto& [moving, fixed, sign] : {std::tuple{"a", "b", 1.0}, {"b", "a", -1.0}}) {
            off_solution at((c.script + std::string("\nfix ") + fixed).c_str(), [](host& h) {
                h.g("b")->geometry().move_circle_to({6, 8}, 3);
            });
            EXPECT_NEAR(at.row(0), c.residual, 1e-12) << c.script;
            EXPECT_NEAR(at.entry(moving, 0), -0.6 * sign, 1e-12) << c.script;
            EXPECT_NEAR(at.entry(moving, 1), -0.8 * sign, 1e-12) << c.script;
            EXPECT_NEAR(at.entry(moving, 2), sign > 0 ? c.radius_entry_a : c.radius_entry_b, 1e-12)
                << c.script << ' ' << moving;
        }
    }
}

// The point is to lie midway between where two ellipses touch.
TEST(OffTheSolution, PointBetweenContactsIsTestedInBothRows) {
    off_solution at(
        "ellipse e 0 0 1 0 5 3\nellipse f 0 5 1 0 4 2\npoint p 0 3\ntangent k e f\n"
        "coincident i p e\ncoincident j p f",
        [](host&) {}, equation_form::point_at_contact_pair);
    ASSERT_EQ(at.equation->form(), equation_form::point_at_contact_pair);
    for (const auto& [to, off] : {std::pair{vec2{0, 7}, vec2{0, 4}}, {vec2{4, 3}, vec2{4, 0}}}) {
        at.h.g("p")->geometry().move_point_to(to);
        at.refill();
        EXPECT_NEAR(at.row(0), off.x, 1e-12);
        EXPECT_NEAR(at.row(1), off.y, 1e-12);
        EXPECT_FALSE(at.equation->converged(at.rows, {1e-8, 1e-8}));
    }
    at.h.g("p")->geometry().move_point_to({0, 3});
    at.refill();
    EXPECT_TRUE(at.equation->converged(at.rows, {1e-8, 1e-8}));
}

// Where identical curves have their own unknowns, a small turn of one is a small angle either way.
TEST(OffTheSolution, TurnOfIdenticalCurvesIsMeasuredAcrossTheSeam) {
    off_solution at(
        "ellipse e 0 0 1 0 5 3\nellipse f 0 0 1 0 5 3\ncoincident k e f", [](host&) {}, {},
        assembly_purpose::over_definition_analysis);
    ASSERT_EQ(at.equation->row_count, 5);
    for (const double turn : {-0.01, 0.01}) {
        at.h.g("f")->geometry().move_ellipse_to({}, 5, 3, {std::cos(turn), std::sin(turn)});
        at.refill();
        EXPECT_NEAR(at.row(2), turn * angle_scale(), 1e-12) << turn;
    }
}

TEST(OffTheSolution, AngleIsMeasuredAcrossTheSeam) {
    const vec2 at_ten{std::cos(pi / 18), std::sin(pi / 18)};
    off_solution at("line l 0 0 1 0\nline m 0 0 0.984807753012208 0.17364817766693033\nangle k l m 10",
                    [&](host& h) {
                        h.g("m")->geometry().move_line_to({}, {at_ten.x, -at_ten.y});
                    });
    EXPECT_NEAR(at.row(0), -pi / 9 * angle_scale(), 1e-12);
}

} // namespace
} // namespace rkn::test

namespace rkn::test {
namespace {

// Where two points meet, their distance has no direction to move them in: the row has no entries, which
// is what the difference of the two points, not made a unit, gives there as well.
TEST(OffTheSolution, DistanceOfPointsThatMeetHasNoEntries) {
    off_solution at("point a 1 1\nfix a\npoint b 4 5\ndistance k a b 5", [](host& h) {
        h.g("b")->geometry().move_point_to({1, 1});
    });
    EXPECT_NEAR(at.row(0), -5, 1e-12);
    for (int freedom : {0, 1}) EXPECT_EQ(at.entry("b", freedom), 0) << freedom;
}

// The distance of two points that move by their steps alone is written out, and must give what the chain rule
// gives, to the bit, in a row of values as in one of derivatives: where they are apart, where they meet, and
// at coordinates of either sign of zero.
TEST(ShiftedDistance, IsTheChainRuleToTheBit) {
    const struct {
        vec2 a, b;
    } cases[] = {{{1, 2}, {4, 6}},           {{-3.25, 0.1}, {7.5, -2}}, {{1, 1}, {1, 1}},
                 {{-0.0, 0.0}, {0.0, -0.0}}, {{-0.0, 3}, {0.0, -1}},    {{1e-17, 0}, {0, 0}}};
    for (const auto& given : cases) {
        host h("point a 1 2\npoint b 4 6\nfix a\ndistance k a b 5\ncircle c 9 9 1\ndistance j c b 3");
        h.evaluate();
        h.g("a")->geometry().move_point_to(given.a);
        h.g("b")->geometry().move_point_to(given.b);
        h.g("c")->geometry().move_point_to(given.a);
        whole_sketch sub(*h.d("k"));
        const solve_links links(sub);
        ASSERT_TRUE(sub.assemble());
        for (const auto& [from, order] : {std::pair{"a", derivative_order::first},
                                          {"c", derivative_order::first},
                                          {"a", derivative_order::none}}) {
            row_shapes shapes({{{h.g(from)}, {h.g("b")}}}, order);
            ASSERT_TRUE(shapes[0].moves_by_shift() && shapes[1].moves_by_shift());
            const jet written = moving_shape::shifted_distance(shapes[0], shapes[1]);
            const jet chained = length(shapes[0].point() - shapes[1].point());
            const auto bits = [](double x) { return std::bit_cast<std::uint64_t>(x); };
            EXPECT_EQ(bits(written.value()), bits(chained.value())) << from;
            for (int i = 0; i < 2 * moving_shape::variable_count; ++i)
                EXPECT_EQ(bits(written.derivative(i)), bits(chained.derivative(i)))
                    << from << " variable " << i << " at " << given.a.x << ' ' << given.b.x;
        }
    }
}

// The offset of a point or a circle's centre from a line, which both move by their steps, is written out in a
// row of derivatives, and must give the value that the chain rule gives to the bit, and each derivative to
// the bit but for the sign of a zero, which makes no entry: for lines of either sense along and across the
// axes, at either sign of zero, for a line that turns about a set's origin, for a point on the line, and for
// a point that does not move.
TEST(ShiftedOffset, IsTheChainRuleToTheBit) {
    const auto bits = [](double x) { return std::bit_cast<std::uint64_t>(x); };
    const struct {
        vec2 point, direction, other;
    } cases[] = {{{0, 4}, {1, 0}, {4, 6}},
                 {{-3.25, 0.1}, {0.6, -0.8}, {7.5, -2}},
                 {{1, 1}, {-0.0, -1}, {1, 5}},
                 {{0.0, -0.0}, {-1, 0.0}, {-0.0, 0.0}},
                 {{2, 3}, {0.28, 0.96}, {2.28, 3.96}}};
    for (const char* script : {"line l 0 4 1 0\npoint b 4 6\ncircle c 6 0 1\ndistance k b l 2\ntangent t c l",
                               "line l 0 4 1 0\npoint a 9 9\ncircle d 5 5 1\nset s l a d\npoint b 4 6\n"
                               "circle c 6 0 1\ndistance k b l 2\ntangent t c l"}) {
        for (const auto& given : cases) {
            host h(script);
            h.evaluate();
            h.g("l")->geometry().set_line_point(given.point);
            h.g("l")->geometry().set_line_direction(given.direction);
            h.g("b")->geometry().move_point_to(given.other);
            h.g("c")->geometry().move_point_to(given.other);
            whole_sketch sub(*h.d("k"));
            const solve_links links(sub);
            ASSERT_TRUE(sub.assemble());
            for (const char* other : {"b", "c"}) {
                row_shapes shapes({{{h.g(other)}, {h.g("l")}}}, derivative_order::first);
                const std::optional<jet> written = moving_shape::shifted_offset(shapes[1], shapes[0]);
                ASSERT_TRUE(written) << script;
                const jet chained = cross(shapes[0].point() - shapes[1].point(), shapes[1].direction());
                EXPECT_EQ(bits(written->value()), bits(chained.value())) << other << ' ' << given.point.x;
                for (int i = 0; i < 2 * moving_shape::variable_count; ++i) {
                    if (written->derivative(i) == 0 && chained.derivative(i) == 0) continue;
                    EXPECT_EQ(bits(written->derivative(i)), bits(chained.derivative(i)))
                        << other << " variable " << i << " at " << given.point.x << ' ' << given.direction.x;
                }
            }
            // And from a point that does not move.
            row_shapes line({{{h.g("l")}}}, derivative_order::first);
            const std::optional<jet> written = moving_shape::fixed_offset(line[0], given.other);
            ASSERT_TRUE(written);
            const jet chained = cross(jet_vec(given.other) - line[0].point(), line[0].direction());
            EXPECT_EQ(bits(written->value()), bits(chained.value())) << given.point.x;
            for (int i = 0; i < moving_shape::variable_count; ++i) {
                if (written->derivative(i) == 0 && chained.derivative(i) == 0) continue;
                EXPECT_EQ(bits(written->derivative(i)), bits(chained.derivative(i)))
                    << i << ' ' << given.point.x;
            }
            // A row of values has it for every shape, the line itself too, and from a point that does not
            // move.
            for (const char* other : {"b", "c", "l"}) {
                row_shapes values({{{h.g(other)}, {h.g("l")}}}, derivative_order::none);
                const std::optional<jet> value = moving_shape::shifted_offset(values[1], values[0]);
                ASSERT_TRUE(value);
                const jet chained = cross(values[0].point() - values[1].point(), values[1].direction());
                EXPECT_EQ(bits(value->value()), bits(chained.value())) << other << ' ' << given.point.x;
                EXPECT_TRUE(value->is_constant());
            }
            row_shapes still({{{h.g("l")}}}, derivative_order::none);
            const std::optional<jet> fixed = moving_shape::fixed_offset(still[0], given.other);
            ASSERT_TRUE(fixed);
            EXPECT_EQ(bits(fixed->value()),
                      bits(cross(jet_vec(given.other) - still[0].point(), still[0].direction()).value()));
            // A row of first derivatives between two lines has it not.
            row_shapes lines({{{h.g("l")}, {h.g("l")}}}, derivative_order::first);
            EXPECT_FALSE(moving_shape::shifted_offset(lines[0], lines[1]));
        }
    }
}

// The row of a distance between two points is added without jets, and must add what the shapes of its formula
// add, entry for entry and step limit for step limit, to the bit: for free points and a member of a set,
// apart, where they meet, and at coordinates of either sign of zero; and its value is the distance's.
TEST(PointDistanceRow, IsTheRowOfItsShapesToTheBit) {
    const auto bits = [](double x) { return std::bit_cast<std::uint64_t>(x); };
    const struct {
        vec2 a, b;
    } places[] = {{{1, 2}, {4, 6}}, {{-3.25, 0.1}, {7.5, -2}}, {{1, 1}, {1, 1}}, {{-0.0, 3}, {0.0, -1}}};
    for (const char* script : {"point a 1 2\npoint b 4 6\ndistance k a b 5",
                               "point a 1 2\nline l 0 4 1 0\ncircle c 6 0 1\nset s a l c\npoint b 4 6\n"
                               "distance k a b 5"}) {
        for (const auto& at : places) {
            host h(script);
            h.evaluate();
            h.g("a")->geometry().move_point_to(at.a);
            h.g("b")->geometry().move_point_to(at.b);
            whole_sketch sub(*h.d("k"));
            const solve_links links(sub);
            ASSERT_TRUE(sub.assemble());
            constraint_equation& equation = *h.d("k")->solver_record()->equation;
            linearisation written(sub.row_count, sub.unknown_count, 1e300), shaped = written;
            equation.first_derivatives(written);
            equation.constraint_equation::first_derivatives(shaped);
            const int row = equation.first_row;
            ASSERT_EQ(written.row(row).size(), shaped.row(row).size()) << script;
            for (int i = 0; i < written.row(row).size(); ++i) {
                EXPECT_EQ(written.row(row)[i].col, shaped.row(row)[i].col);
                EXPECT_EQ(bits(written.row(row)[i].value), bits(shaped.row(row)[i].value))
                    << script << ' ' << i;
            }
            for (int column = 0; column < sub.unknown_count; ++column) {
                std::vector<double> step(static_cast<std::size_t>(sub.unknown_count));
                step[static_cast<std::size_t>(column)] = 1e300;
                EXPECT_EQ(bits(written.limit_ratio(step)), bits(shaped.limit_ratio(step))) << column;
            }
            // Its value too is measured without shapes: the length between the points, less the distance.
            std::vector<double> residual(static_cast<std::size_t>(sub.row_count));
            equation.residual(residual);
            EXPECT_EQ(bits(residual[static_cast<std::size_t>(row)]), bits(length(at.a - at.b) - 5)) << script;
        }
    }
}

// A constant added to a jet, or multiplying it, without a jet of its own must give the very numbers that a
// jet of it gives, signs of zero included, to first and second order.
TEST(JetConstants, AddAndScaleToTheBit) {
    const auto bits = [](double x) { return std::bit_cast<std::uint64_t>(x); };
    for (const derivative_order order : {derivative_order::first, derivative_order::second}) {
        const jet u = jet::variable(0, 3, order), v = jet::variable(2, 3, order);
        // The second has a derivative of -0 by v; the last a positive value.
        const jet rows[] = {u * v + 3.0 * u, jet(-0.0) * (v - jet(1.0)), u * jet(-0.0), jet(4.0) - v * v};
        for (const jet& row : rows)
            for (const double c : {0.0, -0.0, -1.0, 2.5}) {
                jet added = row, scaled = row;
                added.add_constant(c);
                scaled.scale_by(c);
                const jet sums[][2] = {{row.plus(c), row + jet(c)},
                                       {row.times(c), jet(c) * row},
                                       {added, row + jet(c)},
                                       {scaled, jet(c) * row}};
                for (const auto& [written, chained] : sums) {
                    EXPECT_EQ(bits(written.value()), bits(chained.value()));
                    for (int i = 0; i < 3; ++i) {
                        EXPECT_EQ(bits(written.derivative(i)), bits(chained.derivative(i))) << c << ' ' << i;
                        for (int j = 0; j < 3; ++j)
                            EXPECT_EQ(bits(written.second_derivative(i, j)),
                                      bits(chained.second_derivative(i, j)));
                    }
                }
            }
    }
}

} // namespace
} // namespace rkn::test

namespace rkn::test {
namespace {

// Two coincident ellipses have a row for the angle between them among rows of lengths. It is an angle
// scaled to a length, as every angle row is, so that the rank and the steps weigh it like its neighbours.
// A jet that holds the second derivatives of some variables alone has those to the bit, and none of the
// others: a row's Hessian over its unknowns is the same as if every variable were held.
TEST(JetConstants, HeldVariablesKeepTheirSecondDerivativesToTheBit) {
    const auto bits = [](double x) { return std::bit_cast<std::uint64_t>(x); };
    const auto row = [](std::uint32_t held) {
        const auto step = [=](int i) { return jet::variable(i, 3, derivative_order::second, held); };
        const jet_vec point{2.0 + step(0), -1.0 + step(1)};
        const jet_vec turned_point = turned(point, step(2) / 3.0);
        return length(turned_point - jet_vec(vec2{0.5, 4})) * cosine(step(0) * step(2)) / (1.0 + step(1));
    };
    // A jet that holds every variable, added, reads the others of the first as zero.
    const jet other = jet::variable(1, 3, derivative_order::second);
    const jet all = row(jet::all_variables), all_and_other = all + other;
    for (const std::uint32_t held : {0b101u, 0b010u, 0b000u}) {
        const jet some = row(held), some_and_other = some + other;
        EXPECT_EQ(bits(some.value()), bits(all.value()));
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                const bool kept = (held >> i & 1) && (held >> j & 1);
                EXPECT_EQ(bits(some.second_derivative(i, j)), bits(kept ? all.second_derivative(i, j) : 0.0))
                    << held << ' ' << i << ' ' << j;
                EXPECT_EQ(bits(some_and_other.second_derivative(i, j)),
                          bits(kept ? all_and_other.second_derivative(i, j) : 0.0))
                    << held << ' ' << i << ' ' << j;
            }
    }
}

TEST(Equations, AngleBetweenCoincidentCurvesIsALengthInItsRow) {
    host h("ellipse e 0 0 1 0 5 3\nellipse f 0 0 1 0 5 3\npoint p 5 0\ncoincident on p e\ncoincident k e f");
    h.evaluate();
    ASSERT_EQ(h.unsolved(), std::vector<std::string>{});
    whole_sketch sub(*h.d("k"));
    const solve_links links(sub);
    ASSERT_TRUE(sub.assemble(assembly_purpose::over_definition_analysis));
    const constraint_equation& coincidence = *h.d("k")->solver_record()->equation;
    ASSERT_GE(coincidence.row_count, 3);
    const int rotation = h.g("f")->member->column(2);
    ASSERT_GE(rotation, 0);

    std::vector<double> step(sub.unknown_count);
    step[rotation] = 1e-3;
    apply_step_to_members(sub, step);
    const std::vector<double> rows = sub.residual();
    const vec2 a = h.g("e")->geometry().generic_direction(), b = h.g("f")->geometry().generic_direction();
    const double turned = std::atan2(cross(a, b), dot(a, b));
    ASSERT_GT(std::abs(turned), 1e-6);
    const double scale = current_settings().angle_scale;
    ASSERT_GT(std::abs(scale - 1), 0.1);
    EXPECT_NEAR(rows[coincidence.first_row + 2], scale * turned, 1e-9 * scale);
}

// The row that finds where a curve runs parallel to a line is the cross product of the curve's tangent with
// the line's direction, scaled as every angle row is: the sine of the turn from the tangent to the line. The
// ellipse runs round counter-clockwise, against the line at its top: the row is positive past the top and
// negative short of it. Its derivative has the same sense, so its Newton step brings the place of the contact
// back to the top from either side.
TEST(Equations, ContactOfACurveWithALineIsTheTurnOfItsTangentOffTheLine) {
    off_solution at("ellipse e 0 0 1 0 5 3\nline l 0 8 1 0\nfix l\ndistance k e l 5", [](host&) {});
    ASSERT_EQ(at.equation->form(), equation_form::curve_contact);
    ASSERT_EQ(at.equation->row_count, 2);
    parameter_unknown& place = *at.equation->own_unknowns()[0];
    ASSERT_TRUE(place.has_column());
    const internal_geometry& ellipse = at.h.g("e")->geometry();
    const double top = place.t;
    ASSERT_NEAR(ellipse.point_at(top).y, 3, 1e-9);
    for (const double off : {-0.05, 0.05}) {
        place.t = top + off;
        at.refill();
        const vec2 tangent = unit(ellipse.derivative_at(place.t));
        const double turned = cross(tangent, {1, 0});
        ASSERT_GT(std::abs(turned), 0.01);
        EXPECT_NEAR(at.row(1), angle_scale() * turned, 1e-12) << off;
        EXPECT_EQ(at.row(1) > 0, off > 0);
        const double slope = at.jacobian->at(at.equation->first_row + 1, place.column);
        place.t -= at.row(1) / slope / place.scale;
        EXPECT_LT(std::abs(place.t - top), 0.01 * std::abs(off)) << off;
    }
}

// Where the two ends of a row share an unknown, what each end's second derivatives give there is summed. A
// line parallel to an ellipse shares its turn: turned together, the slope of their distance along the ellipse
// stays as it was, though turning the line alone changes it. The entry of the contact parameter and the
// shared turn is that of both, as differences of the first derivatives give it, and not the line's alone.
TEST(Equations, SecondDerivativesOfEndsThatShareAnUnknownAreSummed) {
    host h("ellipse e 0 0 1 0 5 3\nline l 0 8 1 0\npoint q 0 3\nfix q\nparallel along e l\n"
           "coincident on q e\nmajor_radius a e 5\nminor_radius b e 3\ndistance g e l 5");
    h.evaluate();
    ASSERT_EQ(h.unsolved(), std::vector<std::string>{});
    whole_sketch sub(*h.d("g"));
    const solve_links links(sub);
    ASSERT_TRUE(sub.assemble());
    constraint_equation& distance = *h.d("g")->solver_record()->equation;
    ASSERT_EQ(distance.form(), equation_form::curve_contact);
    const int turn = h.g("l")->member->column(line_rotation_freedom);
    ASSERT_GE(turn, 0);
    ASSERT_EQ(h.g("e")->member->column(rotation_freedom_index(sub, *h.g("e"))), turn);
    const int place = distance.own_unknowns()[0]->column;
    ASSERT_GE(place, 0);

    // The slope of the value row along the ellipse, after a step in the shared turn, of the ellipse too or
    // not.
    const auto slope_after = [&](double step, bool ellipse_turns) {
        std::vector<std::tuple<g_node*, transform, vec2>> kept;
        for (const char* name : {"e", "l"}) {
            g_node& node = *h.g(name);
            kept.emplace_back(&node, node.geometry().mode_record(), node.member->derivatives.origin);
        }
        const auto put_back = [](const auto& record) {
            const auto& [node, place, origin] = record;
            node->geometry().mode_record() = place;
            node->member->derivatives.origin = origin;
        };
        std::vector<double> steps(sub.unknown_count);
        steps[turn] = step;
        apply_step_to_members(sub, steps);
        if (!ellipse_turns) put_back(kept[0]);
        sub.residual();
        const double slope = subproblem_fill_jacobian(sub).at(distance.first_row, place);
        for (const auto& record : kept) put_back(record);
        return slope;
    };
    constexpr double step = 1e-5;
    const double both = (slope_after(step, true) - slope_after(-step, true)) / (2 * step);
    const double line_alone = (slope_after(step, false) - slope_after(-step, false)) / (2 * step);
    EXPECT_NEAR(both, 0, 1e-6);
    ASSERT_GT(std::abs(line_alone), 0.1);

    sub.residual();
    linearisation hessian(sub.unknown_count, sub.unknown_count, 1);
    distance.second_derivatives(hessian, 0);
    EXPECT_NEAR(hessian.at(place, turn), both, 1e-6);
    EXPECT_NEAR(hessian.at(turn, place), both, 1e-6);
    EXPECT_GT(std::abs(hessian.at(place, turn) - line_alone), 0.1);
}

// An identity of two lines, as a copy of a line is tied to it, holds them on one line: its rows measure how
// far apart they are, where an angle would leave the copy free to slide off in parallel.
TEST(Equations, IdentityOfTwoLinesMeasuresHowFarApartTheyAre) {
    host h("line l 0 0 1 0\nline m 0 3 1 0.1\nline f 0 -9 1 0\nfix f\ndistance k l f 9");
    h.evaluate();
    partition& part = *h.g("l")->owner_partition();
    const call_scope call(core_of(part));
    const partition_scope entered(part);
    d_node& identity =
        make_internal_d_node(*h.g("l"), *h.g("m"), d_type::identical, part.internal_constraint_list);
    subproblem sub(h.g("l"), gather_scope::component);
    for (const char* name : {"l", "m"}) sub.add_member(*h.g(name));
    sub.add_entry(identity);
    subproblem_prepare(sub);
    ASSERT_TRUE(subproblem_build_system(sub, {.purpose = assembly_purpose::over_definition_analysis}).built);
    std::vector<double> rows;
    residual_norm2(sub, rows);
    const constraint_equation& equation = *identity.solver_record()->equation;
    ASSERT_EQ(equation.row_count, 1);
    EXPECT_NEAR(std::abs(rows[equation.first_row]), 3, 1e-12); // and not atan(0.1)
    delete_equations(sub);
    subproblem_reset_members(sub);
}

} // namespace
} // namespace rkn::test
