/*
 * Alters Newton steps, and the circles themselves, so that radii do not shrink through zero during
 * a solve. A step is first reflected where it would carry an invertible circle below the floor,
 * then shortened as a whole for the tightest radius or curve parameter, and after it is applied
 * the radii left near the floor are inverted or held. The members carry the state between these
 * calls: `reflected` tells the undo which entries to turn back, and `inverted` records the present
 * side of the circle.
 */
#include "numeric/solve/radius_guard.h"

#include "geometry/internal_geometry.h"
#include "graph/g_node.h"
#include "numeric/assembly/freedom_layout.h"
#include "numeric/circle_inversion.h"
#include "numeric/solve/system.h"

namespace rkn {
namespace {

double radius_floor() { return 2 * res_linear(); }

double radius_of(const member_record& member, int freedom) {
    const internal_geometry& shape = member.node->geometry();
    // Any freedom other than the circle and major radius reads as the minor radius, so callers
    // check is_radius_unknown first.
    if (freedom == circle_radius_freedom) return shape.circle_radius();
    return freedom == major_radius_freedom ? shape.ellipse_major_radius() : shape.ellipse_minor_radius();
}

bool has_circle_radius_unknown(const member_record& member) {
    return is_radius_unknown(member, circle_radius_freedom);
}

} // namespace

// A record merged into another is guarded as well: it takes the step of the same column, and goes on taking
// it after the other record's radius is held.
bool is_radius_unknown(const member_record& member, int freedom) {
    if (!member.has_unknown(freedom)) return false;
    if (member.node->is(geometry_kind::circle)) return freedom == circle_radius_freedom;
    return member.node->is_ellipse() && (freedom == major_radius_freedom || freedom == minor_radius_freedom);
}

bool keeps_radii_above_floor(const g_node& node, const transform& motion) {
    const internal_geometry& shape = node.geometry();
    // A radius already below the floor passes as long as the motion does not shrink it further.
    const auto kept = [](double radius, double moved) { return moved >= radius_floor() || moved >= radius; };
    if (node.is_circle()) return kept(shape.circle_radius(), motion.apply_radius(shape.circle_radius()));
    if (!node.is_ellipse()) return true;
    const double major = shape.ellipse_major_radius(), minor = shape.ellipse_minor_radius();
    return kept(major, motion.apply_radius(major)) && kept(minor, motion.apply_minor_radius(minor));
}

double radius_step_fraction(double radius, double change, bool may_vanish) {
    const double floor = radius_floor(), approach = 10 * res_linear();
    // A radius that may vanish takes the step that ends within the tolerance of zero, but stops at zero
    // rather than pass below it: the tolerance of a partition far from the origin is longer than the
    // resolution.
    if (may_vanish && std::abs(radius + change) < length_tolerance())
        return radius + change >= -res_linear() ? 1.0 : -radius / change;
    // The change must be negative from here on, as limit_step_for_radii ensures. In units of the
    // linear resolution the floor is 2 and the approach 10: radius 50 with change -60 gets 0.8 *
    // 40 / 60 = 0.53 and stops at 18, while radius 5 with change -10 gets 0.3 and lands on 2. A
    // radius below the floor gets a negative fraction, which the caller refuses.
    if (radius + change >= 1.01 * floor) return 1.0;
    if (radius >= 1.01 * approach) return 0.8 * (approach - radius) / change;
    return (floor - radius) / change;
}

bool limit_step_for_radii(subproblem& sub, std::span<double> step, bool allow_zero_radius) {
    double fraction = constraint_equation::unlimited;
    for (const member_record& member : sub.members) {
        for (int i = 0; i < member.freedom_count; ++i) {
            if (!is_radius_unknown(member, i) || step[member.column(i)] >= 0) continue;
            const double radius = radius_of(member, i), change = step[member.column(i)];
            const bool may_vanish = allow_zero_radius && member.node->is_circle() &&
                                    radius + change < radius_floor() &&
                                    member.node->geometry().circle_allow_zero_radius();
            fraction = std::min(fraction, radius_step_fraction(radius, change, may_vanish));
        }
    }
    for (const auto& equation : sub.equations) fraction = std::min(fraction, equation->step_fraction(step));
    // One fraction scales the whole step, which keeps its direction. On refusal the step is left
    // unscaled.
    if (fraction < res_epsilon) return false;
    if (fraction < 1) scale_step(step, fraction);
    return true;
}

bool floor_small_radii(subproblem& sub, std::span<const double> step, bool step_taken) {
    bool changed = false;
    for (member_record& member : sub.members) {
        for (int i = 0; i < member.freedom_count; ++i) {
            // The margin of 1.1 catches radii that a shortened step has put right on the floor. A
            // circle already inverted is held, not flipped back.
            if (!is_radius_unknown(member, i) || radius_of(member, i) >= 1.1 * radius_floor()) continue;
            if (member.node->is_circle() && !member.inverted && circle_flip_inversion(*member.node))
                member.inverted = changed = true;
            else
                member.freedoms[i].state = freedom_state::held;
        }
    }
    // The equations are asked before `changed` is read, so their parameters are settled even when
    // a circle was inverted.
    return ask_every_equation(sub.equations, &constraint_equation::settle_parameters, step, step_taken) ||
           changed;
}

void reflect_radius_steps(subproblem& sub, std::span<double> step) {
    for (member_record& member : sub.members) {
        if (!has_circle_radius_unknown(member)) continue;
        const double radius = radius_of(member, circle_radius_freedom);
        double& change = step[member.column(circle_radius_freedom)];
        // The flip is tried only when the step ends below the floor, and the flag is rewritten on
        // each call, so no old reflection lingers.
        member.reflected = radius + change < radius_floor() && circle_flip_inversion(*member.node);
        if (!member.reflected) continue;
        member.inverted = !member.inverted;
        // The end of the step changes sign: radius 3 with change -10 would end at -7, and the new
        // change 4 ends at 7.
        change = -change - 2 * radius;
    }
}

void undo_radius_reflections(subproblem& sub, std::span<double> step) {
    for (const member_record& member : sub.members) {
        if (!has_circle_radius_unknown(member) || !member.reflected) continue;
        double& change = step[member.column(circle_radius_freedom)];
        // While back-tracking, the step has been applied by now. In the example above the radius
        // reads 7, and 2 * 7 - 4 = 10 is the whole step seen from the inverted side, so taking
        // back half of it leads to 2.
        change = 2 * radius_of(member, circle_radius_freedom) - change;
    }
}

} // namespace rkn
