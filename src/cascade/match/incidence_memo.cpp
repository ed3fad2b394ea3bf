#include "cascade/match/incidence_memo.h"

#include "cascade/match/incidence.h"
#include "graph/graph_revision.h"

namespace rkn {

link_list incidence_memo::incidences(g_node& node, kinds far_kinds) {
    if (revision_ != graph_revision) found_.clear(), revision_ = graph_revision;
    std::vector<std::pair<kinds, link_list>>& of_node = found_[&node];
    for (const auto& [wanted, found] : of_node)
        if (wanted == far_kinds) return found;
    of_node.emplace_back(far_kinds, rkn::incidences(node, far_kinds));
    return of_node.back().second;
}

} // namespace rkn
