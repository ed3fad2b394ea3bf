/*
 * Finds and edits groups of equal distances by the unknown that their constraints share. Two
 * constraints count as equally long when length_class gives the same node for both, so no values
 * are compared.
 */
#include "cascade/match/spans.h"

#include "cascade/match/rule_context.h"
#include "graph/constraints/d_predicates.h"
#include "graph/incident_queries.h"
#include "resolution/proxy/internal_unknown.h"

namespace rkn {

bool is_span(constraint_ref constraint) { return constraint && is_shared_distance(*constraint); }

g_node* length_class(constraint_ref constraint) {
    return constraint && constraint->value_link() ? constraint->shared_unknown() : nullptr;
}

bool same_length(constraint_ref a, constraint_ref b) {
    // Without the first test two constraints that have no class would compare equal, null against
    // null.
    return length_class(a) && length_class(a) == length_class(b);
}

link_list spans(node_ref node, kinds far_kinds) {
    return links(node, d_type::distance, far_kinds).where(is_span);
}

link span(node_ref a, node_ref b) {
    const link any = link_between(a, d_type::distance, b);
    // The link found first may be a distance but no span, and a span to the same cluster may stand
    // behind it, so spans alone are then searched.
    return !any || is_span(any) ? any : spans(a).first_to(b);
}

link span_like(node_ref node, constraint_ref model) {
    return scan_spans(node).first_where([&](link other) { return same_length(other, model); });
}

link_list members(node_ref length) {
    link_list found;
    if (const auto* unknown = node_cast<internal_unknown>(length.get()))
        for (half_edge& use : unknown->owners.attached())
            if (use.constraint().is_attached()) found.push_back(first_link(use.constraint()));
    return found;
}

std::vector<g_node*> length_classes(node_list& nodes) {
    std::vector<g_node*> found;
    for (g_node& node : nodes)
        if (node.is_a(node_class::length_unknown)) found.push_back(&node);
    return found;
}

void merge_length_classes(g_node& kept, g_node& absorbed) {
    transfer_owner_refs(*node_cast<internal_unknown>(kept), *node_cast<internal_unknown>(absorbed));
}

bool prune_if_same_class(constraint_ref kept, constraint_ref other) {
    // A constraint never prunes itself, and `kept` must still be attached, or the length would be
    // lost with both.
    return same_length(kept, other) && kept.get() != other.get() && kept->is_attached() && prune(other);
}

} // namespace rkn
