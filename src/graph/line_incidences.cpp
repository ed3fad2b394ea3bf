/*
 * Keeps, in one memo shared by all callers, a list per hub node: a moved graph revision drops
 * every list, a moved ring revision refills just that node's.
 */
#include "graph/line_incidences.h"

#include <cstdint>
#include <unordered_map>

namespace rkn {
namespace {

struct kept_list {
    std::uint32_t ring_revision = 0;
    std::vector<const half_edge*> edges;
};

struct line_incidence_memo {
    std::uint64_t graph_revision = 0;
    std::unordered_map<const g_node*, kept_list> kept;
};

line_incidence_memo& memo() {
    static line_incidence_memo kept;
    return kept;
}

} // namespace

const std::vector<const half_edge*>* kept_coincidences_with_lines(const g_node& node) {
    if (node.incident.total_count() < hub_constraints) return nullptr;
    line_incidence_memo& memo_now = memo();
    if (memo_now.graph_revision != graph_revision) {
        memo_now.kept.clear();
        memo_now.graph_revision = graph_revision;
    }
    const auto [found, is_new] = memo_now.kept.try_emplace(&node);
    kept_list& list = found->second;
    // A new entry starts at ring revision 0, which a ring could also report, so without `is_new`
    // its empty list could pass for the answer.
    if (is_new || list.ring_revision != node.incident.revision()) {
        list.ring_revision = node.incident.revision();
        list.edges.clear();
        for (const half_edge& edge : node.all_edges())
            if (is_coincidence_with_line(edge)) list.edges.push_back(&edge);
    }
    // Later insertions into the map leave this pointer valid, but a call after the graph revision
    // moves destroys the list, and a refill rewrites it in place.
    return &list.edges;
}

} // namespace rkn
