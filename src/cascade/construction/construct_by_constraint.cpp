// What one constraint between two nodes does for the node under construction: it places an aspect, it is
// verified, or it has to wait for others.
#include "cascade/construction/construction.h"
#include "cascade/implied/curves/attachments.h"
#include "cascade/match/geometry_sides.h"
#include "curves/pairs/distance_angle.h"
#include "curves/pairs/match.h"
#include "curves/placement/circles/choose_construction.h"
#include "curves/placement/edge_record.h"
#include "curves/placement/replace.h"
#include "resolution/proxy/internal_unknown.h"

#include <cmath>

namespace rkn {
namespace {

// Works out what one edge can do for the node at its `from` end. `classify` builds a step for the
// edge and calls either `share`, which copies an aspect the other end already has, or `measure`,
// which solves for an aspect from a contact or a distance. The solvers write into `motion_`, and
// the node moves when `work_.place` applies it and records the aspect as known. A solver that
// fails gives `conflict` before the node has moved.
class constraint_step {
public:
    constraint_step(const node_construction& work, const link& edge)
        : work_(work), run_(work.run), node_(work.node), edge_(edge) {}

    // The other end has the aspect, and the constraint hands it over.
    verdict share(known aspect) {
        // A node that has the aspect already is left alone here, since `share` only places and
        // never verifies.
        if (!work_.can_take(edge_, aspect)) return verdict::nothing;
        const internal_geometry &own = edge_.from->geometry(), &other = edge_->geometry();
        if (aspect == known::position) transform_point_like(own, other, motion_);
        if (aspect == known::radius) transform_match_radius(own, other, motion_);
        if (aspect == known::major_radius) transform_match_major_radius(own, other, motion_);
        if (aspect == known::minor_radius) transform_match_minor_radius(own, other, motion_);
        if (aspect == known::direction) {
            edge_record pair(*edge_.edge);
            // An angle is solved rather than copied, so it can fail and goes through `spend`,
            // which also marks the edge as spent. The solver is not called if the target cannot be
            // read. The copied aspects go on to `place` below without that mark.
            if (edge_.is(d_type::angle))
                return spend(pair.read_target() &&
                                 is_placed(pair_problem_angle(pair, motion_, position_of(node_))),
                             aspect);
            if (edge_.is(d_type::parallel))
                transform_match_direction(own, other, pair.signs.value, motion_);
            else
                transform_match_direction_by_code(own, other, pair.signs.value, pair.first_end, motion_);
        }
        work_.place(motion_, aspect);
        return verdict::placed;
    }

    // A distance, coincidence or tangency.
    verdict measure() {
        // A span takes its length from an unknown shared with others, so a fully known far end is
        // not enough: the length class needs a value too.
        if (!run_.fully_knows(edge_) || (is_span(edge_) && !run_.knows(length_class(edge_), known::value)))
            return verdict::nothing;
        // This has to come before the solvers, which would otherwise move a node that has nothing
        // left to determine.
        if (run_.fully_knows(node_)) return verify(edge_);
        if (edge_.is(d_type::distance)) return by_distance();
        if (node_.is_point()) return edge_.is(d_type::coincident) ? point_at_curve_end() : verdict::nothing;
        // Contact settles one number of a line, its offset. While the line can still turn, many
        // positions touch, so it waits for its direction.
        if (node_.is_line()) return run_.knows(node_, known::direction) ? line_by_contact() : verdict::defer;
        if (!node_.is_circle() && !node_.is_ellipse())
            return node_.is_parametric_or_spline() ? verdict::defer : verdict::nothing;
        if (!run_.knows(node_, known::position)) return verdict::defer;
        // Touching is a distance of 0. With the centre fixed the radius is the one number left: a
        // centre 5 away from a known point gives radius 5.
        if (node_.is_circle()) return spend(is_placed(fit_radius(pair_at(0), motion_)), known::radius);
        return edge_.is(d_type::coincident) ? ellipse_through_point() : ellipse_by_tangency();
    }

private:
    // The record's own value is replaced, by 0 for contact or by the measured length for a
    // distance.
    pair_problem pair_at(double value) const {
        pair_problem pair = edge_record(*edge_.edge);
        pair.value = value;
        return pair;
    }

