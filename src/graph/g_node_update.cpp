#include "graph/g_node_update.h"

#include "core/snapshot/records.h"
#include "curves/measure/dependence.h"
#include "geometry/relations/notices.h"
#include "geometry/rounding_reach.h"
#include "graph/constraints/parameters/p_node.h"
#include "graph/node_predicates.h"
#include "graph/queries/collections.h"
#include "graph/unknowns/r_node.h"
#include "graph/unknowns/radius_carrier.h"
#include "host/context.h"
#include "host/routed_calls.h"
#include "kinds/offsets/offset_tree.h"
#include "partition/partition.h"
#include "resolution/apply_solution.h"
#include "resolution/proxy/proxy_model.h"
#include <rkn/extension.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

namespace rkn {
namespace {

void place_fixed_parameters(g_node& curve) {
    node_stack family;
    collect_offset_tree(curve, family, true);
    for (g_node* member : family)
        for (p_node& parameter : member->original_node().p_nodes())
            if (parameter.is_fixed()) parameter.place_on_curve();
}

// Curves are built on each other only a few deep.
void refresh_parametric_node(g_node& curve, refresh_group group, traversal_mark& done) {
    if (curve.is_spline_node() || !done.set(curve) || !dependent_curve_mode_test(curve, group)) return;
    node_stack tree;
    collect_sub_node_tree(curve, tree);
    for (g_node* node : tree)
        for (half_edge& edge : node->attached_edges()) {
            const d_node& dependence = edge.constraint();
            if (!dependence.is_dependence() || dependence_first_end(dependence) != node) continue;
            g_node& driver = dependence_second_end(dependence)->offset_root_node();
            if (driver.is(geometry_kind::parametric)) refresh_parametric_node(driver, group, done);
        }
    curve.regenerate(true, false);
    if (current_position_mode() != position_mode::original) reset_node_tree_transforms(curve, true);
}

} // namespace

bool g_node::regenerate(bool with_frame, bool undo) {
    g_node& original = original_node();
    proxy_model* surroundings = original.rare().model.get();
    if (owner_partition()->group_proxy_model || current_context->regeneration_suspended)
        surroundings = nullptr;

    if (surroundings) surroundings->refresh();
    const bool regenerated = g_node_regenerate(geometry().copy_source(), undo);
    if (surroundings) surroundings->end_refresh(with_frame);

    invalidate_dependence_component(*this);
    offset_root_node().propagate_geometry(false);
    if (stands_in()) original.offset_root_node().propagate_geometry(false);
    place_fixed_parameters(*this);
    return regenerated;
}

namespace {

bool reported_to_host(const internal_geometry& shape) {
    return shape.is_application_item() || shape.is_extension_item();
}

// The reporting of positions now under way, and the last set whose members were asked whether the host is
// told of the motion of any: the members of a set are reported one after another.
std::uint64_t reporting_round = 0;
struct told_set {
    const g_node* set = nullptr;
    std::uint64_t round = 0;
    std::optional<double> reach;
    // Whether the set keeps members in it for the solve, and whether one of them is told of its motion: the
    // set itself moves at the host then, and not only a geometry that has left it.
    bool keeps_members = false, moved_in_place = false;
} last_told_set;

bool member_told_alone(const g_node& member) {
    return reported_to_host(member.geometry()) && changed_for_host(member.geometry());
}

// The host's geometry that a member of the set stands for: the member itself, or the geometry that has left
// the set for the solve, whose copy stands in it.
const g_node* host_member(const g_node& member, const g_node& set) {
    if (!member.is_internal()) return &member;
    const g_node& original = member.original_node();
    return &original != &member && original.set_left_for_the_solve() == &set ? &original : nullptr;
}

// How far from the origin the members of the set reach, where the host is told of the motion of any of them.
const told_set& reach_of_told_set(const g_node& set) {
    if (last_told_set.set == &set && last_told_set.round == reporting_round) return last_told_set;
    bool told = false, keeps_members = false, moved_in_place = false;
    double reach = 0;
    if (const node_list* members = set.member_list())
        for (const g_node& in_set : *members) {
            const g_node* host = host_member(in_set, set);
            if (!host || host->is_parameter_like() || host->is_internal()) continue;
            const g_node& member = *host;
            const internal_geometry& shape = member.geometry();
            reach = std::max(reach, extent_of(shape.generic_point(coords::base)));
            if (shape.is_circle()) reach = std::max(reach, std::abs(shape.circle_radius(coords::base)));
            const bool told_alone = member_told_alone(member);
            told = told || told_alone;
            keeps_members = keeps_members || host == &in_set;
            moved_in_place = moved_in_place || (told_alone && host == &in_set);
        }
    last_told_set = {&set, reporting_round, told ? std::optional<double>(reach) : std::nullopt, keeps_members,
                     moved_in_place};
    return last_told_set;
}

// A point, line or circle that the host is told nothing of stays where the host has it, whatever rounding
// its record holds. The members of a set go alike: once one is told of its motion, each is told of its own
// that the rounding of the set's numbers can tell, or a member near the pivot of a turn, whose own motion
// the resolution hides, would stay behind by that much and the set would lose its shape at the host. A member
// that has left its set for the solve is one of them still.
void report_geometry(const g_node& node, bool base_moved) {
    internal_geometry& shape = node.geometry();
    if (!reported_to_host(shape)) return;
    std::optional<double> set_reach;
    if (const g_node* set = node.home_set()) {
        const told_set& told_of = reach_of_told_set(*set);
        // A line that has left its set for the solve, as a dragged one has, moves on its own and is held to
        // its copy only within the resolution. Where the members that stay in the set are told nothing, they
        // stay where the host has them, and the line, told past the rounding because a geometry that has
        // left the set with it is told, would leave them by all the motion it gathers: it goes with them.
        if (!shape.is_line() || !node.set_left_for_the_solve() || !told_of.keeps_members ||
            told_of.moved_in_place)
            set_reach = told_of.reach;
    }
    // The host adds the motion to the numbers it holds now, whose rounding stays in them.
    const double held_place = rounding_reach(shape, coords::base),
                 held_radius = radius_reach(shape, coords::base);
    bool told = false;
    if (shape.is_application_item()) told = report_g_change(shape, base_moved, false, set_reach);
    if (shape.is_extension_item()) told = report_g_change(shape, base_moved, true, set_reach) || told;
    if (told) const_cast<g_node&>(node).note_held_reach(held_place, held_radius);
    // A member of a rigid set through a drag keeps it, as the set's copies do, and the next call starts
    // where this one left the whole set.
    if (!told && (shape.is_point() || shape.is_line() || shape.is_circle()) &&
        !current_context->snapshot_mode && !node.keeps_place_through_drag())
        shape.take_back_untold_motion();
}

void report_change(const g_node& node, bool base_moved) {
    if (!node.is_internal()) report_geometry(node, base_moved);
}

} // namespace

void begin_reporting_positions() { ++reporting_round; }

void g_node::report_positions() {
    if (is_parameter_like() || is_pattern(kind()) || is_internal() || &proxy_original() != this) return;
    const bool has_proxies_to_report = (is_ellipse() || is_parametric_or_spline()) && has_sub_nodes();
    // Most nodes have nothing built on them, and report alone.
    if (!has_offsets() && !has_proxies_to_report) return report_geometry(*this, false);
    node_stack family;
    collect_offset_tree(*this, family, true);
    if (has_proxies_to_report)
        for (g_node* proxy : sub_nodes()) collect_offset_tree(*proxy, family, true);
    const bool base_moved = family.size() > 1 && depends_on_chain(*this);
    for (const g_node* node : family) report_change(*node, base_moved);
}

void g_node::refresh_geometry(bool flag, bool with_constraints, bool with_parent_sets) {
    if (!is_parameter_like()) geometry().set_state_flag(flag);
    if (flag) return;
    if (with_constraints)
        for (half_edge& edge : all_edges()) edge.holder().set_position_state(false);
    if (!with_parent_sets) return;
    node_stack sets;
    collect_parent_sets(*this, sets);
    for (g_node* set : sets.oldest_first()) set->refresh_geometry(false, false, true);
}

namespace {

// Out of line, as few curves have offsets and every node reads the host.
[[gnu::noinline]] void refresh_offsets_from_host(g_node& curve) {
    node_stack family;
    collect_offset_tree(curve, family, true);
    family.pop();
    for (g_node* offset : family) offset->geometry().refresh_from_host();
}

bool has_host_radius_dimension(g_node& circle) {
    for (half_edge& edge : circle.radius_edges.all())
        if (const r_node& radius = edge.constraint<r_node>();
            radius.is(d_type::radius) && !radius.is_internal())
            return true;
    return false;
}

} // namespace

// A circle that its scalable set holds moves with the set, whatever gives its radius: a radius dimension of
// its own gives the set's scale, and the next pass composes the set's motions into the circle's record and
// reads the centre at its place now, as it does for any other member.
void note_circle_radius_dimension(g_node& circle) {
    const g_node* set = circle.parent_set();
    const bool moves_with_set = set && set->is_a(node_class::scalable_set);
    circle.geometry().note_radius_dimensioned(!moves_with_set && has_host_radius_dimension(circle));
}

void read_from_host(internal_geometry& shape) {
    shape.refresh_from_host();
    take_g_snapshot(shape);
}

void g_node::propagate_geometry(bool with_offsets) {
    if (is_parameter_like()) return;
    if (g_node& original = proxy_original(); &original != this)
        return original.propagate_geometry(with_offsets);
    note_radius_dimension(*this);
    read_from_host(geometry());
    if (has_partition_copies())
        for (g_node* copy : partition_copies()) copy->geometry().copy_value_from(geometry());
    if (with_offsets && has_offsets()) refresh_offsets_from_host(*this);
}

void set_application_pointer(g_node& node, void* pointer, bool quiet) {
    internal_geometry& shape = node.geometry();
    shape.set_application_pointer(pointer);
    if (!quiet && !node.is_parameter_like() && shape.is_extension_only() && current_context->extension)
        current_context->extension->geometry_pointer_changed(shape.extension_item(), pointer);
}

namespace {

bool can_have_bias(const g_node& node) {
    return !node.is_internal() && !node.is_parameter_like() && !node.geometry().is_unflagged();
}

transform_bias ask_transform_bias(const g_node& node) {
    const bias_answer answer = routed_g_transform_bias(node.geometry().item());
    if (answer.kind == RKN_TRANSFORM_BIAS_CHANGE) return {bias_code::change, answer.value};
    if (answer.kind == RKN_TRANSFORM_BIAS_DONT_CHANGE) return {bias_code::dont_change, answer.value};
    return {};
}

} // namespace

void refresh_transform_bias(g_node& node) {
    if (can_have_bias(node)) node.set_bias(ask_transform_bias(node));
}

transform_bias transform_bias_of_g(const g_node& node) {
    if (!can_have_bias(node)) return {};
    return current_context->ask_host_values ? ask_transform_bias(node) : node.bias();
}

void set_curve_cache(g_node& node, bool on) {
    if (node.is(geometry_kind::parametric)) node.geometry().set_cache_enabled(on);
}

g_node* radius_carrier_of(g_node& node, node_list& carriers, radius_ring& records, d_type type) {
    if (node.is(geometry_kind::circle_variant)) return nullptr;
    if (const r_node* record = first_radius_record_of_type(node, type)) return record->carrier();
    auto* carrier = new radius_carrier_node(carriers, node, type, node.parent_set() != nullptr);
    (new internal_r_node(node, *carrier, records))->reset();
    return carrier;
}

void update_p_nodes_at_node(g_node& node) {
    // Spares a read of every constraint at the node in the many sketches that have no parameter nodes.
    if (p_node::live_count() == 0) return;
    for (half_edge& edge : node.all_edges())
        for (p_node* parameter : p_nodes_of(edge.constraint()))
            if (parameter) parameter->make_well_defined();
}

bool p_node_at_corner(p_node& parameter) {
    if (parameter.side() != eval_side::none) return false;
    const internal_geometry& curve = parameter.curve().geometry();
    const double t = parameter.parameter();
    for (int i = 1; i <= curve.discontinuity_count(); ++i) {
        const curve_frame below = curve.discontinuity_data(i, discontinuity_side::lower, first_only);
        const curve_frame above = curve.discontinuity_data(i, discontinuity_side::upper, first_only);
        if (std::min(std::abs(t - below.t), std::abs(t - above.t)) > curve.parameter_resolution()) continue;
        const vec2 a = unit(below.first), b = unit(above.first);
        return std::abs(cross(a, b)) > res_angular() || dot(a, b) < 0;
    }
    return false;
}

void refresh_parametric_nodes(node_list& list, refresh_group group) {
    const scoped_value suspended(current_context->regeneration_suspended, true);
    node_set done;
    for (g_node& node : list.deep())
        if (node.is(geometry_kind::parametric)) refresh_parametric_node(node, group, done);
}

} // namespace rkn
