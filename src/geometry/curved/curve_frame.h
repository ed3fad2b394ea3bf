// The plain values in which a curve answers: a point with its derivatives, and a range of parameters.
#pragma once

#include "foundation/vec2.h"

namespace rkn {

class internal_geometry;
struct transform;

// A curve at one parameter. Parts that were not asked for are unspecified.
struct curve_frame {
    double t = 0.0;
    vec2 point{};
    vec2 first{};  // derivative with respect to t
    vec2 second{}; // second derivative
};

// The parts of a frame that a caller needs; the host is asked for no more.
struct frame_parts {
    bool point = true;
    bool first = true;
    bool second = true;
};

inline constexpr frame_parts whole_frame{true, true, true};
inline constexpr frame_parts point_only{true, false, false};
inline constexpr frame_parts first_only{false, true, false};
inline constexpr frame_parts second_only{false, false, true};
inline constexpr frame_parts point_and_first{true, true, false};
inline constexpr frame_parts derivatives_only{false, true, true};

// The side from which a parameter that falls on a discontinuity is evaluated. The values are those of the
// host's parameter-node sides; note that they run against those of discontinuity_side.
enum class eval_side { above = 0, below = 1, none = 2 };

// The sides of a numbered discontinuity: where the curve arrives, and where it leaves.
enum class discontinuity_side { lower = 0, upper = 1 };

// The parameters of a curve. One that is not bounded is periodic, with one period between the limits.
struct curve_range {
    double lower = 0.0;
    double upper = 0.0;
    bool bounded = false;

    double width() const { return upper - lower; }
    double clamp(double t) const {
        return t > upper ? (upper > lower ? upper : lower) : (t < lower ? lower : t);
    }
    double wrap(double t) const; // into the period
    double confine(double t) const { return bounded ? clamp(t) : wrap(t); }
};

// Parameters at which a curve has no points of its own, because its parameter jumps.
struct parameter_gap {
    double lower = 0.0;
    double upper = 0.0;
    int discontinuity = 0; // counted from 1
};

// Maps the point and turns the derivatives, unless the transform is the identity.
curve_frame mapped(curve_frame frame, const transform& motion);

// The unit tangent and its derivative. A first derivative that vanishes is left as it is.
struct tangent_frame {
    vec2 tangent;
    vec2 rate;
};
tangent_frame tangent_of(const curve_frame& frame);

// The second derivative of the unit tangent.
vec2 tangent_second_rate(const internal_geometry& curve, const curve_frame& frame);

// The frame of the curve that runs `distance` to the right of `curve`, from the frame of that.
curve_frame offset_frame(const internal_geometry& curve, const curve_frame& frame, double distance,
                         frame_parts wanted);

class parameter_interval;

// The third derivative, by a one-sided difference that stays inside `interval` (the curve's own when null)
// and, at a discontinuity, on the given side. Zero outside the interval.
vec2 third_derivative(const internal_geometry& curve, double t, eval_side side = eval_side::none,
                      const parameter_interval* interval = nullptr);

} // namespace rkn
