/*
 * Copies a request's nodes, codes and options, together with the number each node has at that
 * moment, or 0 for a null entry.
 */
#include "graph/records/node_selection.h"

#include "graph/g_node.h"

namespace rkn {

node_selection::node_selection(std::span<g_node* const> nodes, std::span<const int> codes, int first_option,
                               int second_option)
    : nodes_(nodes.begin(), nodes.end()), codes_(codes.begin(), codes.end()), first_option_(first_option),
      second_option_(second_option) {
    for (const g_node* node : nodes) numbers_.push_back(node ? node->get_number() : 0);
}

} // namespace rkn