    // Applies and records the motion only after a successful solve, so a conflict leaves the node,
    // its known aspects and the edge's mark as they were.
    verdict spend(bool solved, known aspect) {
        if (!solved) return verdict::conflict;
        work_.place(motion_, aspect);
        run_.use(edge_).spent = true;
        return verdict::placed;
    }

    // Two cases can be solved from one distance: a line against a line once its direction is
    // known, and a circle against a circle once its centre is known. The rest wait for other
    // constraints.
    verdict by_distance() {
        const double value =
            is_span(edge_) ? edge_.constraint->shared_unknown()->value : edge_.constraint->current_value();
        if (node_.is_line() && edge_->is_line() && run_.knows(node_, known::direction))
            return spend(is_placed(move_line_to_line(pair_at(value), motion_)), known::offset);
        if (!is_span(edge_) && node_.is_circle() && edge_->is_circle() && run_.knows(node_, known::position))
            return spend(is_placed(fit_radius(pair_at(value), motion_)), known::radius);
        return verdict::defer;
    }

    verdict point_at_curve_end() {
        const std::optional<double> place =
            edge_->is_parametric_or_spline() ? fixed_parameter(edge_.reversed()) : std::nullopt;
        if (!place) return verdict::defer;
        // The point is placed only where its fixed parameter is one of the two ends of a bounded
        // curve. A parameter strictly inside the range, or a curve without bounds, defers.
        const curve_range range = edge_->geometry().parameter_range();
        if (!range.bounded ||
            (!same_place(edge_, place, range.lower) && !same_place(edge_, place, range.upper)))
            return verdict::defer;
        // The motion is the gap between the two places: a curve end at (4, 1) and a point at (3,
        // 1) give a translation by (1, 0).
        motion_.translate(edge_->geometry().point_at(*place) - position_of(node_));
        return spend(true, known::position);
    }

    // Both branches only shift the line, because its direction is already known and must survive.
    // That is why the offset alone is recorded.
    verdict line_by_contact() {
        const readiness result =
            edge_.is(d_type::tangent)
                ? replace_geometry_one(*edge_.edge, {.translate_only = true}, motion_)
                : move_line_to_point({0, &edge_.from->geometry(), &edge_->geometry()}, motion_);
        return spend(is_placed(result), known::offset);
    }

    // ---- Ellipses are sized only by what meets them on an axis

    // The radius along the axis on which the point lies, or `nothing`.
    known axis_through(node_ref point) const {
        // `ellipse_by_tangency` passes in a centre that may be null.
        if (!point) return known::nothing;
        // Constraints are asked before coordinates. A line through the point that is aligned with
        // the ellipse and also meets something concentric with it is one of its axes, even if the
        // ellipse's direction is not yet known.
        for (link line : lines_through(point))
            if (aligned(line, node_) && !incidences(line).concentric_with(node_).outside(point).empty())
                return parallel(line, node_) ? known::major_radius : known::minor_radius;
        if (!run_.knows(node_, known::direction)) return known::nothing;
        // Without such a line the coordinates decide. For a centre at the origin and direction (1,
        // 0), a point at (5, 0) has cross product 0 and lies on the major axis, while (0, 3) has
        // dot product 0 and lies on the minor one.
        const vec2 from_centre = position_of(point) - position_of(node_);
        if (std::abs(cross(from_centre, direction_of(node_))) < res_linear()) return known::major_radius;
        return std::abs(dot(from_centre, direction_of(node_))) < res_linear() ? known::minor_radius
                                                                              : known::nothing;
    }

