// All the pairs of positions, one on each of two geometries, that stand in some relation.
#pragma once

#include "geometry/internal_geometry.h"
#include "geometry/position_record.h"

#include <vector>

namespace rkn {

struct position_pair {
    position_record first;
    position_record second;
};

using position_pairs = std::vector<position_pair>;

inline constexpr int default_pair_capacity = 20;

// What makes a pair extreme: the distance between the geometries, or a normal of one touching the other.
enum class pair_search { distance, normal };

// None of these answers more than `capacity` pairs, and none answers any between points and lines alone.

position_pairs intersection_pairs(const internal_geometry& first, const internal_geometry& second,
                                  int capacity = default_pair_capacity);

// The nearest and the farthest pairs.
position_pairs extreme_distance_pairs(const internal_geometry& first, const internal_geometry& second,
                                      pair_search search, int capacity = default_pair_capacity);

// Every combination of the points that are extreme along a unit direction.
position_pairs extreme_pairs_along_direction(const internal_geometry& first, const internal_geometry& second,
                                             vec2 direction, int capacity = default_pair_capacity);

} // namespace rkn
