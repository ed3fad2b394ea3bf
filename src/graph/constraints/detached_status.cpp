/*
 * Infers a status for constraints that are not solved themselves, from other constraints that give
 * the same relation or, failing those, from the two ends. The public status is worked out by
 * aggregate_status and merged by update_aggregated_status, which starts walks from the ends when a
 * satisfied constraint turns broken. The internal status is settled apart from that, by
 * settle_redundant_status. Both start from relation_partners, where an empty path means that the
 * ends must decide, and both pass over retired partners.
 */
#include "graph/constraints/detached_status.h"

#include "graph/constraints/d_predicates.h"
#include "graph/walks/relation_regions.h"
#include "graph/walks/status_visitors.h"

#include <algorithm>

namespace rkn {
namespace {

// The constraints that make the ends concentric, parallel or identical without this one.
constraint_stack relation_partners(d_node& edge) {
    constraint_stack path;
    const relation_class relation = main_relation_class(edge);
    const bool has_partners = relation == relation_class::location || relation == relation_class::direction ||
                              relation == relation_class::bundle;
    // A failed search may leave part of a path behind; clearing it keeps "empty" meaning "no
    // partners" for both callers.
    if (has_partners && !find_relation_bit_path(edge.first(), edge.second(), relation, path)) path.clear();
    return path;
}

// A fixed geometry that was never resolved says nothing.
node_status telling_status(const g_node& end) {
    return end.is_fixed_geometry() && end.is(node_status::unresolved) ? node_status::unknown : end.status();
}

node_status status_of_ends(const d_node& edge) {
    const node_status a = telling_status(edge.first()), b = telling_status(edge.second());
    // An unknown end gives way to the other, so the result is unknown only if both are.
    const node_status better = a == node_status::unknown ? b : b == node_status::unknown ? a : std::max(a, b);
    return status_is_defined(better) ? node_status::resolved : better;
}

} // namespace

std::optional<d_status> aggregate_status(d_node& edge) {
    if (!edge.is_fully_detached()) return std::nullopt;
    if (edge.first().is_fixed_geometry() && edge.second().is_fixed_geometry()) return std::nullopt;

    if (const constraint_stack partners = relation_partners(edge); !partners.empty()) {
        // If every partner is retired this stays unknown, which is still returned as a status; the
        // ends are not asked.
        d_status worst = d_status::unknown;
        for (const d_node* partner : partners)
            if (!partner->retired) worst = worse_d_status(worst, partner->public_status);
        return worst;
    }
    const g_node_status better =
        std::max(edge.first().public_status.current, edge.second().public_status.current);
    if (better <= G_FROZEN) return std::nullopt;
    return better == G_NOT_CONSISTENT ? d_status::unknown : d_status_of(better);
}

bool update_aggregated_status(d_node& edge) {
    const std::optional<d_status> status = aggregate_status(edge);
    if (!status) return false;
    // Read before the merge overwrites it: only a change from satisfied to not satisfied, not
    // contradicted by check_satisfied, leads to the walks below.
    const bool was_satisfied = d_status_is_satisfied(edge.public_status);
    edge.merge_status(*status);
    if (!was_satisfied || d_status_is_satisfied(edge.public_status) || edge.check_satisfied()) return false;
    edge.first().walk_parameters(true, &edge.second(), true, nullptr);
    walk_back_from_second_pair(edge);
    return true;
}

void settle_redundant_status(d_node& edge) {
    if (!edge.is(node_status::pruned) && !edge.is(node_status::redundant)) return;
    const constraint_stack partners = relation_partners(edge);
    node_status status = partners.empty() ? status_of_ends(edge) : node_status::unknown;
    for (const d_node* partner : partners)
        if (!partner->retired) status = std::min(status, partner->status());
    edge.settle_from_plan(status);
}

} // namespace rkn
