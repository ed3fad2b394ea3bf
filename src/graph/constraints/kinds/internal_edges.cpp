/*
 * Builds the small constraints that the engine adds for itself, and the positions they start from.
 * A copy is prepared as soon as it is constructed, and a profile tie makes sure of its holder at
 * once. holder_at gives a new holder one position, which position_like transfers to the target
 * curve.
 */
#include "graph/constraints/kinds/internal_edges.h"

namespace rkn {

d_node_copy::d_node_copy(d_node& source, g_node& first, g_node& second, constraint_ring& owner)
    : d_node(source.type(), first, second, owner), source_(source) {
    prepare();
}

helper_bound_d_node::helper_bound_d_node(d_type type, g_node& first, g_node& second, constraint_ring& owner,
                                         d_node& helper, std::unique_ptr<value_holder> holder)
    : d_node(type, first, second, owner, {std::move(holder)}), helper_(helper) {}

// Null unless exactly one help position is recorded. It is updated before the lookup, so the
// caller sees where it is now.
position_record* helper_bound_d_node::help_point_for_end() {
    if (data()->help_position_count() != 1) return nullptr;
    update_help_points();
    return data()->help_position_on(first().geometry());
}

profile_tie_edge::profile_tie_edge(g_node& profile, g_node& geometry, constraint_ring& owner)
    : d_node(d_type::profile_tie, profile, geometry, owner) {
    data()->ensure_holder();
}

std::unique_ptr<value_holder> holder_at(d_type type, const position_record& position,
                                        internal_geometry& curve) {
    auto holder = std::make_unique<value_holder>(type);
    holder->set_first_position(position_like(position, curve), curve);
    return holder;
}

position_record position_like(const position_record& position, const internal_geometry& on) {
    position_record copy(on);
    // A parameter is copied unconverted, so it must mean the same on both curves.
    if (copy.is_analytic())
        copy.set_point(position.point());
    else
        copy.set_parameter(position.parameter());
    return copy;
}

} // namespace rkn
