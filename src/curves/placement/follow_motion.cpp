#include "curves/placement/follow_motion.h"

#include "geometry/internal_geometry.h"
#include "graph/class_ids.h"
#include "graph/constraints/d_predicates.h"
#include "graph/dimensions/dimension_data.h"
#include "partition/chirality.h"
#include "resolution/proxy/internal_unknown.h"

#include <cmath>

namespace rkn {
namespace {

transform motion_of(const g_node& known, const g_node& placed) {
    transform motion = known.geometry().copy_source().pair_mode_transform(placed.geometry().copy_source());
    motion.offset0 = motion.offset1 = 0;
    return motion;
}

// The edge to a point that lies on the curve at the same parameter as this constraint.
const half_edge* edge_to_contact_point(const half_edge& edge) {
    for (const half_edge& other : edge.node().all_edges()) {
        const d_node& link = other.constraint();
        if (!is_shared_parameter(link) || !same_cluster(link.first(), edge.far_node())) continue;
        for (const half_edge& owner : link.shared_unknown()->owners.all()) {
            const half_edge& sharer = owner.constraint().first_edge();
            if (sharer.far_node().is_point() && sharer.both_attached()) return &sharer;
        }
    }
    return nullptr;
}

// How far the motion has taken the known geometry's point to where it stands now.
std::optional<vec2> shift_under(const transform& motion, const g_node& known) {
    const std::optional<transform> back = inverse(motion);
    if (!back) return std::nullopt;
    const vec2 now = known.geometry().copy_source().generic_point();
    return now - back->apply_point(now);
}

} // namespace

bool copy_moved_ahead_into(const g_node& known, const internal_geometry& to, transform& motion) {
    if (known.binding_split() || &known.geometry() == &known.geometry().copy_source()) return false;
    return recorded_motion_into(known.geometry(), to, motion);
}

std::optional<transform> far_geometry_motion(const half_edge& edge, bool shared) {
    transform motion;
    if (!far_motion_into(edge, shared, motion)) return std::nullopt;
    return motion;
}

std::optional<transform> mean_far_motion(const half_edge& a, const half_edge& b) {
    transform first, second;
    if (!far_motions_into(a, b, first, second)) return std::nullopt;
    return merge(first, second);
}

std::optional<transform> motion_to_follow(const half_edge& edge) {
    if (!edge.node().is_point() && edge.constraint().p_node_edge_at_end && is_curve(edge.far_node().kind()))
        if (const half_edge* contact = edge_to_contact_point(edge))
            return mean_far_motion(edge, *contact).value_or(transform{});
    return far_geometry_motion(edge, false);
}

transform midpoint_end_motion(const half_edge& edge) {
    const d_node& constraint = edge.constraint();
    const g_node &middle_node = *constraint.structure_axis(),
                 &partner = *constraint.structure_partner(edge.node());
    const transform middle = motion_of(middle_node, edge.node()), other = motion_of(partner, edge.node());
    transform motion = compose(middle, middle);
    if (const auto back = inverse(other)) motion.then(*back);
    if (motion.scale_is_one() || !edge.node().is_point()) return motion;
    // The record of a member of a scaled set carries the set's scale, which composing the middle's record
    // with itself squares: the end would be thrown out as far as the scale is large, and the place found
    // from there would keep nothing of its digits. A point end follows the shifts themselves instead.
    const std::optional<vec2> middle_shift = shift_under(middle, middle_node);
    const std::optional<vec2> partner_shift = shift_under(other, partner);
    if (!middle_shift || !partner_shift) return motion;
    return transform::translation_by(2 * *middle_shift - *partner_shift);
}

transform midpoint_centre_motion(const half_edge& edge) {
    const d_node& constraint = edge.constraint();
    const transform a = motion_of(*constraint.structure_member_1(), edge.node());
    const transform b = motion_of(*constraint.structure_member_2(), edge.node());
    const transform mean = merge(a, b);
    const bool one_stayed = a.is_identity(precision::rounding) || b.is_identity(precision::rounding);
    if (one_stayed && mean.is_translation(precision::rounding))
        return transform::translation_by(mean.translation() / 2);
    return mean;
}

void rederive_sign_after_replace(d_node& constraint) {
    constraint.data()->exchange_code = false;
    update_dimension_chirality(constraint);
}

} // namespace rkn
