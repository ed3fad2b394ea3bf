// The two positions between which a distance is measured. A circle offers a near and a far side; the
// dimension's sign code says which arrangement was meant.
#pragma once

#include "graph/dimensions/sign_code.h"

#include <optional>

namespace rkn {

class dimension_data;
class internal_geometry;
class position_record;

// How the positions found stand to the sign code.
enum class side_result {
    failed = 0,
    neither = 1,
    reversed = 2, // as asked, but with the direction of measurement reversed
    as_asked = 3,
};

// Each fills `a` on `first` and `b` on `second`, searching from the help positions.
side_result dimension_positions(const internal_geometry& first, const internal_geometry& second,
                                const dimension_data& dimension, sign_code signs, position_record& a,
                                position_record& b);
// Also tries the other sides of the circles.
side_result dimension_positions_circles(const internal_geometry& first, const internal_geometry& second,
                                        const dimension_data& dimension, sign_code signs, position_record& a,
                                        position_record& b);
// Chooses the sides where the geometries stood before the current mode moved them.
side_result dimension_positions_unmoved(internal_geometry& first, internal_geometry& second,
                                        const dimension_data& dimension, sign_code signs, position_record& a,
                                        position_record& b);

// Looks for positions at signed distance `value`, and gives the sign they have: 1, -1, or 0 for none.
int match_given_distance(const internal_geometry& first, const internal_geometry& second,
                         const dimension_data& dimension, sign_code signs, double value, position_record& a,
                         position_record& b);
// Whether there are such positions, for a caller that has no use for them.
bool matches_given_distance(const internal_geometry& first, const internal_geometry& second,
                            const dimension_data& dimension, sign_code signs, double value);

// Stores the positions as the dimension's help positions, preferring those that realise `value`.
void refresh_help_positions(internal_geometry& first, internal_geometry& second, dimension_data& dimension,
                            sign_code signs, std::optional<double> value = std::nullopt);

} // namespace rkn
