#include "cascade/match/anchor_index.h"

#include "cascade/match/match.h"

namespace rkn {

g_node* anchor_index::anchor(g_node& node) {
    if (const auto known = anchors_.find(&node); known != anchors_.end()) return known->second;
    std::vector<const g_node*> passed{&node};
    g_node* found = is_anchor(node) ? &node : nullptr;
    const auto joins = [&](link step) { return step.constraint->merges(joined_by_); };
    if (!found)
        find_path(node, joins, [&](g_node& reached) {
            passed.push_back(&reached);
            found = is_anchor(reached) ? &reached : nullptr;
            return found != nullptr;
        });
    for (const g_node* member : passed) anchors_[member] = found;
    return found;
}

} // namespace rkn
