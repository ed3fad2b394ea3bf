/*
 * Builds constraints whose ends may act at a given parameter or point. A placed end pairs a node
 * with its place, the places go into a value holder, and the new constraint takes that holder and
 * is reset before it is handed back.
 */
#include "cascade/implied/placed_constraints.h"

#include "geometry/internal_geometry.h"

namespace rkn {

placed_end::placed_end(g_node& curve, double parameter) : node(curve), place(curve.geometry()) {
    place.set_parameter(parameter);
}

placed_end::placed_end(g_node& geometry, vec2 point) : node(geometry), place(geometry.geometry()) {
    place.set_point(point);
}

std::unique_ptr<value_holder> holder_with_places(d_type type, const placed_end& first,
                                                 const placed_end& second) {
    auto holder = std::make_unique<value_holder>(type);
    // An end made from a node alone has no place, and its side of the holder stays unset.
    if (first.place.exists()) holder->set_first_position(first.place, first.node.geometry());
    if (second.place.exists()) holder->set_second_position(second.place, second.node.geometry());
    return holder;
}

d_node& add_placed_constraint(d_type type, const placed_end& first, const placed_end& second,
                              constraint_ring& owner) {
    auto* constraint =
        new d_node(type, first.node, second.node, owner, {holder_with_places(type, first, second)});
    constraint->reset();
    return *constraint;
}

} // namespace rkn
