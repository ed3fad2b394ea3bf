/*
 * Lets an offset curve be solved through a single number, its distance from its base. Solvability
 * first decides whether one outside distance settles that number or whether the offset must be
 * placed along with its family. After that, place picks a side for a distance to outside geometry,
 * and recompose corrects the offset by the error it measures. A distance whose ends are related is
 * handled by apply_own_dimension instead. These three read the same placing edge, while walks and
 * requeuing go on to the root curve found through the chain of bases.
 */
#include "kinds/offsets/offset_node.h"

#include "curves/measure/curve_parameters.h"
#include "curves/pairs/pair_sides.h"
#include "geometry/internal_geometry.h"
#include "graph/component_walk.h"
#include "graph/constraints/d_predicates.h"
#include "graph/dimensions/dimension_data.h"
#include "graph/enquiries.h"
#include "graph/node_predicates.h"
#include "kinds/offsets/offset_tree.h"
#include "resolution/cluster_recogniser.h"
#include "resolution/profile/profile_node.h"

#include <algorithm>

namespace rkn {
namespace {

void register_with(g_node& base, g_node& offset) { base.add_offset(offset); }

// The one constraint from which the offset takes its distance.
half_edge* placing_edge(const g_node& offset) {
    return constrained_freedoms(offset) == 0 || offset.attached_edges().empty() ? nullptr
                                                                                : offset.incident.first();
}

// 1 when the other geometry lies to the right of the offset, 2 when to the left.
int side_of(const internal_geometry& offset, const internal_geometry& other,
            const dimension_data* dimension) {
    // The sign of a cross product gives the side. With the curve running along (1, 0) at the
    // origin, a target at (0, -1) gives 0*0 - (-1)*1 = 1, so the answer is 1, the right. A target
    // exactly on the tangent also counts as 1.
    double t = 0.0;
    vec2 target = other.generic_point();
    // A line keeps its generic point as the target: where it runs parallel to the tangent, every
    // point of it gives the same cross product.
    if (other.is_line()) {
        t = measure_fallback(offset, dimension, other).t;
    } else {
        const found_parameters found = measure_distance(offset, other, dimension);
        t = found.first;
        target = other.point_at(found.second);
    }
    const curve_frame frame = offset.evaluate_curve(t, point_and_first);
    // A vanishing tangent would make the cross product zero and so pass for the right side.
    if (length(frame.first) < res_epsilon) return no_orientation;
    return cross(target - frame.point, frame.first) >= 0 ? 1 : 2;
}

bool belongs_to_busy_profile(const d_node& constraint) {
    const auto* profile = node_cast<profile_node>(profile_node_end(constraint));
    return profile && profile->resolving;
}

} // namespace

offset_g_node::offset_g_node(node_list& list, std::unique_ptr<internal_geometry> shape, g_node& base)
    : g_node(list, std::move(shape)), base_(&base) {
    add_class(class_tag);
    geometry().set_offset_base(base.geometry());
    register_with(base, *this);
}

void offset_g_node::rebase(g_node& new_base) {
    // The old base must drop this node before base_ is overwritten, as base_ is the only way to it
    // from here.
    if (!base_->is_offset_node()) {
        base_->remove_offset(*this);
        base_ = &new_base;
        register_with(new_base, *this);
    }
    // The root is looked up after base_ has changed. In a chain of offsets the lowest must be
    // rebased first, or those above it would still find the old root.
    geometry().set_offset_geometries(base_->geometry(), offset_root_node().geometry());
}

void offset_g_node::unlink() {
    base_->remove_offset(*this);
    g_node::unlink();
}

g_node& offset_g_node::offset_root_node() const {
    // For an offset of an offset of a curve, this steps over the middle offset and returns the
    // curve. The result is a node that is not itself an offset.
    g_node* root = base_;
    while (root->is_offset_node()) root = &root->offset_base_node();
    return *root;
}

void offset_g_node::plan_walk(walk_plan& plan) {
    g_node::plan_walk(plan);
    plan.enter(offset_root_node(), plan.arrived_by());
}

void offset_g_node::collect_related_geometry(related_nodes& found) {
    add_related_offsets(*this, found);
    found.add(base_->original_node());
    add_related_dependants(*this, found);
}

solve_code offset_g_node::solvability(g_node** representative, edge_stack*, bool) {
    // A member of a set has no answer of its own. From here on the representative is this node,
    // even where the result is none.
    if (g_node* set = parent_set()) return set->solvability(representative);
    if (representative) *representative = this;
    if (has_idle_profile_companion(*this) || is(node_status::not_resolvable)) return solve_code::none;
    // A held offset cannot change its distance, so it is solvable only while nothing constrains
    // it.
    if (fixity != fixed_state::free)
        return constrained_freedoms(*this) > 0 ? solve_code::none : solve_code::closed_form;

    // One distance gives the offset its own. With more, it may still be placed together with its family.
    const auto with_family = [&] {
        edge_stack leaving;
        for (half_edge& edge : attached_edges()) leaving.push(&edge);
        return cluster_candidate(*this, nullptr, leaving) ? solve_code::rigid_cluster : solve_code::none;
    };
    int to_family = 0;
    const g_node* stranger = nullptr;
    // At most one edge may count. Two to strangers, or one to a stranger and one with related
    // ends, send the offset to its family at the second edge, while two with related ends give
    // none. Ties to a profile that is being resolved are passed over.
    for (const half_edge& edge : attached_edges()) {
        const d_node& constraint = edge.constraint();
        if (constraint.is(d_type::profile_tie) && belongs_to_busy_profile(constraint)) continue;
        if (constraint.status() == node_status::not_resolvable ||
            constraint.measure_kind() != d_type::distance)
            return solve_code::none;
        if (constraint.related_ends && ++to_family > 1) return solve_code::none;
        if (constraint.related_ends ? stranger != nullptr : stranger || to_family > 0) return with_family();
        if (!constraint.related_ends) stranger = &edge.far_node();
    }
    // Changing the distance alone may not reach a geometry that lies beyond the curve's ends.
    if (stranger && geometry().parameter_range().bounded && !offset_root_constrained_to(*this, *stranger))
        return with_family();
    return solve_code::closed_form;
}

int offset_g_node::place(bool*) {
    const half_edge* edge = placing_edge(*this);
    // An edge with related ends needs no side here, since apply_own_dimension reads its sign
    // itself.
    if (!edge || edge->constraint().related_ends) return 0;
    const dimension_data& data = *edge->constraint().data();
    const internal_geometry& other = edge->far_node().geometry();
    // Against an oriented curve the side is measured from the present geometry; against a point or
    // circle the sign kept in the dimension is used.
    if (is_oriented_curve(other.kind())) return side_of(geometry(), other, &data);
    return is_point_or_circle(other.kind()) ? static_cast<int>(data.current_sign().value) : no_orientation;
}

void offset_g_node::requeue_neighbours(node_list& unknown) {
    for (const half_edge& edge : attached_edges()) {
        d_node& constraint = edge.constraint();
        if (constraint.retired) continue;
        const bool parameter = constraint.is(d_type::curve_parameter);
        // A curve parameter is passed on only when its value is linked, and its far node is not
        // queued at all.
        if (!parameter || constraint.value_link()) constraint.pass_to_unknown(unknown);
        if (!parameter) edge.far_node_or_set().queue_for_resolution(unknown);
    }
    // The root is queued even when the offset has no edges of its own.
    offset_root_node().containing_set_or_self().queue_for_resolution(unknown);
}

mode_result offset_g_node::apply_own_dimension() {
    const half_edge* edge = placing_edge(*this);
    if (!edge) return mode_result::full;
    d_node& constraint = edge->constraint();
    if (!constraint.is_resolved() || !constraint.related_ends) return mode_result::full;
    if (const std::optional<double> gap = constraint.target_value()) {
        // The new distance is counted from the far node's, not from the present one. With the far
        // node at 5, a gap of 3 and sign 1, the offset ends at 2 if it is the constraint's first
        // node and at 8 if it is the second.
        const bool to_the_left =
            (&constraint.first() == this) == (constraint.data()->current_sign().value == 1);
        geometry().move_offset_distance(edge->far_node().geometry().offset_distance() +
                                        (to_the_left ? -*gap : *gap));
    }
    return mode_result::full;
}

mode_result offset_g_node::recompose(bool) {
    const half_edge* edge = placing_edge(*this);
    if (!edge || edge->constraint().related_ends) return mode_result::full;
    d_node& constraint = edge->constraint();
    const std::optional<double> wanted = constraint.target_value();
    // Without a target or a measured distance there is no error to correct, so the step fails and
    // the offset stays put.
    if (!wanted) return mode_result::failed;
    const internal_geometry &first = constraint.first().geometry(), &second = constraint.second().geometry();
    const distance_result now = measure_distance_by_classes({0.0, &first, &second, constraint.data()});
    if (!now.found) return mode_result::failed;

    // The distance grows as the offset's foot moves along `growth`.
    const bool is_first = &first == &geometry();
    const vec2 growth = !is_first && first.is_curve() ? -now.direction : now.direction;
    // The base is evaluated at the parameter found on the offset, which relies on both curves
    // sharing their parameter.
    const vec2 tangent =
        base_->geometry().derivative_at(is_first ? now.placed_parameter : now.given_parameter);
    // Tells whether a larger offset distance widens or narrows the gap. For a gap of 4 that should
    // be 6 and an offset at 10, sense 1 gives 12 and sense -1 gives 8.
    const double sense = dot(growth, perp(tangent)) > 0 ? 1 : -1;
    geometry().move_offset_distance(geometry().offset_distance() + sense * (*wanted - now.value));
    return edge->far_node().current_mode_word();
}

} // namespace rkn
