/*
 * Writes the geometry of a dump as numbered text records. write_geometry_section puts the contents
 * in order and hands each node to the function for its kind. A shape usually takes two records:
 * the first holds its values, the second its status, labels and the number of the first. The node
 * is registered under the second number, which later records print when they refer to it. A number
 * can be looked up only once it is registered, so the order of nodes and the order of calls within
 * a node both matter.
 */
#include "transmit/geometry_records.h"

#include "graph/unknowns/v_node.h"
#include "host/routed_calls.h"
#include "kinds/patterns/pattern_node.h"
#include "kinds/splines/spline_node.h"

#include <algorithm>

namespace rkn {
namespace {

// In the order of writing, so that a record refers to earlier ones only.
enum class group { unlinked, variable, linked, spline, extension_curve, set_or_pattern };

// The first match wins, so the order of the tests decides: an extension-only curve lands in its
// own group even if it is also a spline node, and sets and patterns are sorted out before their
// geometry is looked at.
group group_of(const g_node& node) {
    if (node.is_variable()) return group::variable;
    if (node.is_set() || is_pattern(node.kind())) return group::set_or_pattern;
    if (node.geometry().is_extension_only()) return group::extension_curve;
    if (node.is_spline_node()) return group::spline;
    const dependants_record& links = node.dependants;
    // Only nodes that reach this line are split by use: a set, a constraint or an attached entry
    // among the dependants makes the node linked.
    return links.set || !links.constraints.empty() || !links.attached.empty() ? group::linked
                                                                              : group::unlinked;
}

std::vector<g_node*> writing_order(const transmit_contents& contents) {
    std::vector<g_node*> nodes = contents.geometry;
    for (v_node* variable : contents.variables)
        if (!variable->dimension() || variable->condition) nodes.push_back(variable);
    // Splines, extension curves, sets and patterns move to the back and are reversed, while the
    // groups before them keep the order of the contents. With unlinked points P1 and P2, splines
    // S1 and S2 and a set T given as S1 P1 T S2 P2, this step gives P1 P2 S1 T S2, the reversal P1
    // P2 S2 T S1, and the sort P1 P2 S2 S1 T.
    const auto reversed = std::stable_partition(nodes.begin(), nodes.end(),
                                                [](g_node* node) { return group_of(*node) < group::spline; });
    std::reverse(reversed, nodes.end());
    // The sort must be stable, or the order just made within each group would be lost.
    std::stable_sort(nodes.begin(), nodes.end(),
                     [](g_node* a, g_node* b) { return group_of(*a) < group_of(*b); });
    return nodes;
}

transform_bias bias_to_write(const transmit_writer& out, const g_node& node) {
    const item_ref item = node.geometry().item();
    // The stored bias serves only when the dump does not ask the host and the bias is not settled;
    // in the other cases the routed call answers.
    if (!out.settings.ask_host && !transform_bias_is_settled(item)) return node.bias();
    const bias_answer answer = routed_g_transform_bias(item);
    return {answer.kind == RKN_TRANSFORM_BIAS_CHANGE        ? bias_code::change
            : answer.kind == RKN_TRANSFORM_BIAS_DONT_CHANGE ? bias_code::dont_change
                                                            : bias_code::none,
            answer.value};
}

void write_bias(transmit_writer& out, const g_node& node) {
    const transform_bias bias = bias_to_write(out, node);
    if (bias.code == bias_code::none) return;
    out.put("TRANSFORM_BIAS",
            bias.code == bias_code::change ? RKN_TRANSFORM_BIAS_CHANGE : RKN_TRANSFORM_BIAS_DONT_CHANGE);
    out.put("TRANSFORM_BIAS_VALUE", bias.value);
    // Reached only when a bias was written, so the flag never stands without the two lines before
    // it.
    out.flag_if(transform_bias_is_settled(node.geometry().item()), "TRANSFORM_BIAS_BXR_INTERNAL");
}

void write_labels(transmit_writer& out, const g_node& node) {
    out.put("USER_LABEL", address{node.application_pointer()});
    out.put("RKN_LABEL", address{&node});
    out.write_text_label(node.rare().text_label);
}

int begin_values(transmit_writer& out, const char* class_name, const g_node& node) {
    const int number = out.begin_record(class_name);
    mark_if_extension_geometry(out, node);
    return number;
}

// Ends the record of the values and writes that of the attributes, which refers to it by `key`.
record_pair finish_shape(transmit_writer& out, const g_node& node, int values, const char* class_name,
                         const char* key) {
    // The values record has to end first, because records follow one another and do not nest.
    out.end_record();
    const int attributes = begin_attribute_record(out, class_name, node);
    out.put(key, values);
    if (const pattern_node* pattern = node_cast<pattern_node>(node))
        out.put("FPATREF TAG", out.number_of(pattern->reference()));
    out.end_node_record(node);
    return {values, attributes};
}

void write_point(transmit_writer& out, const g_node& node) {
    const int values = begin_values(out, "POINT", node);
    out.put("FVALUE", node.geometry().point_point());
    finish_shape(out, node, values, "VERTEX", "FMY_POINT TAG");
}

void write_line(transmit_writer& out, const g_node& node) {
    const int values = begin_values(out, "LINE", node);
    out.put("FBASE_POINT", node.geometry().line_point());
    out.put("FDIRECTION", node.geometry().line_direction());
    finish_shape(out, node, values, "BOUNDED_LINE", "FMY_LINE TAG");
}

RKN_allow_circle_inversion known_inversion_setting(const internal_geometry& circle) {
    const std::optional<bool> allowed = circle.cached_inversion_answer();
    return !allowed   ? RKN_ALLOW_CIRCLE_INVERSION_DEFAULT
           : *allowed ? RKN_ALLOW_CIRCLE_INVERSION_ON
                      : RKN_ALLOW_CIRCLE_INVERSION_OFF;
}

void write_circle(transmit_writer& out, const g_node& node) {
    const internal_geometry& circle = node.geometry();
    const item_ref item = circle.item();
    const bool ask = out.settings.ask_host;
    const int values = begin_values(out, "CIRCLE", node);
    out.put("FCENTRE", circle.circle_center());
    out.put("FDIRECTION", vec2{1, 0});
    out.put("FRADIUS", circle.circle_radius());
    // Without the host the default is written for zero radius, while the inversion setting below
    // can still come from a cached answer. The two BXR flags do not depend on `ask`.
    out.put("ALLOW_ZERO_RADIUS", ask ? routed_circle_allow_zero_radius(item) : RKN_ALLOW_ZERO_RADIUS_DEFAULT);
    out.flag_if(circle_allow_zero_radius_is_settled(item), "ALLOW_ZERO_RADIUS_BXR_INTERNAL");
    out.put("ALLOW_CIRCLE_INVERSION",
            ask ? routed_circle_allow_inversion(item) : known_inversion_setting(circle));
    out.flag_if(circle_allow_inversion_is_settled(item), "ALLOW_CIRCLE_INVERSION_BXR_INTERNAL");
    finish_shape(out, node, values, "ARC", "FCIRCLE TAG");
}

record_pair write_ellipse(transmit_writer& out, const g_node& node) {
    const internal_geometry& ellipse = node.geometry();
    const int values = out.begin_record("ELLIPSE");
    out.put("FIS_PERIODIC", 1);
    write_curve_extensions(out, ellipse);
    out.put("FCENTRE", ellipse.ellipse_center());
    out.put("FDIRECTION", ellipse.ellipse_direction());
    out.put("FMAJOR_RADIUS", ellipse.ellipse_major_radius());
    out.put("FMINOR_RADIUS", ellipse.ellipse_minor_radius());
    return finish_shape(out, node, values, "BOUNDED_ELLIPSE", "FELLIPSE TAG");
}

void write_pattern(transmit_writer& out, const g_node& node) {
    const internal_geometry& pattern = node.geometry();
    const g_node* reference = node_cast<pattern_node>(node)->reference();
    const bool linear = node.is(geometry_kind::linear_pattern);
    const int values = out.begin_record(linear ? "LINEAR_PATTERN" : "CIRCULAR_PATTERN");
    // A circular pattern writes its centre twice, here and as FCENTRE. A linear one takes the
    // position of its reference, or a default vector if it has none.
    out.put("FPOSITION", !linear     ? pattern.pattern_centre()
                         : reference ? reference->geometry().generic_point()
                                     : vec2{});
    out.put("FVALUE", pattern.pattern_value());
    out.put(linear ? "FDIRECTION" : "FCENTRE",
            linear ? pattern.pattern_direction() : pattern.pattern_centre());
    finish_shape(out, node, values, "PATTERN_NODE", "FPATTERN TAG");
}

void write_set(transmit_writer& out, const g_node& set) {
    std::vector<const g_node*> members;
    vec2 sum;
    // A member is judged and listed by its original, but its position comes from the member
    // itself. Skipped ones count neither in the mean nor in the tags.
    for (const g_node& member : *set.member_list()) {
        const g_node& original = member.original_node().proxy_original();
        if (original.geometry().is_unflagged() || original.is_parameter_like()) continue;
        members.push_back(&original);
        sum += member.geometry().generic_point();
    }
    const int count = static_cast<int>(members.size());
    const bool scalable = set.is(geometry_kind::scalable_set);
    const int values = out.begin_record(scalable ? "SCALABLE_SET_GEOM" : "SET_GEOM");
    // The mean position of the kept members: (0, 0) and (4, 2) give (2, 1). The lower limit of 1
    // avoids a division by zero when none was kept.
    out.put("POS", sum / std::max(count, 1));
    out.put("DIR", vec2{0, 1});
    out.end_record();

    out.register_number(set, out.begin_record(scalable ? "SCALABLE_SET" : "SET"));
    out.display_lines();
    out.write_status(set);
    out.put("FIXED", set.is_fixed_geometry());
    out.flag_if(!scalable && set.is_frozen_geometry(), "FROZEN");
    out.put("FSET_GEOM TAG", values);
    write_labels(out, set);
    out.list("MEMBER TAGS", count, [&](int i) { return out.number_of(members[i]); });
    out.end_node_record(set);
}

void write_variable(transmit_writer& out, const v_node& variable) {
    vec2 display_point = out.next_column_position();
    // A variable of a condition is shown at the condition's place on the spline, the second one 6
    // units lower so that the two do not coincide: for a curve point (10, 20) they stand at (10,
    // 20) and (10, 14).
    if (const interpolation_condition* condition = variable.condition)
        display_point = condition->spline().geometry().point_at(condition->parameter) -
                        vec2{0, condition->host_variable_b == &variable ? 6.0 : 0.0};
    // This point only gives the variable a place to be shown. It is not registered, and the FPOINT
    // TAG line below refers to it by its number.
    const int point = out.begin_record("POINT");
    out.put("FVALUE", display_point);
    out.end_record();

    out.register_number(variable, out.begin_record("VARIABLE"));
    out.display_lines();
    write_labels(out, variable);
    out.write_status(variable);
    out.put("FNAME", out.name_of_variable(variable));
    out.put("FPOINT TAG", point);
    out.put("FVALUE", variable.value());
    out.put("FDEBUG_INT", out.place_of(&variable));
    out.end_record();
}

bool write_extension_curve(transmit_writer& out, g_node& curve) {
    const auto write = [&](extension& writer, const transmit_counters& before, transmit_counters& after) {
        return writer.write_transmit_geometry(curve.geometry().extension_item(), before, after, true);
    };
    const bool written = out.extension && out.hand_to_extension(write);
    // The extension writes the records itself, so the numbers are read back from the counter: if
    // it took 12 and 13, next_object is 14, and the curve gets 12 for its values and 13 for its
    // attributes.
    const int last = out.counters.next_object - 1;
    out.register_number(curve, last);
    out.end_node_record(curve);
    write_offset_records(out, curve, {last - 1, last});
    return written;
}

void write_node(transmit_writer& out, g_node& node) {
    if (const v_node* variable = node_cast<v_node>(node)) return write_variable(out, *variable);
    switch (node.kind()) {
    case geometry_kind::point: return write_point(out, node);
    case geometry_kind::line: return write_line(out, node);
    case geometry_kind::circle:
    case geometry_kind::circle_variant: return write_circle(out, node);
    // The inner call runs first, so the curve's own records stand before those of its offsets,
    // which need its numbers.
    case geometry_kind::ellipse: return write_offset_records(out, node, write_ellipse(out, node));
    case geometry_kind::parametric:
        return write_offset_records(out, node, write_parametric_records(out, node));
    case geometry_kind::spline:
        return write_offset_records(out, node, write_spline_records(out, *node_cast<spline_g_node>(node)));
    case geometry_kind::scalable_set:
    case geometry_kind::set: return write_set(out, node);
    case geometry_kind::linear_pattern:
    case geometry_kind::circular_pattern: return write_pattern(out, node);
    default: return;
    }
}

} // namespace

void mark_if_extension_geometry(transmit_writer& out, const g_node& node) {
    out.flag_if(out.extension && !node.geometry().is_application_item() &&
                    node.geometry().is_extension_item(),
                "BXR_INTERNAL");
}

// Leaves the record open; the caller adds the lines of its kind and closes it with
// end_node_record.
int begin_attribute_record(transmit_writer& out, const char* class_name, const g_node& node) {
    const int number = out.begin_record(class_name);
    out.register_number(node, number);
    mark_if_extension_geometry(out, node);
    out.display_lines();
    out.write_status(node);
    out.put("FIXED", node.is_fixed_geometry());
    out.flag_if(node.is_frozen_geometry(), "FROZEN");
    out.put("USER_LABEL", address{node.application_pointer()});
    write_bias(out, node);
    out.put("RKN_LABEL", address{&node});
    out.write_text_label(node.rare().text_label);
    return number;
}

bool write_geometry_section(transmit_writer& out) {
    bool complete = true;
    for (g_node* node : writing_order(out.contents)) {
        // The &= does not short-circuit: a curve that fails makes the result false, but the nodes
        // after it are still written.
        if (node->is(geometry_kind::parametric) && node->geometry().is_extension_only())
            complete &= write_extension_curve(out, *node);
        else
            write_node(out, *node);
    }
    return complete;
}

} // namespace rkn