    verdict size_ellipse(known axis, double radius) {
        const bool major = axis == known::major_radius;
        // The transform carries a change, not a radius: a wanted radius of 5 on an ellipse that
        // now has 3 gives 2.
        const double change = radius - (major ? node_.geometry().ellipse_major_radius()
                                              : node_.geometry().ellipse_minor_radius());
        if (run_.knows(node_, axis)) return verified_if(std::abs(change) < res_linear(), verdict::redundant);
        (major ? motion_.offset0 : motion_.offset1) = change;
        return spend(true, axis);
    }

    verdict ellipse_through_point() {
        const vec2 from_centre = position_of(edge_) - position_of(node_);
        if (const known axis = axis_through(edge_); axis != known::nothing)
            return size_ellipse(axis, length(from_centre));
        // A point on neither axis cannot size the ellipse by itself. It is redundant if a known
        // off-axis point lies the opposite way from the centre: (3, 2) and (-3, -2) give cross
        // product 0 and a negative dot product.
        for (link other : points_on(node_).outside(edge_)) {
            const vec2 way = unit(position_of(other) - position_of(node_));
            if (run_.use_of(other).off_axis_point && run_.fully_knows(other) &&
                std::abs(cross(unit(from_centre), way)) < res_angular() && dot(from_centre, way) < 0)
                return verdict::redundant;
        }
        // The mark lets a later point on the other side of the centre find this one in the loop
        // above.
        run_.use(edge_).off_axis_point = true;
        return verdict::defer;
    }

    verdict ellipse_by_tangency() {
        // A tangent parallel to the major axis touches at the end of the minor one, hence the
        // crossed choice of radii. The radius is the distance from the centre to the line.
        if (edge_->is_line() && aligned(edge_, node_))
            return size_ellipse(
                parallel(edge_, node_) ? known::minor_radius : known::major_radius,
                std::abs(cross(position_of(node_) - position_of(edge_), direction_of(edge_))));
        // A round neighbour never sizes the ellipse. Its contact is verified once its centre lies
        // on an axis whose radius is known, and otherwise waits.
        const bool is_round = edge_->is_circle() || (edge_->is_ellipse() && aligned(edge_, node_));
        const known axis = is_round ? axis_through(centre_of(edge_)) : known::nothing;
        return axis != known::nothing && run_.knows(node_, axis) ? verify(edge_) : verdict::defer;
    }

    const node_construction& work_;
    construction_run& run_;
    g_node& node_;
    const link& edge_;
    transform motion_;
};

} // namespace

bool node_construction::can_take(const link& edge, known aspect) const {
    return !run.knows(node, aspect) && run.knows(edge, aspect);
}

// A cheap test with the same division into cases as `classify`. Symmetry and pattern edges pass
// unconditionally, as their own functions check what is known, and a span's length is left to
// `measure`.
bool node_construction::may_act(const link& edge) const {
    const d_type type = edge.constraint->type();
    if (const known aspect = handed_over(type); aspect != known::nothing) return can_take(edge, aspect);
    if (is_measure(type)) return !edge.constraint->bundle && run.fully_knows(edge);
    return type == d_type::symmetry_member || type == d_type::symmetry_axis || type == d_type::pattern_member;
}

verdict node_construction::classify(const link& edge) {
    constraint_step step(*this, edge);
    const d_type type = edge.constraint->type();
    if (const known aspect = handed_over(type); aspect != known::nothing) return step.share(aspect);
    if (is_measure(type)) return edge.constraint->bundle ? verdict::nothing : step.measure();
    switch (type) {
    case d_type::symmetry_member: return construct_symmetric_member(*this, edge);
    case d_type::symmetry_axis: return construct_symmetry_axis(*this, edge);
    case d_type::pattern_member: return construct_pattern_member_edge(*this, edge);
    default: return verdict::nothing;
    }
}

} // namespace rkn
