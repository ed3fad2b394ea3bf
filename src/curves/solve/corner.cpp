#include "curves/solve/corner.h"

#include "geometry/internal_geometry.h"
#include "host/context.h"
#include "host/extension.h"

namespace rkn {
namespace {

// A curve that only the extension serves: the extension says whether a point belongs at one of its corners,
// asked with the parameter of each end of the corner in turn.
bool accepted_by_extension(const interval_bound& bound) {
    const internal_geometry* curve = bound.curve();
    extension* ext = current_context->extension;
    if (!curve || !ext || !curve->is_extension_only()) return false;
    void* item = curve->extension_item();
    for (const double end : {bound.upper_end_value(), bound.lower_end_value()})
        if (ext->help_parameter_notice(item, end, end)) return true;
    return false;
}

} // namespace

corner::corner(const interval_bound& bound, const internal_geometry& shape) : bound_(bound) {
    const curve_frame before = bound.side_frame(discontinuity_side::lower, shape);
    const curve_frame after = bound.side_frame(discontinuity_side::upper, shape);
    if (shape.as_spline() && bound.is_discontinuity()) {
        // The bound keeps the frames that it first read, and a solve that moves one control point bends the
        // spline in a way that no motion of those frames follows: the tangents are read where the spline is.
        const curve_frame arriving = shape.frame_at(before.t, eval_side::below);
        point_ = arriving.point;
        arriving_ = unit(arriving.first);
        leaving_ = unit(shape.frame_at(after.t, eval_side::above).first);
        return;
    }
    point_ = before.point;
    arriving_ = unit(before.first);
    leaving_ = unit(after.first);
}

vec2 corner::outward_normal() const {
    const vec2 right = perp(tangent_sum());
    return dot(leaving_, right) > 0 ? -right : right;
}

corner::projection corner::takes_point(vec2 q, corner_side side, double on_corner) const {
    const vec2 v = q - point_;
    if (length(v) < on_corner || accepted_by_extension(bound_)) return {true};

    const double margin = length_tolerance(), ahead = dot(v, arriving_), onwards = dot(v, leaving_);
    const bool inside = ahead < margin && onwards > -margin, outside = ahead > -margin && onwards < margin;
    const corner_side outer_side =
        cross(outward_normal(), tangent_sum()) < 0 ? corner_side::left : corner_side::right;
    const bool wants_inside =
        side != corner_side::outside && side != corner_side::either && side != outer_side;
    if (wants_inside ? inside : outside || (side == corner_side::either && inside)) return {true};
    return {false, dot(v, wants_inside ? -tangent_sum() : tangent_sum()) >= margin};
}

corner::projection corner::takes_direction(vec2 direction) const {
    const vec2 normal = perp(unit(direction));
    const double a = dot(normal, arriving_), b = dot(normal, leaving_);
    if ((a > -res_epsilon && b < res_epsilon) || (a < res_epsilon && b > -res_epsilon)) return {true};
    return {false, std::abs(b) <= std::abs(a)};
}

corner::projection corner::takes_point_and_direction(vec2 q, vec2 direction, corner_side side) const {
    const projection point = takes_point(q, side, res_linear());
    return point ? takes_direction(direction) : point;
}

bool bound_on_geometry(const interval_bound* bound, const internal_geometry& g) {
    const internal_geometry* curve = bound ? bound->curve() : nullptr;
    return curve && (curve == &g || curve == &g.copy_source() || curve == &g.underlying_geometry());
}

} // namespace rkn
