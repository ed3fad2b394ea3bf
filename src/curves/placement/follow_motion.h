// Before a constraint is solved again the placed geometry may follow the motion that its known geometry has
// had in the current position mode, so that what moves rigidly together stays together.
#pragma once

#include "curves/measure/dependence.h"
#include "curves/placement/edge_record.h"
#include "foundation/transform.h"

#include <cmath>
#include <optional>

namespace rkn {

// The motion to follow along one edge; nothing when there is none. With `shared`, as one of two, the turn of
// an ellipse is left out.
std::optional<transform> far_geometry_motion(const half_edge& edge, bool shared);

// The motion that `from`'s record holds in the current mode, placed against `to`, written to `motion`; false
// where it is none. Most known geometry has not moved, and that is the quickest answer to find. A record that
// stands for the motion as it is gets tested in place, so a geometry that has not moved costs no copy.
[[gnu::always_inline]] inline bool recorded_motion_into(const internal_geometry& from,
                                                        const internal_geometry& to, transform& motion) {
    const transform* in_place = from.pair_mode_record(to);
    if (in_place && in_place->is_identity(precision::rounding)) return false;
    motion = in_place ? *in_place : from.pair_mode_transform(to);
    return in_place || !motion.is_identity(precision::rounding);
}

// A member proxy that no split binds to the node it stands for is where that node will be placed, by their
// identity. Where the pass moves the proxy first (a rigid cluster may, before the node comes up), the proxy
// is ahead of the node, and its own record is the motion to follow where the node's says that nothing has
// moved yet. Asked only of a member proxy; written to `motion`, and false where a split binds it or it has
// not moved either.
bool copy_moved_ahead_into(const g_node& known, const internal_geometry& to, transform& motion);

// far_geometry_motion, written to `motion`; false where there is none, and `motion` is then of no use.
// This, the pair of them and the motion of the known geometry are inline, so that a placement from two
// constraints reads both far ends in its own frame, with no call and no copies.
[[gnu::always_inline]] inline bool far_motion_into(const half_edge& edge, bool shared, transform& motion) {
    const g_node& known = edge.constraint().far_end(edge);
    const internal_geometry &from = known.geometry().copy_source(),
                            &to = edge.node().geometry().copy_source();
    if (!recorded_motion_into(from, to, motion) &&
        !(known.is_a(node_class::member_proxy) && copy_moved_ahead_into(known, to, motion)))
        return false;
    if (edge.constraint().is_angular() || is_dependent_curve(known.offset_root_node())) return false;
    // A record may keep the scale of a set that its geometry belongs to, and a scale would size a circle or
    // an ellipse as much as an offset: the placed one follows with its centre alone, as a point there would.
    // A point takes the scale into its translation at its place, which moves it no differently: composed as
    // it is, the scale would stay in the point's record, and a point placed again and again in one pass
    // follows the known geometry's record each time, so that the scale it keeps grows by as much at every
    // placement and its place keeps ever fewer digits.
    if (const internal_geometry& placed = edge.node().geometry();
        !motion.scale_is_one() && (placed.is_point() || placed.is_circle() || placed.is_ellipse()))
        placed.absorb_scale(motion, coords::current);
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

// The motions along two edges as the mean of them takes them, each the identity where the edge has none;
// false when neither has one.
[[gnu::always_inline]] inline bool far_motions_into(const half_edge& a, const half_edge& b, transform& first,
                                                    transform& second) {
    const bool first_moved = far_motion_into(a, true, first), second_moved = far_motion_into(b, true, second);
    if (!first_moved) first = {};
    if (!second_moved) second = {};
    return first_moved || second_moved;
}

// The mean of the motions along two edges; nothing when neither has one.
std::optional<transform> mean_far_motion(const half_edge& a, const half_edge& b);

// The mean motion of the known geometry of both records; nothing when it is negligible or the records
// follow none, as structure edges do not. Every geometry placed from two constraints asks it.
[[gnu::always_inline]] inline std::optional<transform> known_geometry_motion(const edge_record& a,
                                                                             const edge_record& b) {
    if (a.is_structure_edge() || b.is_structure_edge()) return std::nullopt;
    transform first, second;
    if (!far_motions_into(a.edge, b.edge, first, second)) return std::nullopt;
    const transform mean = merge(first, second);
    if (mean.is_identity(precision::rounding)) return std::nullopt;
    return mean;
}

// For a geometry that a single constraint holds.
std::optional<transform> motion_to_follow(const half_edge& edge);

// For an end of a midpoint, and for its middle.
transform midpoint_end_motion(const half_edge& edge);
transform midpoint_centre_motion(const half_edge& edge);

// Derives the constraint's side again if placing it on images has asked for that. Inline as far as the
// question, which every placement asks of each of its constraints and seldom has to act on.
void rederive_sign_after_replace(d_node& constraint);
inline void refresh_sign_after_replace(d_node& constraint) {
    const dimension_data* data = constraint.data();
    if (data && data->exchange_code) rederive_sign_after_replace(constraint);
}

} // namespace rkn
