#include "geometry/relations/jig.h"

namespace rkn {
namespace {

// The numbers have no meaning but to be unlike anything in a sketch.
constexpr double turn_divisor = 21959.04834;

// Halfway, on a logarithmic scale, between the linear resolution and the size of the partition.
double jig_length() { return std::sqrt(res_linear() * length_tolerance() / res_epsilon); }

} // namespace

jig_amounts make_jig_transform(vec2 centre, double ratio, double factor, bool rotate, bool translate) {
    const double f = ratio + 1, s = jig_length(), turn = 1.192837465 * f / turn_divisor * factor;
    jig_amounts jig{{},
                    1.92837465 * s * f * factor,
                    1.564378219 * s * f * factor,
                    0.42379533 * f / (turn_divisor * two_pi)};
    if (rotate) jig.motion.rotate_about(centre, std::sin(turn), std::cos(turn));
    if (translate) jig.motion.translate(factor * vec2{1.23456789 * s * f, 1.87654321 * s * (3 - f)});
    return jig;
}

void jig_geometry(internal_geometry& g, double ratio, double factor) {
    const jig_amounts jig = make_jig_transform({}, ratio, factor, true, true);
    g.compose_mode_transform(jig.motion);
    switch (g.kind()) {
    case geometry_kind::circle: g.set_circle_radius(g.circle_radius() + jig.size); break;
    case geometry_kind::ellipse:
        g.set_ellipse_major_radius(g.ellipse_major_radius() + jig.size);
        g.set_ellipse_minor_radius(g.ellipse_minor_radius() + jig.minor_size);
        break;
    case geometry_kind::linear_pattern: g.set_pattern_value(g.pattern_value() + jig.size); break;
    case geometry_kind::circular_pattern:
        g.set_pattern_value(g.pattern_value() + jig.size / (turn_divisor * jig_length()));
        break;
    case geometry_kind::curve_offset:
    case geometry_kind::ellipse_offset: g.move_offset_distance(g.offset_distance() + jig.size); break;
    default: break;
    }
}

} // namespace rkn
