// Searches for one position on each of two geometries. Those that take starts find the answer nearest them.
// A result may be the same record as its start. The searches set base values.
#pragma once

#include "geometry/position_record.h"
#include "geometry/relations/distances.h"

namespace rkn {

struct curve_solution;

// One geometry of a pair, where its search starts, and where the answer goes.
struct search_end {
    search_end(const internal_geometry& on, const position_record& from, position_record& into)
        : geometry(on), start(from), result(into) {}
    search_end(const internal_geometry& on, position_record& position) : search_end(on, position, position) {}

    const internal_geometry& geometry;
    const position_record& start;
    position_record& result;
};

// Where the two meet.
bool g_common_point_near(search_end first, search_end second);

// Where the distance between them is locally extreme.
bool g_distance_positions_near(search_end first, search_end second, curve_solution* record = nullptr);
// The same from the nearest points of the two, where both ends start.
bool g_distance_positions_from_nearest(search_end first, search_end second, curve_solution* record = nullptr);

// Where the normal of one touches the other: the positions of a normal relation.
bool g_normal_positions_near(search_end first, search_end second, curve_solution* record = nullptr);

// The same without starts, as positions or as points.
bool g_normal_positions(const internal_geometry& first, const internal_geometry& second,
                        position_record& on_first, position_record& on_second);
point_pair g_normal_points(const internal_geometry& first, const internal_geometry& second);

} // namespace rkn
