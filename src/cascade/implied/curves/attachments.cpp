/*
 * Answers what the curve rules ask about links: the fixed parameter of one, whether two parameters
 * give one point, and whether two nodes coincide directly or through a mirror. A question with no
 * answer yields an empty optional, false, a null pointer or an empty `coincidence`, so callers
 * test the result before use. Two functions change the graph instead, by tying parameter nodes
 * together or moving links to a successor.
 */
#include "cascade/implied/curves/attachments.h"

#include "cascade/match/mirror_queries.h"
#include "curves/measure/dependence.h"
#include "geometry/internal_geometry.h"
#include "graph/walks/relation_regions.h"
#include "partition/partition.h"

namespace rkn {

std::optional<double> fixed_parameter(const link& on_curve) {
    const p_node* parameter = parameter_of(on_curve);
    return parameter && parameter->is_fixed() ? std::optional(parameter->parameter()) : std::nullopt;
}

std::optional<double> attached_parameter(const link& on_curve) {
    return on_curve && on_curve.constraint->has_p_node_edge ? fixed_parameter(on_curve) : std::nullopt;
}

bool same_place(node_ref curve, std::optional<double> a, std::optional<double> b) {
    return a && b && curve->geometry().same_parameter_point(*a, *b);
}

void equate_p_nodes(p_node& a, p_node& b, node_list& nodes, constraint_ring& implied) {
    share_p_node_parameter(a, b, current_partition().internal_variable_counter, nodes, implied);
}

void move_attachments(g_node& node, const g_node& curve, g_node& successor) {
    // Gathered into a list before the first move, because `move_to` changes the links being
    // walked.
    link_list moving = own_links(node).where([&](link edge) { return edge.to == &curve; });
    moving.reverse();
    for (link edge : moving) edge.edge->move_to(successor);
}

d_node* last_link_on_path(g_node& a, g_node& b, relation_class through) {
    constraint_stack path;
    return find_relation_bit_path(a, b, through, path) && !path.empty() ? path.top() : nullptr;
}

coincidence coincident_or_mirrored(g_node& a, g_node& b) {
    return coincident_or_mirrored(a, b, active_links(a, d_type::coincident));
}

coincidence coincident_or_mirrored(g_node& a, g_node& b, const link_list& coincidences_of_a) {
    const link_list stated = coincidences_of_a.inside(b);
    if (const link live = stated.first_where([](link edge) { return edge.attached(); }))
        return {live.constraint};
    // With no attached coincidence, a detached one still counts if b is a curve that depends on a.
    const auto drives_b = [&](link edge) { return identical(dependence_first_end(*edge.constraint), b); };
    if (!stated.empty() && link_query(a, d_type::dependence).first_where(drives_b))
        return {stated.first().constraint};

    for (link mirror : mirror_links(a)) {
        g_node *image = image_across(mirror), *axis = axis_of(mirror);
        // When b is its own mirror image, the image of a lying on b puts a on b too.
        if (self_symmetric_about(b, axis, detached_edges::ignored)) {
            if (const link on = mirror.constraint->relates_directions() ? lies_on(image, b) : link())
                return {on.constraint, mirror.constraint, true};
            continue;
        }
        // Otherwise both need images about one axis: if those coincide, so do a and b.
        for (link other : mirror_links(b))
            if (other.constraint->relates_positions() && identical(axis_of(other), axis))
                if (const link on = lies_on(image, image_across(other)))
                    return {on.constraint, other.constraint};
    }
    return {};
}

} // namespace rkn
