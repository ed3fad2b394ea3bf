/*
 * Reads and writes the side and sense kept in the pair's dimension; without a dimension, reads
 * give defaults and writes do nothing.
 */
#include "curves/pairs/pair_problem.h"

#include "graph/dimensions/dimension_data.h"

#include <cmath>

namespace rkn {

unsigned pair_problem::side() const { return dimension ? dimension->current_sign().value : 0; }

void pair_problem::store_side(unsigned side) const {
    if (dimension) dimension->record_sign(sign_code{side});
}

bool pair_problem::is_directed() const { return dimension && dimension->tangent_kept; }

bool pair_problem::same_sense() const { return !dimension || dimension->aligned; }

void pair_problem::store_directed_sense(bool same) const {
    // A prescribed tangency overrides the measured sense.
    if (is_directed()) dimension->aligned = dimension->tangent_prescribed ? dimension->tangent_equal : same;
}

double pair_problem::value_by_side() const { return side() == 1 ? value : -value; }

double pair_problem::signed_value() const {
    // Only a directed dimension ignores the sign of `value`: -5 in the same sense stays -5, while
    // an undirected one on side 2 gives 5.
    if (!is_directed()) return value_by_side();
    return same_sense() ? -std::abs(value) : std::abs(value);
}

double pair_problem::side_factor() const { return side() == 2 ? -1.0 : 1.0; }

} // namespace rkn
