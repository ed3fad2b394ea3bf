// The points at which a geometry reaches furthest along a direction, for distances measured along it.
#pragma once

#include "foundation/vec2.h"

#include <array>
#include <optional>

namespace rkn {

class dimension_data;
class internal_geometry;

// Both extremes of a circle or ellipse; only the one by the help position where the dimension has one.
struct extreme_points {
    std::array<vec2, 2> points{};
    int count = 0; // 0 when the geometry has none, or the search failed
};

// The least gap along the direction between an extreme of one geometry and one of the other.
std::optional<double> extreme_gap_along_direction(const internal_geometry& first,
                                                  const internal_geometry& second,
                                                  const dimension_data& dimension, vec2 direction);

struct extreme_pair {
    vec2 on_first;
    vec2 on_second;
};

// The two extremes that have that gap. Pinned help positions are taken as they stand.
std::optional<extreme_pair> measure_pair_tangent(const internal_geometry& first,
                                                 const internal_geometry& second,
                                                 const dimension_data& dimension, vec2 direction);

} // namespace rkn
