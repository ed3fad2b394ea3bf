#include "curves/placement/follow_motion.h"

#include "curves/measure/dependence.h"
#include "curves/placement/edge_record.h"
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

// far_geometry_motion, written to `motion`; false where there is none, and `motion` is then of no use.
// This and the mean are inline, so that the mean of two edges reads both in one frame, with no copies.
[[gnu::always_inline]] inline bool far_motion(const half_edge& edge, bool shared, transform& motion) {
    const g_node& known = edge.constraint().far_end(edge);
    const internal_geometry &from = known.geometry().copy_source(),
                            &to = edge.node().geometry().copy_source();
    // Most known geometry has not moved, and that is the quickest answer to find. A record that stands for
    // the motion as it is gets tested in place, so a geometry that has not moved costs no copy.
    const transform* in_place = from.pair_mode_record(to);
    if (in_place && in_place->is_identity(precision::rounding)) return false;
    motion = in_place ? *in_place : from.pair_mode_transform(to);
    if (!in_place && motion.is_identity(precision::rounding)) return false;
    if (edge.constraint().is_angular() || is_dependent_curve(known.offset_root_node())) return false;
    motion.offset0 = motion.offset1 = 0;
    if (shared && known.is_ellipse()) {
        motion = transform::translation_by(motion.translation());
        return true;
    }

    const bool may_have_slid =
        edge.node().is_point() && known.is_line() && known.resolving_kind() == internal_node_kind::scale_wrap;
    return !(may_have_slid &&
             std::abs(cross(motion.translation(), known.geometry().line_direction())) < res_linear());
}

[[gnu::always_inline]] inline std::optional<transform> mean_motion(const half_edge& a, const half_edge& b) {
    transform first, second;
    const bool first_moved = far_motion(a, true, first), second_moved = far_motion(b, true, second);
    if (!first_moved && !second_moved) return std::nullopt;
    if (!first_moved) first = {};
    if (!second_moved) second = {};
    return merge(first, second);
}

} // namespace

std::optional<transform> far_geometry_motion(const half_edge& edge, bool shared) {
    transform motion;
    if (!far_motion(edge, shared, motion)) return std::nullopt;
    return motion;
}

std::optional<transform> mean_far_motion(const half_edge& a, const half_edge& b) { return mean_motion(a, b); }

std::optional<transform> known_geometry_motion(const edge_record& a, const edge_record& b) {
    if (a.is_structure_edge() || b.is_structure_edge()) return std::nullopt;
    const std::optional<transform> mean = mean_motion(a.edge, b.edge);
    if (!mean || mean->is_identity(precision::rounding)) return std::nullopt;
    return mean;
}

std::optional<transform> motion_to_follow(const half_edge& edge) {
    if (!edge.node().is_point() && edge.constraint().p_node_edge_at_end && is_curve(edge.far_node().kind()))
        if (const half_edge* contact = edge_to_contact_point(edge))
            return mean_far_motion(edge, *contact).value_or(transform{});
    return far_geometry_motion(edge, false);
}

transform midpoint_end_motion(const half_edge& edge) {
    const d_node& constraint = edge.constraint();
    const transform middle = motion_of(*constraint.structure_axis(), edge.node());
    transform motion = compose(middle, middle);
    if (const auto back = inverse(motion_of(*constraint.structure_partner(edge.node()), edge.node())))
        motion.then(*back);
    return motion;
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

void refresh_sign_after_replace(d_node& constraint) {
    dimension_data* data = constraint.data();
    if (!data || !data->exchange_code) return;
    data->exchange_code = false;
    update_dimension_chirality(constraint);
}

} // namespace rkn
