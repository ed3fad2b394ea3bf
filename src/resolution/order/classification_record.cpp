/*
 * A single file-wide record holds the latest answer, and its node pointer alone tells whether
 * there is one.
 */
#include "resolution/order/classification_record.h"

#include "graph/graph_revision.h"

#include <array>
#include <cstdint>
#include <utility>

namespace rkn {
namespace {

// Most nodes are placed by a few edges; the answer of one with more is not kept.
constexpr int most_kept_edges = 6;

struct kept_answer {
    const g_node* node = nullptr;
    std::uint64_t revision = 0;
    solve_code code = solve_code::none;
    cluster_relation reason = cluster_relation::none;
    int edge_count = 0;
    std::array<half_edge*, most_kept_edges> edges{}; // oldest first
};

kept_answer kept;

} // namespace

void keep_classification(const g_node& node, solve_code code, const edge_stack& edges) {
    // Clearing first makes a node with more than six edges drop the previous answer too.
    kept.node = nullptr;
    if (edges.size() > most_kept_edges) return;
    kept = {&node, graph_revision, code, node.reason, edges.size()};
    for (int i = 0; i < edges.size(); ++i) kept.edges[static_cast<std::size_t>(i)] = edges.oldest_first()[i];
}

void forget_classification() { kept.node = nullptr; }

std::optional<solve_code> take_classification(g_node& node, edge_stack& edges) {
    // The exchange empties the record before any comparison, so a refused answer is lost as well.
    if (std::exchange(kept.node, nullptr) != &node || kept.revision != graph_revision) return std::nullopt;
    node.reason = kept.reason;
    edges.clear();
    // Pushing oldest first gives the stack the order it had when kept.
    for (int i = 0; i < kept.edge_count; ++i) edges.push(kept.edges[static_cast<std::size_t>(i)]);
    return kept.code;
}

} // namespace rkn
