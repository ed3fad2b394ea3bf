/*
 * Writes constraints and radii as numbered records in which later records refer to earlier ones by
 * number. For a constraint between geometries, the help points of its two ends go out first, then,
 * for a dimension, an optional expression and the midpoint of the two feet. After these come the
 * value, the link to it and the constraint's own record, which stays open while tags, debug places
 * and drawing data are added. A radius takes the same path with a single end. Some references are
 * found by counting records back from a known number, so the order and number of records written
 * are part of the logic.
 */
#include "transmit/geometry_records.h"

#include "geometry/relations/distances.h"
#include "graph/constraints/measure.h"
#include "graph/constraints/parameters/p_node.h"
#include "graph/unknowns/r_node.h"
#include "graph/unknowns/v_node.h"
#include "host/routed_calls.h"
#include "kinds/splines/spline_node.h"
#include "partition/partition.h"

#include <cstring>

namespace rkn {
namespace {

int begin_record_of(transmit_writer& out, const char* class_name, const d_node_base& node) {
    // The number is taken before the flag is written, because callers use it as the target of
    // their tags.
    const int number = out.begin_record(class_name);
    out.flag_if(out.extension && node.data() && node.data()->extension_owned, "BXR_INTERNAL");
    return number;
}

// The record is complete on return, so only its number is needed afterwards. It serves for help
// points as well as for the centre of a dimension.
int write_display_point(transmit_writer& out, const d_node_base& node, vec2 point) {
    const int number = begin_record_of(out, "POINT", node);
    out.put("FVALUE", point);
    out.end_record();
    return number;
}

// 0 for a dimension without a variable.
int write_expression(transmit_writer& out, const d_node_base& node) {
    if (!node.variable()) return 0;
    const int number = out.begin_record("EXPRESSION");
    out.put("EXPRESSION", out.name_of_variable(*node.variable()));
    out.end_record();
    return number;
}

double value_of(const d_node_base& node) { return node.data() ? node.data()->current_value() : 0; }

// Writes the records of the value and of the link to it, and opens the node's own. Answers the number of the
// first.
int begin_constraint(transmit_writer& out, const char* class_name, const d_node_base& node) {
    // Three records are begun in a row with nothing between them: the value, its link, then the
    // constraint itself, which is left open for the caller. `refer_to_value` relies on the link
    // coming directly after the value, and `write_dimension_lines` counts all three.
    const int value = begin_record_of(out, "RKN_IDIMENSION", node);
    out.put("TYPE", static_cast<int>(node.data() ? node.data()->type() : node.type()));
    out.put("VALUE", value_of(node));
    out.end_record();
    begin_record_of(out, "DIMENSION_INFO", node);
    out.put("FRKN_IDIM TAG", value);
    out.end_record();
    // Registered under the third number, so a tag that looks up this node reaches its own record
    // and not that of its value.
    out.register_number(node, begin_record_of(out, class_name, node));
    return value;
}

// Takes the number that `begin_constraint` returned. The link was begun right after the value, so
// for a value numbered 21 the two tags are 21 and 22. A record put between them in
// `begin_constraint` would make the second tag wrong.
void refer_to_value(transmit_writer& out, int value) {
    out.put("FDIMENSION TAG", value);
    out.put("FDIMENSION_INFO TAG", value + 1);
}

void write_labels(transmit_writer& out, const d_node_base& node) {
    if (node.data()) out.put("USER_LABEL", address{node.data()->host_item});
    out.put("RKN_LABEL", address{&node});
}

void write_rigidity(transmit_writer& out, const d_node_base& node) {
    // The host is asked only when the settings permit it, and only about a dimension that has
    // data, since the question is put with the host's item. A dimension driven by a variable is
    // never reported as rigid.
    if (!out.settings.ask_host || node.variable() || !node.data()) return;
    if (routed_dimension_rigid(item_ref::of(node.data()->host_item, node.data()->extension_owned)))
        out.put("FRIGID", RKN_DIMENSION_RIGID);
}

// Zero stands for a record that was not written, so the key is left out altogether instead of
// pointing at number 0.
void put_unless_zero(transmit_writer& out, const char* key, int number) {
    if (number != 0) out.put(key, number);
}

// ---- The ends of a constraint ----

struct written_end {
    // Set even when no help point exists, because the centre of a dimension is computed from the
    // feet. The two numbers below then stay 0 and their tags are omitted.
    vec2 foot{};
    int point = 0; // the two records of a help point
    int help_data = 0;
};

bool has_no_closed_form(const g_node& node) {
    return node.is_parametric_or_spline() || node.is(geometry_kind::curve_offset);
}

// Where to draw the end of a dimension that has no help point.
vec2 foot_point(const g_node& own, const g_node& other) {
    // The answer lies on `own`, not on `other`. The exact nearest pair is asked for only in the
    // last line; where the other end is a spline, parametric or offset curve, a generic point is
    // used, either that of `own` or the other's projected onto `own`.
    const internal_geometry &shape = own.geometry(), &other_shape = other.geometry();
    const auto nearest_to_other = [&] { return g_closest_point(other_shape.generic_point(), shape).point; };
    if (has_no_closed_form(other))
        return has_no_closed_form(own) ? shape.generic_point() : nearest_to_other();
    if (other.is_ellipse() && own.is_offset_node()) return shape.generic_point();
    if (other.is_offset_node()) return shape.is_curve() ? shape.generic_point() : nearest_to_other();
    // The shapes are passed with the other first, so `second` is the point on `own`.
    return g_nearest_points(other_shape, shape).second;
}

int number_of_values_record(const transmit_writer& out, const g_node& curve) {
    const spline_g_node* spline = node_cast<spline_g_node>(curve);
    // A curve is registered under its attribute record, and the values record comes before it. For
    // a spline the condition records lie between the two and are stepped over as well: attributes
    // at 57 with 3 conditions give 57 - 1 - 3 = 53.
    return out.number_of(&curve.original_node()) - 1 - (spline ? written_condition_count(*spline) : 0);
}

written_end write_end(transmit_writer& out, d_node& constraint, which_end which) {
    const bool first = which == which_end::first;
    const g_node& node = first ? *constraint.end_1() : *constraint.end_2();
    const dimension_data* data = constraint.data();
    // Without a help point no record is written. A dimension still needs a foot to be drawn from;
    // any other constraint gets the zero point, which is not read later.
    if (!data || !data->help_for(which, node.geometry()))
        return {constraint.is_dimension()
                    ? foot_point(node, first ? *constraint.end_2() : *constraint.end_1())
                    : vec2{}};

    // One-sided data is asked by which end is meant, other data by the geometry the point lies on.
    written_end end{data->is_one_sided() ? data->help_point_of_end(which)
                                         : data->help_point_on(node.geometry())};
    end.point = write_display_point(out, constraint, end.foot);
    end.help_data = begin_record_of(out, "HELP_POINT_DATA", constraint);
    const p_node* parameter = p_node_at(first ? constraint.first_edge() : constraint.second_edge());
    if (parameter) {
        // The parameter takes the number of the help point data, and this is what an equal
        // parameter constraint looks up later for its `FPN_1 TAG` and `FPN_2 TAG`.
        out.register_number(*parameter, end.help_data);
        out.write_status(*parameter);
    }
    out.put("IS PNODE", parameter != nullptr);
    out.put("TMP FIXED", parameter && parameter->is_fixed());
    out.put("FPOINT TAG", end.point);
    out.picking_tag();
    if (has_no_closed_form(node) || node.geometry().is_bounded()) {
        out.put("FPARAMETER", data->help_parameter_for(which, node.geometry()).value_or(0));
        out.put("FPARAMETRIC TAG", number_of_values_record(out, node));
    }
    out.end_record();
    return end;
}

// ---- The constraint's own record ----

const char* class_of(const d_node& constraint) {
    // The specific types are settled first, so the general tests below see only what is left. A
    // constraint that is no dimension becomes a dependence when its second end is parameter-like,
    // and a plain constraint otherwise.
    switch (constraint.type()) {
    case d_type::symmetric: return "SYMMETRY_CONSTRAINT";
    case d_type::midpoint: return "CENTERED_CONSTRAINT";
    case d_type::equal_distance: return "EQUAL_DIST_CONSTRAINT";
    case d_type::equal_parameter: return "EQUAL_PARA_CONSTRAINT";
    case d_type::patterned: return "PATTERN_CONSTRAINT";
    default: break;
    }
    if (constraint.is_equal_derivative()) return "EQUAL_DERIVATIVE_CONSTRAINT";
    if (constraint.is_dimension()) return "DIMENSION";
    return constraint.end_2()->is_parameter_like() ? "PARA_VAR_DEPENDENCE" : "CONSTRAINT";
}

void write_alignment(transmit_writer& out, const d_node& constraint) {
    if (!out.settings.ask_host) return;
    const char* name = nullptr;
    if (constraint.is(d_type::tangent))
        name = name_of(frustum_tangent_alignment(constraint.application_pointer()));
    if (constraint.is_equal_derivative())
        name = name_of(frustum_equal_derivative_alignment(constraint.application_pointer()));
    // Only the part of the name from `ALIGNMENT` onward is written, which drops any prefix:
    // `ABC_ALIGNMENT_X` goes out as `ALIGNMENT_X`.
    if (name) out.put("ALIGNMENT", std::strstr(name, "ALIGNMENT"));
}

void write_further_ends(transmit_writer& out, const d_node& constraint) {
    const auto refer = [&](const char* key, const graph_element* node) { out.put(key, out.number_of(node)); };
    // The spelling of the keys differs by type, `FEND3` for equal distances but `FEND_3` for equal
    // parameters, and each has to stay as it is. A patterned constraint must have data, since its
    // multiplier is read without a test.
    switch (constraint.type()) {
    case d_type::symmetric: return refer("FMID_G TAG", constraint.symmetry_axis());
    case d_type::midpoint: return refer("FMID_G TAG", constraint.mid_geometry());
    case d_type::equal_distance:
        refer("FEND3 TAG", constraint.third_end());
        return refer("FEND4 TAG", constraint.fourth_end());
    case d_type::equal_parameter:
        refer("FEND_3 TAG", constraint.third_end());
        refer("FEND_4 TAG", constraint.fourth_end());
        refer("FPN_1 TAG", constraint.first_p_node());
        return refer("FPN_2 TAG", constraint.second_p_node());
    case d_type::patterned:
        refer("FPATTERN_NODE TAG", constraint.pattern_node());
        return out.put("FMULTIPLIER", constraint.data()->pattern_multiplier());
    default: return;
    }
}

void write_core(transmit_writer& out, d_node& constraint) {
    // Opens the record and leaves it open, so that `write_constraint` can add its own fields
    // before ending it. No other record may be begun in between.
    const int value = begin_constraint(out, class_of(constraint), constraint);
    write_alignment(out, constraint);
    out.display_lines(constraint.is_dimension());
    out.write_status(constraint);
    out.put("FEND_1 TAG", out.number_of(constraint.end_1()));
    out.put(constraint.end_2()->is_parameter_like() ? "VAR TAG" : "FEND_2 TAG",
            out.number_of(constraint.end_2()));
    refer_to_value(out, value);
    write_further_ends(out, constraint);
    write_labels(out, constraint);
    if (constraint.is(d_type::distance) || constraint.is(d_type::angle)) write_rigidity(out, constraint);
}

// How far from its geometry a dimension is drawn.
double display_distance(const transmit_writer& out, const d_node& dimension) {
    if (dimension.end_1()->is_offset_node() || dimension.end_2()->is_offset_node()) return 0;
    // An eighth of the model's extent, so 5 for an extent of 40. An empty or tiny model falls back
    // to a length made from the tolerances; with 1e-8 linear and 1e-11 angular that would be 25.
    const double by_extent = 0.125 * out.contents.extent;
    return by_extent > res_linear() ? by_extent : res_linear() * 0.025 / res_angular();
}

void write_dimension_lines(transmit_writer& out, d_node& dimension, int expression) {
    // The centre, the value, its link and the dimension's own record. With the centre at 20 these
    // are 20 to 23, the next number is 24, and 24 - 4 leads back to 20. Any record added after the
    // centre has to be counted here.
    constexpr int records_since_the_centre = 4;
    const bool angle = dimension.is(d_type::angle);
    out.put("FCENTRE TAG", out.counters.next_object - records_since_the_centre);
    out.put("N_ROOT", 0);
    out.put("DISTANCE", display_distance(out, dimension));
    out.put("RATIO", 0.5);
    if (angle) out.put("FSECTOR", 100);
    out.put("FANTICLOCKWISE", 1);
    put_unless_zero(out, "FEXPRESSION TAG", expression);
    // A direction given by a line is written as a reference to that line, any other as a vector;
    // an undirected distance writes none of these keys.
    if (const directed_distance_record directed = distance_direction(dimension)) {
        directed.follows_line() ? out.put("FDIR_LINE TAG", out.number_of(directed.line))
                                : out.put("FDIRECTION", directed.direction);
        out.put("FDIRECTED", static_cast<int>(directed.type));
    }
    out.flag_if(angle, "FRKN_ANGLE");
    const v_node* variable = dimension.variable();
    if (angle && variable && variable->record().angle_given)
        out.put("START_ANGLE", variable->record().base_value);
    if (variable) out.put("FVAR_DEBUG_INT", out.place_of(variable));
}

void write_constraint(transmit_writer& out, d_node& constraint) {
    written_end first, second;
    int expression = 0;
    const bool on_variable = constraint.end_1()->is_variable() || constraint.end_2()->is_variable();
    // An end that is a variable has no place to draw a foot on. Equal parameters write no ends of
    // their own either, as they refer to help points of other constraints.
    if (!on_variable && !constraint.is(d_type::equal_parameter)) {
        first = write_end(out, constraint, which_end::first);
        second = write_end(out, constraint, which_end::second);
        if (constraint.is_dimension()) {
            // The expression is optional, so it must come before the centre. Written after it, it
            // would shift the count in `write_dimension_lines` for just those dimensions that have
            // a variable.
            expression = write_expression(out, constraint);
            write_display_point(out, constraint, 0.5 * (first.foot + second.foot));
        }
    }
    write_core(out, constraint);
    put_unless_zero(out, "HP_DATA1 TAG", first.help_data);
    put_unless_zero(out, "FOOT1 TAG", first.point);
    put_unless_zero(out, "HP_DATA2 TAG", second.help_data);
    put_unless_zero(out, "FOOT2 TAG", second.point);
    out.put("FDEBUG_INT", out.place_of(&constraint));
    out.put("FDEBUG_H_INT1", out.place_of(&constraint.first_edge()));
    out.put("FDEBUG_H_INT2", out.place_of(&constraint.second_edge()));
    out.put("FPARTITION", out.place_of(constraint.owner_partition()));
    if (constraint.is_dimension()) write_dimension_lines(out, constraint, expression);
    out.end_record();
}

void write_radius(transmit_writer& out, r_node& radius) {
    const int expression = write_expression(out, radius);
    // The number of the centre is kept in a variable here, so unlike `write_dimension_lines`
    // nothing depends on how many records follow it.
    const int centre = write_display_point(out, radius, radius.node().geometry().generic_point());
    const int value = begin_constraint(out, "DIMENSION", radius);
    out.display_lines();
    out.put("FEND_1 TAG", out.number_of(radius.geometry));
    refer_to_value(out, value);
    out.put("FCENTRE TAG", centre);
    out.put("RATIO", 0.5);
    // For the radii of an ellipse this field holds 0 or a quarter turn that tells the two apart;
    // for any other radius it is the value itself.
    out.put("DISTANCE", radius.is(d_type::major_radius)   ? 0
                        : radius.is(d_type::minor_radius) ? half_pi
                                                          : value_of(radius));
    put_unless_zero(out, "FEXPRESSION TAG", expression);
    write_labels(out, radius);
    out.put("FDEBUG_INT", out.place_of(&radius));
    out.put("FDEBUG_HR_INT", out.place_of(radius.first_half_edge));
    if (radius.variable()) out.put("FVAR_DEBUG_INT", out.place_of(radius.variable()));
    out.put("FPARTITION", out.place_of(radius.owner_partition()));
    write_rigidity(out, radius);
    out.end_record();
}

} // namespace

// Equal parameters refer to the help points of other constraints, so they come last.
void write_constraint_section(transmit_writer& out) {
    // Both passes run over the same list, so the order within each group is kept. The first pass
    // registers the parameters that the second looks up. Constraints of the extension are left out
    // of both.
    for (bool equal_parameters : {false, true})
        for (d_node* constraint : out.contents.constraints)
            if (constraint->is(d_type::equal_parameter) == equal_parameters &&
                !constraint->is_extension_constraint())
                write_constraint(out, *constraint);
}

void write_radius_section(transmit_writer& out) {
    for (r_node* radius : out.contents.radii) write_radius(out, *radius);
}

} // namespace rkn
