// A member is placed as the image of its partner, and an axis between its members. Each of the two parts of a
// symmetry places once; where the node has that aspect already, the part is verified instead.
#include "cascade/construction/construction.h"
#include "cascade/implied/curves/attachments.h"
#include "cascade/match/geometry_sides.h"
#include "cascade/symmetry/symmetry_view.h"
#include "curves/pairs/axis.h"
#include "curves/pairs/mirror.h"
#include "curves/placement/edge_record.h"
#include "geometry/relations/symmetry_tests.h"

#include <optional>

namespace rkn {
namespace {

// Settles one edge of a symmetry, for the axis or for a member, whichever is at its `from` end.
// Both entry points first turn away edges that cannot act, then verify a symmetry that is fully
// known, and otherwise go through the direction part and the position part. Each part moves the
// node if it lacks that aspect, tests it if not, and marks itself used in `run_` when it places.
// The direction has to come before the position, which is computed from the geometry as already
// turned.
class symmetry_step {
public:
    symmetry_step(const node_construction& work, const link& edge)
        : work_(work), run_(work.run), edge_(edge), pair_(edge), node_(*edge.from) {}

    verdict construct_axis() const {
        g_node &a = pair_.first, &b = pair_.second;
        if (refused() || run_.knows_nothing_of(a) || run_.knows_nothing_of(b)) return verdict::nothing;
        if (all_fully_known()) return verify(edge_);
        // Lines and ellipses that are only partly known are taken one part at a time, so a shared
        // direction can turn the axis before anything is known of where the members lie.
        if (is_a(a, kinds::line | kinds::ellipse) &&
            !(both_pending() && run_.fully_knows(a) && run_.fully_knows(b))) {
            if (run_.direction_pending(edge_) && both_know(a, b, known::direction)) return direction_part();
            const bool located = both_know(a, b, known::offset) || both_know(a, b, known::position);
            return run_.position_pending(edge_) && located ? position_part() : verdict::nothing;
        }
        if (!is_a(a, kinds::point | kinds::line | kinds::ellipse) &&
            !(a.is_circle() && both_know(a, b, known::offset)))
            return verdict::nothing;
        // One part has been used already, so only the other is left to place or verify.
        if (!both_pending()) return run_.direction_pending(edge_) ? direction_part() : position_part();
        // Both parts are open. A conflict in direction ends it here, before the axis is shifted to
        // suit a wrong angle.
        const verdict direction = direction_part();
        const verdict outcome =
            direction == verdict::conflict ? direction : stronger(direction, position_part());
        // Placing the axis says nothing about the sizes of two ellipses, so the finished axis is
        // tested once more with the whole shapes.
        if (outcome != verdict::placed || !a.is_ellipse()) return outcome;
        return verified_if(is_mirror_image(a.geometry(), b.geometry(), node_.geometry()),
                           verdict::direction_verified);
    }

    verdict construct_member() const {
        g_node &partner = *image_across(edge_), &axis = pair_.axis;
        if (refused()) return verdict::nothing;
        // A partner of which nothing is known can still help a point, if the partner is held on a
        // curve whose image is fixed.
        if (run_.knows_nothing_of(partner))
            return node_.is_point() ? point_on_mirrored_curve(partner) : verdict::nothing;
        // Ellipses are not verified as a whole here, but go on to the separate tests of direction
        // and position.
        if (all_fully_known() && !node_.is_ellipse()) return verify(edge_);
        if (is_a(node_, kinds::point | kinds::circle)) {
            if (!run_.knows(partner, known::position) || !run_.fully_knows(axis)) return verdict::nothing;
            transform motion;
            mirror_placement(node_.geometry(), partner.geometry(), axis.geometry(), 0, motion);
            work_.place(motion, known::position);
            // One mirrored position answers both conditions of the symmetry, that the two places
            // lie straight across the axis and equally far from it, so both parts are used.
            run_.use_both_parts(edge_);
            return verdict::placed;
        }
        if (!is_a(node_, kinds::line | kinds::ellipse)) return verdict::nothing;
        // The two conditions are kept apart because either can be met first: a known direction of
        // partner and axis is enough to turn the node, while its place also needs the partner's
        // place and the axis's offset.
        const bool directed = both_know(partner, axis, known::direction);
        const bool located = run_.knows(partner, place_aspect()) && run_.knows(axis, known::offset);
        if (both_pending()) {
            const verdict direction = directed ? direction_part() : verdict::nothing;
            return located && direction != verdict::conflict ? stronger(direction, position_part())
                                                             : direction;
        }
        if (run_.direction_pending(edge_)) return directed ? direction_part() : verdict::nothing;
        if (!located) return verdict::nothing;
        return node_.is_line() && !run_.knows(node_, known::direction | known::offset) ? verdict::defer
                                                                                       : position_part();
    }

private:
    // `construct_axis` and `construct_member` both ask this before anything is moved. An edge with
    // both parts used has nothing more to give.
    bool refused() const { return structure_has_dependent_curve(edge_) || run_.is_used_up(edge_); }
    bool both_pending() const { return run_.direction_pending(edge_) && run_.position_pending(edge_); }
    bool both_know(g_node& a, g_node& b, known aspect) const {
        return run_.knows(a, aspect) && run_.knows(b, aspect);
    }
    bool all_fully_known() const {
        return run_.fully_knows(pair_.first) && run_.fully_knows(pair_.second) &&
               run_.fully_knows(pair_.axis);
    }
    // The place of a line is its offset and that of the other kinds their position. An axis node
    // goes by the same rule.
    known place_aspect() const { return node_.is_line() ? known::offset : known::position; }

