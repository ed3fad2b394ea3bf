// What a geometry node passes on to its internal geometry.
#include "core/snapshot/records.h"
#include "geometry/internal_geometry.h"
#include "geometry/relations/jig.h"
#include "geometry/relations/steps.h"
#include "graph/constraints/d_node.h"
#include "graph/g_node.h"
#include "graph/g_node_update.h"
#include "graph/records/iteration_limit.h"
#include "numeric/member_record.h"
#include "partition/partition.h"

#include <algorithm>
#include <utility>

namespace rkn {

mode_result g_node::current_mode_word() const { return mode_word(slot_of(current_position_mode())); }
void g_node::set_mode_value(mode_result value) {
    mode_words_[record_index(current_position_mode())] = static_cast<std::uint8_t>(value);
}
void g_node::lower_mode_value(mode_result value) { set_mode_value(std::min(current_mode_word(), value)); }

namespace {

// Whether a step back leaves a fixed point or line where it is, to the resolution: a line may slide along
// itself.
bool keeps_in_place(const transform& step_back, const internal_geometry& original, bool line) {
    const vec2 at = line ? original.generic_point(coords::base) : original.point_point(coords::base);
    if (!line) return distance(step_back.apply_point(at), at) < res_linear();
    const vec2 direction = original.line_direction(coords::base);
    return std::abs(cross(step_back.apply_direction(direction), direction)) < res_angular() &&
           std::abs(cross(direction, step_back.apply_point(at) - at)) < res_linear();
}

// A point or a line that stands in for a fixed one of a scalable set, and that the last pass left on it to
// the resolution, starts the next pass on it. Stepping back by the inverse of the motions that took it there
// would start it off by their rounding, which the set, scaling about it in the next pass, magnifies: a set
// held by two fixed lines scales about where their copies cross. A drag goes on from where its last step left
// the set, turns included, so there a point's copy keeps its record (the set may turn about it); a line's
// copy, which can only slide along its line, still starts on it.
void start_on_fixed_original(const g_node& node) {
    const position_mode mode = current_position_mode();
    const bool steps_back = mode == position_mode::incremental ||
                            (mode == position_mode::solved && current_position_settings->re_evaluating);
    if (!steps_back) return;
    const g_node& original = node.original_node();
    if (&original == &node || !original.is_fixed_geometry()) return;
    const bool point = node.is_point() && original.is_point(), line = node.is_line() && original.is_line();
    if (!point && !line) return;
    const partition* owner = node.owner_partition();
    const bool dragging =
        mode == position_mode::incremental && owner && owner->kind == evaluation_kind::dynamic_drag;
    if (point && dragging) return;
    const g_node* set = node.parent_set() ? node.parent_set() : original.parent_set();
    if (!set || !set->is_a(node_class::scalable_set)) return;
    internal_geometry& geometry = node.geometry();
    const transform& step_back = std::as_const(geometry).record(record_slot::previous);
    if (!keeps_in_place(step_back, original.geometry(), line)) return;
    geometry.reset_record(record_slot::previous);
}

} // namespace

void g_node::reset_mode_word_and_geometry(bool keep_first) {
    if (!is_parameter_like()) {
        // A scalable set scales about its lines, and would bring out what their places across themselves
        // lost, and what its copies' centres lost where they met their sources far off.
        if (parent_set() && parent_set()->is_a(node_class::scalable_set)) {
            if (is_line()) geometry_->take_unslid_record_of_source(parent_set()->geometry());
            if (is_circle()) {
                geometry_->take_step_back_of_source();
                geometry_->take_motion_of_set(parent_set()->geometry());
            }
            if (is_point()) {
                geometry_->take_step_back_of_source(&parent_set()->geometry());
                geometry_->take_motion_of_set(parent_set()->geometry());
            }
        }
        const g_node* set = parent_set();
        const bool scaled = set && set->is_a(node_class::scalable_set);
        // A copy in a rigid set through a drag, or in a scalable set that moves as a rigid one (see
        // `moves_rigidly`), starts the next call where this one left it, with its set, and so does a point or
        // circle of the set's own, which keeps the motion that the host was not told
        // of (see `report_geometry`). The host is told nothing of a call's motion shorter than the
        // resolution, and a member that started again from the host's numbers while the others did not
        // would start off the rest of the set by that motion, which the set would lose from its shape at
        // every such call. The copy of a line that nothing pulls, which lands where its set's motion takes
        // it, goes on from there only where that motion left it off its source by more than the motion's
        // rounding: see `settle_keeping_place`.
        const g_node* source = proxied_node();
        const drag_pull pull = !source                                    ? drag_pull::none
                               : source->move().anchor                    ? drag_pull::pulled
                               : is_line() && source->is_fixed_geometry() ? drag_pull::along_fixed
                                                                          : drag_pull::none;
        if (keeps_place_through_drag())
            geometry_->settle_keeping_place(keep_first, pull);
        else
            geometry_->settle_mode_records(keep_first, scaled ? &set->geometry() : nullptr);
        start_on_fixed_original(*this);
    }
    reset_mode_word();
}

namespace {

// Whether a scalable set moves through a drag as a rigid one does: its records carry no scale, from the call
// before or this one, and no fixed member, or copy of one, holds it to a turn or scale about itself.
bool moves_rigidly(const g_node& set) {
    const internal_geometry& shape = set.geometry();
    if (!shape.record(record_slot::solved).scale_is_one() ||
        !shape.record(record_slot::previous).scale_is_one())
        return false;
    if (const node_list* members = set.member_list())
        for (const g_node& member : *members) {
            const g_node* source = member.proxied_node();
            if (member.is_fixed_geometry() || (source && source->is_fixed_geometry())) return false;
        }
    return true;
}

} // namespace

bool g_node::keeps_place_through_drag() const {
    const g_node* set = parent_set();
    if (!set || (set->is_a(node_class::scalable_set) && !moves_rigidly(*set))) return false;
    const partition* owner = owner_partition();
    if (!owner || owner->kind != evaluation_kind::dynamic_drag) return false;
    if (proxied_node()) return true;
    if (!is_point() && !is_circle()) return false;
    // A set of its own members alone starts each of them again from the host's numbers, alike, and so
    // does one with a line of its own, which takes back what the host was not told of; one that a copy of
    // a point or circle stands in keeps its place with that copy.
    bool with_copy = false;
    if (const node_list* members = set->member_list())
        for (const g_node& member : *members) {
            if (!member.proxied_node() && member.is_line()) return false;
            with_copy = with_copy || (member.proxied_node() && (member.is_point() || member.is_circle()));
        }
    return with_copy;
}

void g_node::compose_transform(const transform& t, bool account) {
    if (!is_parameter_like()) geometry_->compose_mode_transform(t, account);
}

void g_node::apply_snapshot_transform(const transform& t) {
    if (is_parameter_like() || !geometry_->snapshot) return;
    const record_slot slot = in_trial_mode() ? record_slot::trial : record_slot::solved;
    if (const std::optional<transform> back = inverse(snapshot_transform(*geometry_, slot, true)))
        geometry_->mode_record().then(compose(t, *back));
}

void g_node::refresh_mode_transform(bool keep) {
    if (!is_parameter_like()) geometry_->refresh_mode_transform(keep);
}

void g_node::reset_geometry_transforms() {
    if (!is_parameter_like()) geometry_->reset_transforms();
}

void g_node::free_geometry_side_buffers() {
    if (!is_parameter_like()) geometry_->free_side_buffers();
}

void g_node::invert_mode_transform() {
    if (!is_parameter_like()) geometry_->invert_mode_record();
}

void g_node::swap_inverted_transforms() {
    if (!is_parameter_like()) geometry_->swap_inverted_records();
}

bool g_node::mode_transform_negligible() const {
    return !is_parameter_like() && geometry_->mode_transform().is_negligible();
}

bool g_node::jig(iteration_limit& counter, double size) {
    if (is_parameter_like() || fixity != fixed_state::free) return false;
    jig_geometry(*geometry_, counter.ratio(), size);
    counter.next();
    if (!is_line()) return true;
    for (half_edge& edge : attached_edges()) {
        const g_node& other = edge.far_node();
        if (!edge.holder().is(d_type::parallel) || !other.is_line() || other.list() != list()) continue;
        const g_node* source = other.proxied_node();
        if (source && (source->is_fixed() || source->is_frozen_geometry()))
            jig_geometry(other.geometry(), counter.ratio(), size);
    }
    return true;
}

void g_node::add_to_box(box& bounds, bool apply) const {
    if (!is_parameter_like()) g_add_to_box(*geometry_, bounds, apply);
}

namespace {

bool takes_source_records(const g_node& node) {
    return node.is_parallel_proxy() && node.attached_edges().empty();
}

// The engine's own geometry, and patterns, keep the value that they were solved to. Only a shape's geometry
// is read: the kind answers for a parameter.
bool keeps_solved_value(const g_node& node) {
    if (node.is_parameter_like()) return is_pattern(node.kind());
    const internal_geometry& shape = node.geometry();
    return (!shape.is_application_item() && !shape.is_extension_item()) || is_pattern(node.kind());
}

} // namespace

void g_node::fetch_geometry() {
    if (takes_source_records(*this)) geometry_->take_source_records();
    if (keeps_solved_value(*this)) geometry_->fetch_value();
}

// A variable fetches its record whatever it is.
bool g_node::fetches_geometry() const {
    return is_variable() || takes_source_records(*this) || keeps_solved_value(*this);
}

void g_node::add_step(std::span<const double> increments) {
    derivative_record& frame = member->derivatives;
    apply_unknown_step(*geometry_, frame.origin, frame.rotation_scale, increments);
}

void g_node::detach_constraints() {
    if (unknown_owned_count::live() == 0) return;
    edge_stack edges;
    for (half_edge& edge : attached_edges()) edges.push(&edge);
    for (half_edge* edge : edges.oldest_first()) edge->constraint().detach_if_unknown_owner();
}

void g_node::attach_constraints() {
    if (unknown_owned_count::live() == 0) return;
    edge_stack edges;
    for (half_edge& edge : attached_edges()) edges.push(&edge);
    for (half_edge* edge : edges.oldest_first()) edge->constraint().attach_if_unknown_owner();
}

void node_apply_mode_transform_record(g_node& node, const transform& t, bool track) {
    if (!node.is_parameter_like()) node.geometry().compose_mode_transform_absorbing(t, track);
}

void node_set_mode_transform_absorbing(g_node& node, const transform& t, bool track) {
    if (!node.is_parameter_like()) node.geometry().set_mode_transform_absorbing(t, track);
}

void set_position_recursive(g_node& node, const transform& t) {
    node_stack waiting;
    for (waiting.push(&node); !waiting.empty();) {
        g_node& next = *waiting.pop();
        next.geometry().apply_transform(t, true);
        if (next.is_fixed_or_frozen()) continue;
        for (g_node* proxy : next.sub_nodes()) waiting.push(proxy);
    }
}

} // namespace rkn
