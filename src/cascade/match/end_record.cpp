/*
 * Views a constraint from one of its ends and works out the contacts afresh on each call, so they
 * follow the geometry as it moves.
 */
#include "cascade/match/end_record.h"

#include "geometry/relations/distances.h"
#include "graph/constraints/d_node.h"
#include "graph/g_node.h"

namespace rkn {
namespace {

vec2 contact_on(const internal_geometry& geometry, const internal_geometry& other,
                const dimension_data* data) {
    // Asked per geometry, so one end may use a help point while the other falls back to the
    // nearest point.
    if (data && data->has_help_position_on(geometry)) return data->help_point_on(geometry);
    return g_nearest_points(other, geometry).second;
}

} // namespace

end_record::end_record(half_edge& edge)
    : own(&edge.node().geometry()), other(&edge.far_node().geometry()), data(edge.constraint().data()),
      primary(&edge == &edge.constraint().first_edge()), side(edge.constraint().sign) {}

vec2 end_record::contact() const { return contact_on(*own, *other, data); }
vec2 end_record::far_contact() const { return contact_on(*other, *own, data); }

} // namespace rkn
