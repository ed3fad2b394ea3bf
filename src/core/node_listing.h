// The host's nodes in one partition, in the order in which the API lists them and a dump writes them.
#pragma once

#include "partition/partition.h"

#include <array>

namespace rkn {

class v_node;

enum class listing { host_only, with_extension };

inline std::array<node_list*, 5> geometry_lists(partition& part) {
    return {&part.unknown_list, &part.level_1_list, &part.resolved_list, &part.unresolved_list,
            &part.unresolvable_list};
}

// Each appends to `found`.
void list_nodes(partition& part, std::vector<g_node*>& found, listing which);
void list_nodes(partition& part, std::vector<d_node*>& found, listing which);
void list_nodes(partition& part, std::vector<r_node*>& found, listing which);
void list_nodes(partition& part, std::vector<e_node*>& found, listing which);
void list_nodes(partition& part, std::vector<v_node*>& found, listing which);
void list_nodes(partition& part, std::vector<p_node*>& found, listing which);

} // namespace rkn
