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

// motion_of, or nothing where that is the identity up to rounding. A record that stands for the motion as it
// is gets tested in place, so a geometry that has not moved costs no copy.
[[gnu::always_inline]] inline std::optional<transform> motion_unless_identity(const g_node& known,
                                                                              const g_node& placed) {
    const internal_geometry &from = known.geometry().copy_source(), &to = placed.geometry().copy_source();
    const transform* in_place = from.pair_mode_record(to);
    if (in_place && in_place->is_identity(precision::rounding)) return std::nullopt;
    transform motion = in_place ? *in_place : from.pair_mode_transform(to);
    motion.offset0 = motion.offset1 = 0;
    if (!in_place && motion.is_identity(precision::rounding)) return std::nullopt;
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

// far_geometry_motion. These three are inline, so that the mean of two edges reads both in one frame.
[[gnu::always_inline]] inline std::optional<transform> far_motion(const half_edge& edge, bool shared) {
    const g_node& known = edge.far_node();
    // Most known geometry has not moved, and that is the quickest answer to find.
    const std::optional<transform> moved = motion_unless_identity(known, edge.node());
    if (!moved || edge.constraint().is_angular() || is_dependent_curve(known.offset_root_node()))
        return std::nullopt;
    const transform& motion = *moved;
    if (shared && known.is_ellipse()) return transform::translation_by(motion.translation());

    const bool may_have_slid =
        edge.node().is_point() && known.is_line() && known.resolving_kind() == internal_node_kind::scale_wrap;
    if (may_have_slid &&
        std::abs(cross(motion.translation(), known.geometry().line_direction())) < res_linear())
        return std::nullopt;
    return motion;
}

[[gnu::always_inline]] inline std::optional<transform> mean_motion(const half_edge& a, const half_edge& b) {
    const std::optional<transform> first = far_motion(a, true), second = far_motion(b, true);
    if (!first && !second) return std::nullopt;
    return merge(first.value_or(transform{}), second.value_or(transform{}));
}

} // namespace

std::optional<transform> far_geometry_motion(const half_edge& edge, bool shared) {
    return far_motion(edge, shared);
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
