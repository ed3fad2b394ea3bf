// A request of the host, remembered so that the same request can be recognised when it comes again.
#pragma once

#include "graph/graph_element.h"

#include <span>
#include <vector>

namespace rkn {

class node_selection {
public:
    // `codes` is empty, or has one entry for each node. The two options are the caller's own.
    node_selection(std::span<g_node* const> nodes, std::span<const int> codes, int first_option,
                   int second_option);

    // The same nodes in the same order with the same codes and options. A node that was erased differs from a
    // later one at its address.
    bool operator==(const node_selection&) const = default;

private:
    std::vector<g_node*> nodes_;
    std::vector<int> numbers_;
    std::vector<int> codes_;
    int first_option_;
    int second_option_;
};

} // namespace rkn
