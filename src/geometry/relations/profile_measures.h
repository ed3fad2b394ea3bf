// The measures of one piece of a profile: a segment, a counter-clockwise arc from p1 to p2, or a curve
// from parameter a to b. Areas are swept about a reference point, counter-clockwise positive. The excess of
// a piece is its length less its chord. Its transverse measure says how fast it lengthens when stretched
// across the unit direction `along`.
#pragma once

#include "geometry/internal_geometry.h"

#include <vector>

namespace rkn {

inline double segment_swept_area(vec2 p1, vec2 p2, vec2 reference) {
    return 0.5 * cross(p1 - reference, p2 - reference);
}
double segment_transverse_measure(vec2 p1, vec2 p2, vec2 along);

double arc_length(const internal_geometry& circle, vec2 p1, vec2 p2);
double arc_swept_area(const internal_geometry& circle, vec2 p1, vec2 p2, vec2 reference);
double arc_excess(const internal_geometry& circle, vec2 p1, vec2 p2);
double arc_transverse_measure(const internal_geometry& circle, vec2 p1, vec2 p2, vec2 along);

// The value is the best reached even when the integration did not settle.
struct curve_measure {
    double value = 0.0;
    bool settled = true;
};

curve_measure curve_measure_length(const internal_geometry& curve, double a, double b);
curve_measure curve_swept_area(const internal_geometry& curve, double a, double b, vec2 reference);
curve_measure curve_transverse_integral(const internal_geometry& curve, double a, double b, vec2 along);
curve_measure curve_excess(const internal_geometry& curve, double a, double b);
curve_measure curve_transverse_measure(const internal_geometry& curve, double a, double b, vec2 along);

// The knots or discontinuities strictly between a and b, in order.
std::vector<double> measure_split_points(const internal_geometry& curve, double a, double b);

} // namespace rkn
