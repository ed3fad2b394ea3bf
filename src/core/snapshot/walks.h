// The walk of the snapshot passes over a list of nodes: each node after the members of its set and the
// proxies of its proxy model, each of those walked the same way.
#pragma once

#include "graph/g_node.h"
#include "graph/node_list.h"
#include "resolution/proxy/proxy_model.h"

namespace rkn {

// `visit` answers whether it succeeded; the walk goes on after a failure and answers whether none failed.
// Sets and proxy models nest only a few deep.
template <class Visit>
bool walk_nodes(const node_list& list, Visit visit) {
    bool all = true;
    for (g_node& node : list) {
        if (const node_list* members = node.member_list()) all = walk_nodes(*members, visit) && all;
        if (const proxy_model* model = node.rare().model.get())
            all = walk_nodes(model->proxies(), visit) && all;
        all = visit(node) && all;
    }
    return all;
}

} // namespace rkn
