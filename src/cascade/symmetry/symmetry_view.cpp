#include "cascade/symmetry/symmetry_view.h"

#include "graph/incident_queries.h"
#include "partition/partition.h"
#include "partition/partitioned_model.h"

namespace rkn {

bool symmetry::active() const { return !is_between_fixed_or_redundant(parts.reference_edge()); }

link_list position_mirrors(node_ref node) {
    return mirror_links(node).where([](link member) { return member.constraint->relates_positions(); });
}

link_list direction_mirrors(node_ref node) {
    return mirror_links(node).where([](link member) { return member.constraint->relates_directions(); });
}

// Members that a constraint joins come first, then dragged ones, then the simpler kinds, then the newer
// nodes.
double symmetry_priority(const link& member) {
    const g_node &own = *member.from, &image = *image_across(member);
    const double age =
        (own.get_number() + image.get_number()) / (2.0 * current_partition().core.node_counter + 1);
    if (own_links(member.from).first_where([&](link edge) {
            return edge.to == &image && !edge.is(d_type::equal_radius);
        }))
        return 50 + age;
    return (own.is_moved() || image.is_moved() ? 40 : 19 - static_cast<int>(own.kind())) + age;
}

bool is_mirrorable(constraint_ref constraint) {
    switch (constraint->type()) {
    case d_type::distance: return constraint->shared_value_key() != 0;
    case d_type::concentric:
    case d_type::parallel:
    case d_type::perpendicular:
    case d_type::coincident:
    case d_type::tangent: return true;
    default: return false;
    }
}

bool are_alike(constraint_ref a, constraint_ref b) {
    return a->type() == b->type() && is_mirrorable(a) && a->shared_value_key() == b->shared_value_key();
}

bool imply_if_free(rule_context& rule, d_type type, node_ref a, node_ref b) {
    return may_be_joined(a, b) && rule.imply(type, a, b);
}

bool mirror_if_free(rule_context& rule, node_ref a, node_ref b, node_ref axis) {
    return may_be_joined(a, b, axis) && rule.state(d_type::symmetric, a, b, axis);
}

bool put_centre_on_axis(rule_context& rule, node_ref node, node_ref axis) {
    g_node& centre = rule.centre_point(node);
    return !self_symmetric_about(centre, axis) && imply_if_free(rule, d_type::coincident, centre, axis);
}

} // namespace rkn
