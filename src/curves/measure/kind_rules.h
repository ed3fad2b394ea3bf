// Which constraints can join which kinds of geometry, and how many freedoms they remove.
#pragma once

#include "graph/constraints/d_type.h"

namespace rkn {

class internal_geometry;

// `second` is null for a constraint on one geometry.
bool d_type_applies(d_type type, const internal_geometry& first, const internal_geometry* second);

// The narrower rule for constraints that the solver proposes by itself.
bool autocon_d_type_applies(d_type type, const internal_geometry& first, const internal_geometry& second);

// A proposed symmetric or midpoint constraint.
bool three_geometry_d_type_applies(d_type type, const internal_geometry& first,
                                   const internal_geometry& second, const internal_geometry& third);

// A symmetric, patterned or midpoint constraint about its axis, pattern or middle.
bool symmetric_pair_allowed(d_type type, const internal_geometry& first, const internal_geometry& second,
                            const internal_geometry& reference);

// An equal-distance constraint between the pairs (a, b) and (c, d). The first tests only kinds; the second
// also wants circles concentric as they stand.
bool equal_distance_pairs_valid(d_type type, const internal_geometry& a, const internal_geometry& b,
                                const internal_geometry& c, const internal_geometry& d);
bool equal_distance_pairs_nondegenerate(d_type type, const internal_geometry& a, const internal_geometry& b,
                                        const internal_geometry& c, const internal_geometry& d);
bool distance_defined_between(const internal_geometry& first, const internal_geometry& second);
bool distance_pair_nondegenerate(const internal_geometry& first, const internal_geometry& second);

int freedoms_removed_by_kind(const internal_geometry& first, const internal_geometry& second, d_type type);

bool not_both_points(const internal_geometry& first, const internal_geometry& second);

} // namespace rkn
