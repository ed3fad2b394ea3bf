/*
 * Answers for crowded nodes from a table keyed by node and kinds, and for the rest from one
 * overwritten slot.
 */
#include "cascade/match/incidence_memo.h"

#include "cascade/match/incidence.h"
#include "graph/g_node.h"
#include "graph/graph_revision.h"

namespace rkn {

const link_list& incidence_memo::incidences(g_node& node, kinds far_kinds) {
    if (node.incident.attached_count() <= few_edges) return fresh_ = rkn::incidences(node, far_kinds);
    if (revision_ != graph_revision) found_.clear(), revision_ = graph_revision;
    // Newness, not emptiness, decides the search, so an empty answer is kept too.
    const auto [place, is_new] = found_.try_emplace({&node, far_kinds});
    if (is_new) place->second = rkn::incidences(node, far_kinds);
    return place->second;
}

} // namespace rkn
