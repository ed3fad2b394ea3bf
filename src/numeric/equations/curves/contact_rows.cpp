/*
 * Builds the residuals that say where a curve is met: at the foot of a perpendicular, or where it
 * runs along the other geometry. The direction row picks the full angle when a sense is kept, and
 * otherwise a form that accepts both senses.
 */
#include "numeric/equations/curves/contact_rows.h"

#include "graph/dimensions/dimension_data.h"

namespace rkn {
namespace {

// The cut lies a little off the half turn, where a tangency of the wrong sense would sit exactly on it.
jet angle_from(const jet_vec& reference, const jet_vec& tangent, bool aligned) {
    constexpr double cut_offset = 0.01;
    const jet difference = angle_of(tangent) - angle_of(reference) - (aligned ? 0.0 : pi);
    // A difference of pi and one of -pi both come out as pi, so a small change about the wrong
    // sense does not make the residual jump.
    return angle_scale() * (reduce_angle(difference - cut_offset) + cut_offset);
}

jet directed_tangent_row(moving_shape& curve, moving_shape& other, bool aligned) {
    if (other.is_line()) return angle_from(other.direction(), curve.velocity(), aligned);
    if (other.is_circle())
        return angle_from(perp(other.point() - curve.curve_point()), curve.velocity(), aligned);
    return other.is_curve() ? angle_from(curve.velocity(), other.velocity(), aligned) : jet();
}

} // namespace

jet foot_condition(moving_shape& curve, moving_shape& other) {
    curve.limit_parameter_step();
    other.limit_parameter_step();
    return dot((other.is_curve() ? other.curve_point() : other.point()) - curve.curve_point(),
               curve.tangent());
}

jet tangent_direction_row(moving_shape& curve, moving_shape& other, const dimension_data& sides) {
    if (sides.tangent_kept) return directed_tangent_row(curve, other, sides.aligned);
    // A curve touches a circle where the centre lies on its normal, so the foot condition serves
    // as the direction row.
    if (other.is_circle()) return foot_condition(curve, other);
    if (other.is_line()) return angle_scale() * cross(curve.tangent(), other.direction());
    if (!other.is_curve()) return {};
    curve.limit_parameter_step();
    other.limit_parameter_step();
    return angle_scale() * cross(curve.tangent(), other.tangent());
}

} // namespace rkn
