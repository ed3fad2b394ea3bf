// The tolerances against which the engine compares. They belong to the model, and the partition, of the call
// in progress; the call scope and the partition scope make them current.
#pragma once

#include <numbers>

namespace rkn {

inline constexpr double pi = std::numbers::pi;
inline constexpr double two_pi = 2 * pi;
inline constexpr double half_pi = pi / 2;

// The value treated as zero in relative tests: ten times the spacing of doubles at 1.
inline constexpr double res_epsilon = 2.220446049250313e-15;
inline constexpr double res_zero = res_epsilon;

struct resolutions {
    double linear = 1e-8;
    double angular = 1e-11;
    double size = 1000;
};

// The rounding error to be expected of a length in a partition, which grows with its extent.
struct partition_tolerance {
    double length_tolerance = res_epsilon * 200;
};

inline constexpr resolutions default_resolutions;
inline constexpr partition_tolerance default_partition_tolerance;

inline const resolutions* current_resolutions = &default_resolutions;
inline const partition_tolerance* current_partition_tolerance = &default_partition_tolerance;

// Lengths below this are zero.
inline double res_linear() { return current_resolutions->linear; }
// Angles below this are zero.
inline double res_angular() { return current_resolutions->angular; }
// The size of the model, as the host gave it.
inline double res_size() { return current_resolutions->size; }
// The length tolerance of the current partition.
inline double length_tolerance() { return current_partition_tolerance->length_tolerance; }

} // namespace rkn