    // A conflict in position overrides the direction's verdict. Both callers have already dealt
    // with a conflict in direction.
    static verdict stronger(verdict direction, verdict position) {
        return position != verdict::conflict && direction == verdict::direction_verified ? direction
                                                                                         : position;
    }

    verdict direction_part() const {
        const internal_geometry &a = pair_.first.geometry(), &b = pair_.second.geometry(),
                                &axis = pair_.axis.geometry();
        if (run_.knows(node_, known::direction))
            return verified_if(symmetric_directions(a, b, axis, res_angular()), verdict::direction_verified);
        const unsigned alignment = pair_problem{.dimension = &edge_.constraint->governing_data()}.side();
        transform motion;
        // For a member, the image of a direction at 10 degrees across an axis at 30 is one at 50.
        // For an axis the same relation is solved the other way round, from both members.
        if (edge_.is(d_type::symmetry_axis))
            axis_rotation_by_kind(axis, a, b, alignment, motion);
        else
            mirror_direction_rotation(node_.geometry(), image_across(edge_)->geometry(), axis, alignment,
                                      motion);
        work_.place(motion, known::direction);
        run_.use(edge_).direction_used = true;
        return verdict::placed;
    }

    verdict position_part() const {
        const internal_geometry &a = pair_.first.geometry(), &b = pair_.second.geometry(),
                                &axis = pair_.axis.geometry();
        // The aspect may have come from another constraint, so a node that has it is tested
        // against the symmetry and not moved.
        if (run_.knows(node_, place_aspect()))
            return verified_if(symmetric_positions(a, b, axis, res_linear()), verdict::position_verified);
        transform motion;
        // An axis between parallel members at offsets 2 and 8 belongs at 5. A member is shifted to
        // the mirrored place of its partner instead.
        if (edge_.is(d_type::symmetry_axis))
            axis_translation_by_kind(axis, a, b, motion);
        else
            mirror_translation(node_.geometry(), image_across(edge_)->geometry(), axis, motion);
        work_.place(motion, place_aspect());
        run_.use(edge_).position_used = true;
        return verdict::placed;
    }

    // Where the image of the place at `place` on `curve` lies on `image`. The image of a spline or a
    // parametric curve runs with it, place for place. Other curves keep no such order (a mirror takes an
    // ellipse's places round the other way), so there the point is the mirror image of the place itself,
    // which needs the curve and the axis known.
    std::optional<vec2> mirrored_place(const link& curve, double place, const g_node& image) const {
        if (curve->is_parametric_or_spline()) return image.geometry().point_at(place);
        // The curve and the axis may still move, and a point computed from them too early would
        // then be left in the wrong place.
        if (!run_.fully_knows(curve) || !run_.fully_knows(pair_.axis)) return std::nullopt;
        return point_mirror_in_line(curve->geometry().point_at(place), pair_.axis.geometry());
    }

    // The partner is held at a parameter of a curve whose image is fixed, so the point is there on that
    // image.
    verdict point_on_mirrored_curve(g_node& partner) const {
        for (link curve : incidences(partner, kinds::curve)) {
            const std::optional<double> place = attached_parameter(curve.reversed());
            // An empty list stands in where the partner has no parameter on the curve, so `*place`
            // below is read only when there is one.
            for (link mirror : place ? mirror_links(curve) : link_list()) {
                const g_node* image = anchor_of(image_across(mirror));
                // The curve's image must be anchored and mirrored in this same axis; an image
                // across another axis says nothing about this point.
                if (!image || !identical(axis_of(mirror), pair_.axis)) continue;
                const std::optional<vec2> there = mirrored_place(curve, *place, *image);
                if (!there) continue;
                work_.place(transform::translation_by(*there - position_of(node_)), known::position);
                // Three constraints together gave the place: this symmetry, that of the curves,
                // and the partner's hold on its curve. All are marked so that none serves a second
                // time.
                run_.use_both_parts(edge_);
                run_.use_both_parts(mirror);
                run_.use(curve).spent = true;
                return verdict::placed;
            }
        }
        return verdict::nothing;
    }

    const node_construction& work_;
    construction_run& run_;
    const link& edge_;
    // Built from the edge, and names both members and the axis whichever of them is `node_`.
    symmetry pair_;
    g_node& node_;
};

} // namespace

// Here the edge starts at a member; in the function below it starts at the axis. The step object
// lives for this one call, which the references it holds rely on.
verdict construct_symmetric_member(const node_construction& work, const link& edge) {
    return symmetry_step(work, edge).construct_member();
}
verdict construct_symmetry_axis(const node_construction& work, const link& edge) {
    return symmetry_step(work, edge).construct_axis();
}

} // namespace rkn
